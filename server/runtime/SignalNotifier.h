#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT delivered to the GUI thread's event loop: the handler
// only writes a byte to a socket pair, the notifier raises the signal.
class SignalNotifier : public QObject
{
    Q_OBJECT

public:
    explicit SignalNotifier(QObject *parent = nullptr);
    ~SignalNotifier() override;

signals:
    void terminationRequested();

private slots:
    void readSignal();

private:
    QSocketNotifier *m_notifier = nullptr; // child
};
