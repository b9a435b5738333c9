#include "rules/frmRuleActions.h"

#include "rules/RuleControls.h"
#include "rules/RulesLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using RuleControls::named;

constexpr auto Module = "frmRuleActions";

QPlainTextEdit *textBox(QWidget *parent, const char *name)
{
    auto *box = named(new QPlainTextEdit(parent), name);
    box->setTabChangesFocus(true);
    box->setFixedHeight(box->fontMetrics().lineSpacing() * 4 + 12);
    return box;
}

} // namespace

frmRuleActions::frmRuleActions(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmRuleActions"));

    chkDist = named(new QCheckBox(QStringLiteral("Distribute to users' inboxes"), this), "chkDist");
    lvwUsers = named(new QTreeWidget(this), "lvwUsers");
    lvwUsers->setHeaderHidden(true);
    lvwUsers->setRootIsDecorated(false);

    chkReply = named(new QCheckBox(QStringLiteral("Reply to the sender"), this), "chkReply");
    txtReply = textBox(this, "txtReply");
    cboReplyAccount = named(new QComboBox(this), "cboReplyAccount");
    auto *replyThrough = new QLabel(QStringLiteral("Send through:"), this);

    chkAlert = named(new QCheckBox(QStringLiteral("Send an alert"), this), "chkAlert");
    txtAlert = textBox(this, "txtAlert");
    auto *alertHint = new QLabel(QStringLiteral("In the text, @@SENDER@@ stands for the sender's number and @@SMS@@ "
                                                "for the received text."),
                                 this);
    alertHint->setWordWrap(true);
    cboAlertAccount = named(new QComboBox(this), "cboAlertAccount");
    auto *alertThrough = new QLabel(QStringLiteral("Send through:"), this);
    auto *alertTo = new QLabel(QStringLiteral("To numbers:"), this);
    lstAlertNumbers = named(new QListWidget(this), "lstAlertNumbers");
    txtAlertNumber = named(new QLineEdit(this), "txtAlertNumber");
    cmdAlertAdd = named(new QPushButton(QStringLiteral("&Add"), this), "cmdAlertAdd");
    cmdAlertBook = named(new QPushButton(QStringLiteral("From Address &Book..."), this), "cmdAlertBook");
    cmdAlertRemove = named(new QPushButton(QStringLiteral("&Remove"), this), "cmdAlertRemove");

    chkDelete = named(new QCheckBox(QStringLiteral("Delete the received message"), this), "chkDelete");
    chkStop = named(new QCheckBox(QStringLiteral("Do not apply further rules"), this), "chkStop");

    auto *left = new QVBoxLayout;
    left->addWidget(chkDist);
    left->addWidget(lvwUsers, 1);
    left->addSpacing(8);
    left->addWidget(chkDelete);
    left->addWidget(chkStop);

    auto *replyRow = new QHBoxLayout;
    replyRow->addWidget(replyThrough);
    replyRow->addWidget(cboReplyAccount, 1);

    auto *alertRow = new QHBoxLayout;
    alertRow->addWidget(alertThrough);
    alertRow->addWidget(cboAlertAccount, 1);

    auto *numberButtons = new QVBoxLayout;
    numberButtons->addWidget(txtAlertNumber);
    numberButtons->addWidget(cmdAlertAdd);
    numberButtons->addWidget(cmdAlertBook);
    numberButtons->addWidget(cmdAlertRemove);
    numberButtons->addStretch();
    auto *numbersRow = new QHBoxLayout;
    numbersRow->addWidget(lstAlertNumbers, 1);
    numbersRow->addLayout(numberButtons);

    auto *right = new QVBoxLayout;
    right->addWidget(chkReply);
    right->addWidget(txtReply);
    right->addLayout(replyRow);
    right->addSpacing(8);
    right->addWidget(chkAlert);
    right->addWidget(txtAlert);
    right->addWidget(alertHint);
    right->addLayout(alertRow);
    right->addWidget(alertTo);
    right->addLayout(numbersRow, 1);

    auto *page = new QHBoxLayout(this);
    page->addLayout(left, 2);
    page->addSpacing(12);
    page->addLayout(right, 3);

    m_distGroup = {lvwUsers};
    m_replyGroup = {txtReply, cboReplyAccount, replyThrough};
    m_alertGroup = {txtAlert, alertHint, cboAlertAccount, alertThrough, alertTo, lstAlertNumbers, txtAlertNumber,
                    cmdAlertAdd, cmdAlertBook, cmdAlertRemove};

    for (QCheckBox *box : {chkDist, chkReply, chkAlert})
        connect(box, &QCheckBox::toggled, this, [this] { updateEnabled(); });
    connect(cmdAlertAdd, &QPushButton::clicked, this, [this] {
        RulesLog::guard("cmdAlertAdd_Click", Module, [this] { RuleControls::addEntry(*lstAlertNumbers, *txtAlertNumber); });
    });
    connect(txtAlertNumber, &QLineEdit::returnPressed, cmdAlertAdd, &QPushButton::click);
    connect(cmdAlertRemove, &QPushButton::clicked, this, [this] {
        RulesLog::guard("cmdAlertRemove_Click", Module, [this] { RuleControls::removeSelected(*lstAlertNumbers); });
    });
    connect(cmdAlertBook, &QPushButton::clicked, this, [this] {
        RulesLog::guard("cmdAlertBook_Click", Module, [this] {
            if (m_pickNumbers)
                RuleControls::appendEntries(*lstAlertNumbers, m_pickNumbers(RuleControls::entries(*lstAlertNumbers)));
        });
    });
    updateEnabled();
}

