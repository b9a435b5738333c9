#include "server/runtime/FrmLogin.h"

#include "platform/sink/MessageSink.h"
#include "server/runtime/LoginCheck.h"
#include "server/runtime/RunningComponents.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/Service.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FrmLogin::FrmLogin(QWidget *parent)
    : QDialog(parent), m_user(new QLineEdit(this)), m_password(new QLineEdit(this)),
      m_ok(new QPushButton(QStringLiteral("&OK"), this)), m_cancel(new QPushButton(QStringLiteral("&Cancel"), this)),
      m_shutDown(new QPushButton(QStringLiteral("&Shutdown..."), this))
{
    RuntimeState::instance().LoggedIn = false;
    setWindowTitle(QStringLiteral("ORVANTE Notification Server Console - Login"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_user->setMaxLength(50);
    m_password->setMaxLength(50);
    m_password->setEchoMode(QLineEdit::Password);
    m_ok->setDefault(true);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("User Name"), this), 0, 0);
    grid->addWidget(m_user, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Password"), this), 1, 0);
    grid->addWidget(m_password, 1, 1, 1, 2);
    grid->addWidget(m_shutDown, 2, 0);
    grid->addWidget(m_ok, 2, 1);
    grid->addWidget(m_cancel, 2, 2);
    connect(m_ok, &QPushButton::clicked, this, &FrmLogin::onOK);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_shutDown, &QPushButton::clicked, this, &FrmLogin::onShutDown);
    m_user->setFocus();
}

void FrmLogin::keyPressEvent(QKeyEvent *event)
{
    // Cancel is not bound to the Escape key.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FrmLogin::onOK()
{
    try {
        switch (LoginCheck::check(m_user->text(), m_password->text())) {
        case LoginCheck::Outcome::LoggedIn:
            m_password->clear();
            accept();
            break;
        case LoginCheck::Outcome::NoUserName:
        case LoginCheck::Outcome::InvalidUser:
            m_user->selectAll();
            m_user->setFocus();
            break;
        case LoginCheck::Outcome::NoPassword:
        case LoginCheck::Outcome::InvalidPassword:
            m_password->selectAll();
            m_password->setFocus();
            break;
        default:
            break;
        }
    } catch (...) {
        Service::LogErrorDetails(LoginCheck::messageOf(LoginCheck::Outcome::Error), false);
    }
}

void FrmLogin::onShutDown()
{
    try {
        if (Service::ShowServerMessage(QStringLiteral("Are you sure you want to shut down ORVANTE Notification Server?"),
                                       MessageSink::YesNo)
            == MessageSink::Yes) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            RunningComponents::instance().ShutdownServer();
            QApplication::restoreOverrideCursor();
        }
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error occured while shutting down the server. Sub: cmdShutDown_Click"),
                                 false);
    }
}
