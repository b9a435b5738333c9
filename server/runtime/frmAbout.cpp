#include "server/runtime/frmAbout.h"

#include "platform/registry/RegistryFile.h"
#include "platform/sink/MessageSink.h"
#include "server/runtime/Service.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A text value of the registry file; false when the key or value is missing.
bool GetKeyValue(const QString &root, const QString &keyName, const QString &valueName, QString *value)
{
    value->clear();
    const std::optional<RegistryValue> v = RegistryFile().value(root + u'\\' + keyName, valueName);
    if (!v || v->type != RegistryValue::String)
        return false;
    *value = v->text;
    return true;
}

void unavailable()
{
    Service::ShowServerMessage(QStringLiteral("System Information Is Unavailable At This Time"), MessageSink::Critical);
}

} // namespace

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent), m_label2(new QLabel(this)), m_lblURLName(new QLabel(this))
{
    const QString title = QString::fromLatin1(MessageSink::DefaultTitle);
    setWindowTitle(QStringLiteral("About ") + title);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *layout = new QVBoxLayout(this);
    auto *label1 = new QLabel(title, this);
    QFont bold(QStringLiteral("Arial"));
    bold.setPointSizeF(9.75);
    bold.setBold(true);
    label1->setFont(bold);
    m_label2->setText(versionText());
    m_lblURLName->setText(QStringLiteral("Visit the project's web site"));
    m_lblURLName->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    m_lblURLName->setCursor(Qt::PointingHandCursor);
    m_lblURLName->installEventFilter(this);
    auto *lblDisclaimer = new QLabel(
        QStringLiteral("This program is provided as is, without warranty of any kind. Use it at your own risk."), this);
    lblDisclaimer->setWordWrap(true);
    auto *cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setDefault(true);
    auto *cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSysInfo, &QPushButton::clicked, this, [] {
        try {
            StartSysInfo();
        } catch (...) {
            unavailable();
        }
    });
    for (QWidget *w : {static_cast<QWidget *>(label1), static_cast<QWidget *>(m_label2),
                       static_cast<QWidget *>(m_lblURLName), static_cast<QWidget *>(lblDisclaimer),
                       static_cast<QWidget *>(cmdOK), static_cast<QWidget *>(cmdSysInfo)})
        layout->addWidget(w);
}

QString frmAbout::versionText() const
{
    return QStringLiteral("Version 1.0.0") + QStringLiteral("\r\n") + QStringLiteral("SMS notification server")
        + QStringLiteral("\r\n") + QStringLiteral("For 32 bit Windows Version") + QStringLiteral("\r\n")
        + QStringLiteral("Built for Linux with Qt");
}

bool frmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lblURLName && event->type() == QEvent::MouseButtonRelease) {
        QDesktopServices::openUrl(QUrl(QString::fromLatin1(WebAddress)));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmAbout::StartSysInfo()
{
    const QString root = QStringLiteral("HKEY_LOCAL_MACHINE");
    QString command;
    if (!GetKeyValue(root, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), QStringLiteral("PATH"),
                     &command)) {
        QString folder;
        if (!GetKeyValue(root, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"), QStringLiteral("MSINFO"),
                         &folder)) {
            unavailable();
            return;
        }
        command = folder + QStringLiteral("/MSINFO32.EXE");
        if (!QFileInfo::exists(command)) {
            unavailable();
            return;
        }
    }
    if (!QProcess::startDetached(command, {}))
        unavailable();
}