void frmRuleActions::updateEnabled()
{
    using RuleControls::enable;
    enable(m_distGroup, chkDist->isChecked());
    enable(m_replyGroup, chkReply->isChecked());
    enable(m_alertGroup, chkAlert->isChecked());
}

void frmRuleActions::load(const RuleEditorModel &model, const QList<RulesData::Connection> &connections,
                          const QList<RulesData::User> &users)
{
    RuleControls::Offered people;
    for (const auto &u : users)
        people.append({QString::number(u.id), u.name});
    chkDist->setChecked(model.distTicked);
    RuleControls::fillCheckList(*lvwUsers, people, model.distUsers);

    RuleControls::Offered senders;
    for (const auto &c : connections) {
        if (c.sending)
            senders.append({QString::number(c.id), c.name});
    }
    chkReply->setChecked(model.replyTicked);
    txtReply->setPlainText(model.replyText);
    RuleControls::fillChoice(*cboReplyAccount, senders, model.replyAccount);

    chkAlert->setChecked(model.alertTicked);
    txtAlert->setPlainText(model.alertText);
    RuleControls::fillChoice(*cboAlertAccount, senders, model.alertAccount);
    RuleControls::setEntries(*lstAlertNumbers, model.alertNumbers);

    chkDelete->setChecked(model.deleteMessage);
    chkStop->setChecked(model.stopFurther);
    updateEnabled();
}

void frmRuleActions::save(RuleEditorModel &model) const
{
    model.distTicked = chkDist->isChecked();
    model.distUsers = RuleControls::tickedIds(*lvwUsers);
    model.replyTicked = chkReply->isChecked();
    model.replyText = txtReply->toPlainText();
    model.replyAccount = RuleControls::chosenId(*cboReplyAccount);
    model.alertTicked = chkAlert->isChecked();
    model.alertText = txtAlert->toPlainText();
    model.alertAccount = RuleControls::chosenId(*cboAlertAccount);
    model.alertNumbers = RuleControls::entries(*lstAlertNumbers);
    model.deleteMessage = chkDelete->isChecked();
    model.stopFurther = chkStop->isChecked();
}

QWidget *frmRuleActions::control(RuleEditorModel::Field field) const
{
    using Field = RuleEditorModel::Field;
    switch (field) {
    case Field::Actions: return chkDist;
    case Field::Users: return lvwUsers;
    case Field::ReplyText: return txtReply;
    case Field::ReplyAccount: return cboReplyAccount;
    case Field::AlertText: return txtAlert;
    case Field::AlertAccount: return cboAlertAccount;
    case Field::AlertNumbers: return lstAlertNumbers;
    default: return nullptr;
    }
}
