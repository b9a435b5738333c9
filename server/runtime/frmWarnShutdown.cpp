#include "server/runtime/frmWarnShutdown.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmWarnShutdown::frmWarnShutdown(qint16 seconds, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Warning - Scheduled Shutdown Activated"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *layout = new QVBoxLayout(this);
    auto *label1 = new QLabel(QStringLiteral("A scheduled shutdown of the server has been activated !"), this);
    label1->setStyleSheet(QStringLiteral("font-weight: bold; color: #C00000;"));
    m_text = QStringLiteral("The server will SHUT DOWN IN ") + QString::number(seconds)
        + QStringLiteral(" SECONDS. Please save your work and close any active windows or else any changes in them "
                         "will be discarded.");
    auto *lblWarning = new QLabel(m_text, this);
    lblWarning->setWordWrap(true);
    auto *cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(label1);
    layout->addWidget(lblWarning);
    layout->addWidget(cmdOK, 0, Qt::AlignCenter);
}

QString frmWarnShutdown::warningText() const
{
    return m_text;
}
