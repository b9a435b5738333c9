#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QTimer;

// The start-up window: a picture with one progress line; its one-shot timer
// runs the component start sequence three seconds after it is shown, then
// the window closes itself. The application shows the wait cursor meanwhile.
class frmSplash : public QWidget
{
    Q_OBJECT

public:
    // The wait between the window's load and the start sequence.
    static constexpr int SplashDelayMs = 3000;

    explicit frmSplash(std::function<void(frmSplash &)> sequence, QWidget *parent = nullptr);

    // SplashDelayMs, or the shorter wait in milliseconds that the environment
    // variable QOVA_SPLASH_MS names, so that tests of the whole program need
    // not wait; longer, negative or non-numeric values are ignored.
    static int splashDelayMs();
    ~frmSplash() override;

    void setProgress(const QString &text);
    QString progress() const;
    QTimer *SplashTimer() const { return m_timer; }

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void onSplashTimer();

private:
    std::function<void(frmSplash &)> m_sequence;
    QLabel *m_lblProgressDisplay; // child
    QTimer *m_timer;              // child
    bool m_cursorSet = false;
};
