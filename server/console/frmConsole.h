#pragma once

#include <QMainWindow>

// The console main window, loaded hidden by the start sequence and shown
// after a login. Closing it from its own window hides it; hiding or
// unloading it ends the console login.
class frmConsole : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr auto Caption = "ORVANTE Notification Server Management Console";

    explicit frmConsole(QWidget *parent = nullptr);
    ~frmConsole() override;

    // Closes the window for good (the shut-down's unload).
    void unload();

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool m_unloading = false;
};
