#include "server/compose/frmMessage.h"

#include "platform/sink/MessageSink.h"
#include "server/compose/LongMessageChoice.h"
#include "server/runtime/Service.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

frmMessage::frmMessage(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmMessage"));
    setWindowTitle(QString::fromLatin1(MessageSink::DefaultTitle));

    auto *first = new QLabel(QStringLiteral(
        "The number of characters in the current message exceeds the maximum number of characters permitted for a "
        "single message. You can send the current message as a long message whereby the message will be shown as a "
        "single message on long message supported mobile phones."), this);
    auto *second = new QLabel(QStringLiteral(
        "You can otherwise choose to split this message automatically into multiple short messages so that each of "
        "them conforms to the maximum characters per message limitation."), this);
    for (QLabel *label : {first, second}) {
        label->setWordWrap(true);
        label->setFixedWidth(420);
    }
    OptLong = new QRadioButton(QStringLiteral("Send as long message"), this);
    OptLong->setObjectName(QStringLiteral("OptLong"));
    OptSplit = new QRadioButton(QStringLiteral("Send as split messages"), this);
    OptSplit->setObjectName(QStringLiteral("OptSplit"));
    cmdSend = new QPushButton(QStringLiteral("&OK"), this);
    cmdSend->setObjectName(QStringLiteral("cmdSend"));
    cmdSend->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSend);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(OptLong);
    layout->addWidget(OptSplit);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    LongMessageChoice &choice = LongMessageChoice::instance();
    (choice.longMessage ? OptLong : OptSplit)->setChecked(true);
    choice.dialogResult = 0;

    connect(cmdSend, &QPushButton::clicked, this, &frmMessage::cmdSend_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmMessage::cmdCancel_Click);
}

void frmMessage::cmdSend_Click()
{
    try {
        LongMessageChoice &choice = LongMessageChoice::instance();
        choice.longMessage = OptLong->isChecked();
        choice.dialogResult = 1;
        accept();
    } catch (...) {
        Service::LogErrorDetails(QStringLiteral("Error occurred while writing value to registry. Sub: cmdSend_Click(frmMessage)"),
                                 true);
    }
}

void frmMessage::cmdCancel_Click()
{
    LongMessageChoice::instance().dialogResult = 0;
    reject();
}

void frmMessage::closeEvent(QCloseEvent *event)
{
    if (result() != QDialog::Accepted)
        LongMessageChoice::instance().dialogResult = 0;
    QDialog::closeEvent(event);
}
