#include "server/runtime/frmStatus.h"

#include "platform/sink/MessageSink.h"
#include "server/runtime/RunningComponents.h"
#include "server/runtime/Service.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

frmStatus::frmStatus(const QString &action, const QString &kind, const QString &id, const QString &statusText,
                     QWidget *parent)
    : QDialog(parent), m_action(action), m_kind(kind), m_id(id), m_lblStatus(new QLabel(this)),
      m_timer(new QTimer(this))
{
    setWindowTitle(QString::fromLatin1(MessageSink::DefaultTitle));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *layout = new QVBoxLayout(this);
    m_lblStatus->setWordWrap(true);
    m_lblStatus->setText(statusText + QStringLiteral(".\r\n\r\nPlease stand by....."));
    layout->addWidget(m_lblStatus);
    layout->addWidget(new QProgressBar(this));
    m_timer->setSingleShot(true);
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, &frmStatus::onMainTimer);
    m_timer->start();
}

QString frmStatus::statusLabel() const
{
    return m_lblStatus->text();
}

void frmStatus::onMainTimer()
{
    try {
        QCoreApplication::processEvents();
        RunningComponents::instance().RunRequest(m_action, m_kind, m_id);
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("An error occured while starting the account."), true);
    }
    accept();
}
