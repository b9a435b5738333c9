#include "report/frmMessageDetails.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int TwipsPerPixel = 15;

QLineEdit *readOnlyLine(const QString &name, const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

frmMessageDetails::frmMessageDetails(const MessageDetails &details, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmMessageDetails"));
    setWindowTitle(QStringLiteral("Message Details"));
    setFixedSize(7650 / TwipsPerPixel, 3690 / TwipsPerPixel);

    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(frame);
    lblFromTo = new QLabel(QStringLiteral("From"), frame);
    lblFromTo->setObjectName(QStringLiteral("lblFromTo"));
    txtFrom = readOnlyLine(QStringLiteral("txtFrom"), details.from, frame);
    txtTo = readOnlyLine(QStringLiteral("txtTo"), details.to, frame);
    txtAccount = readOnlyLine(QStringLiteral("txtAccount"), details.account, frame);
    lblSendReceiveDateTime = new QLabel(details.dateTimeCaption, frame);
    lblSendReceiveDateTime->setObjectName(QStringLiteral("lblSendReceiveDateTime"));
    txtSendReceiveDateTime = readOnlyLine(QStringLiteral("txtSendReceiveDateTime"), details.dateTime, frame);
    txtMessageText = new QPlainTextEdit(details.messageText, frame);
    txtMessageText->setObjectName(QStringLiteral("txtMessageText"));
    txtMessageText->setReadOnly(true);
    txtMessageText->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    txtMessageText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMessageText->setTabChangesFocus(true);
    lblCharCount = new QLabel(details.charCount, frame);
    lblCharCount->setObjectName(QStringLiteral("lblCharCount"));

    grid->addWidget(lblFromTo, 0, 0);
    grid->addWidget(txtFrom, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("To"), frame), 0, 2);
    grid->addWidget(txtTo, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Account"), frame), 1, 0);
    grid->addWidget(txtAccount, 1, 1);
    grid->addWidget(lblSendReceiveDateTime, 1, 2);
    grid->addWidget(txtSendReceiveDateTime, 1, 3);
    auto *messageLabels = new QVBoxLayout;
    messageLabels->addWidget(new QLabel(QStringLiteral("Message"), frame));
    messageLabels->addWidget(lblCharCount);
    messageLabels->addStretch();
    grid->addLayout(messageLabels, 2, 0);
    grid->addWidget(txtMessageText, 2, 1, 1, 3);
    grid->setRowStretch(2, 1);

    cmdCancel = new QPushButton(QStringLiteral("&Close"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addLayout(buttons);

    for (QWidget *box : {static_cast<QWidget *>(txtFrom), static_cast<QWidget *>(txtTo),
                         static_cast<QWidget *>(txtAccount), static_cast<QWidget *>(txtSendReceiveDateTime),
                         static_cast<QWidget *>(txtMessageText)})
        box->installEventFilter(this);
}

bool frmMessageDetails::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // after the focus change has settled: a mouse press would clear a selection made now
        if (auto *line = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, line, &QLineEdit::selectAll);
        else if (auto *text = qobject_cast<QPlainTextEdit *>(watched))
            QTimer::singleShot(0, text, &QPlainTextEdit::selectAll);
    }
    return QDialog::eventFilter(watched, event);
}
