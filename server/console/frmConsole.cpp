#include "server/console/frmConsole.h"

#include "server/runtime/RuntimeState.h"
#include "server/runtime/Service.h"

#include <QCloseEvent>
#include <QHideEvent>

frmConsole::frmConsole(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QString::fromLatin1(Caption));
}

frmConsole::~frmConsole()
{
    RuntimeState::instance().LoggedIn = false;
}

void frmConsole::unload()
{
    m_unloading = true;
    close();
    RuntimeState::instance().LoggedIn = false;
}

void frmConsole::closeEvent(QCloseEvent *event)
{
    try {
        if (m_unloading) {
            event->accept();
            return;
        }
        event->ignore();
        hide();
        Service::LogLine(QStringLiteral(" Console hidden..."));
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error occured while hiding the Server Console. Sub: Form_Unload"), false);
    }
    RuntimeState::instance().LoggedIn = false;
}

void frmConsole::hideEvent(QHideEvent *event)
{
    RuntimeState::instance().LoggedIn = false;
    QMainWindow::hideEvent(event);
}
