#include "rules/frmRuleConditions.h"

#include "rules/RuleControls.h"
#include "rules/RulesLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using RuleControls::named;

constexpr auto Module = "frmRuleConditions";

QComboBox *choice(QWidget *parent, const char *name, const QString &first, const QString &second)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems({first, second});
    return box;
}

QLabel *note(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// A condition's heading: its box, then the is/any choices.
QHBoxLayout *heading(QCheckBox *box, QComboBox *is, QComboBox *match)
{
    auto *row = new QHBoxLayout;
    row->addWidget(box);
    row->addWidget(is);
    row->addWidget(match);
    row->addStretch();
    return row;
}

} // namespace

frmRuleConditions::frmRuleConditions(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmRuleConditions"));
    const auto anyAll = [this](const char *name) {
        return choice(this, name, QStringLiteral("any of"), QStringLiteral("all of"));
    };

    chkAllMessages = named(new QCheckBox(QStringLiteral("All messages"), this), "chkAllMessages");

    chkPeople = named(new QCheckBox(QStringLiteral("From numbers"), this), "chkPeople");
    cboPeopleIs = choice(this, "cboPeopleIs", QStringLiteral("is"), QStringLiteral("is not"));
    cboPeopleMatch = anyAll("cboPeopleMatch");
    lstPeople = named(new QListWidget(this), "lstPeople");
    txtPeople = named(new QLineEdit(this), "txtPeople");
    cmdPeopleAdd = named(new QPushButton(QStringLiteral("&Add"), this), "cmdPeopleAdd");
    cmdPeopleBook = named(new QPushButton(QStringLiteral("From Address &Book..."), this), "cmdPeopleBook");
    cmdPeopleRemove = named(new QPushButton(QStringLiteral("&Remove"), this), "cmdPeopleRemove");
    auto *peopleNote = note(this, QStringLiteral("A number matches the sender when either of the two contains the "
                                                 "other, so \"555\" matches \"+44555\" and \"55\"."));

    chkAccounts = named(new QCheckBox(QStringLiteral("Received on connections"), this), "chkAccounts");
    cboAccountsIs = choice(this, "cboAccountsIs", QStringLiteral("is"), QStringLiteral("is not"));
    cboAccountsMatch = anyAll("cboAccountsMatch");
    lvwAccounts = named(new QTreeWidget(this), "lvwAccounts");
    lvwAccounts->setHeaderHidden(true);
    lvwAccounts->setRootIsDecorated(false);

    chkWords = named(new QCheckBox(QStringLiteral("Text contains words"), this), "chkWords");
    cboWordsIs = choice(this, "cboWordsIs", QStringLiteral("contains"), QStringLiteral("does not contain"));
    cboWordsMatch = anyAll("cboWordsMatch");
    chkAsCommand = named(new QCheckBox(QStringLiteral("The first word is the command"), this), "chkAsCommand");
    lstWords = named(new QListWidget(this), "lstWords");
    txtWords = named(new QLineEdit(this), "txtWords");
    cmdWordsAdd = named(new QPushButton(QStringLiteral("A&dd"), this), "cmdWordsAdd");
    cmdWordsRemove = named(new QPushButton(QStringLiteral("R&emove"), this), "cmdWordsRemove");
    auto *wordsNote = note(this, QStringLiteral("A word matches anywhere in the text, inside longer words too, "
                                                "ignoring case. As the command, a word must be the first word."));

    chkDateTime = named(new QCheckBox(QStringLiteral("Received"), this), "chkDateTime");
    dtpStartDate = named(new QDateEdit(this), "dtpStartDate");
    dtpEndDate = named(new QDateEdit(this), "dtpEndDate");
    dtpStartTime = named(new QTimeEdit(this), "dtpStartTime");
    dtpEndTime = named(new QTimeEdit(this), "dtpEndTime");
    for (QDateEdit *date : {dtpStartDate, dtpEndDate}) {
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setCalendarPopup(true);
    }
    for (QTimeEdit *time : {dtpStartTime, dtpEndTime})
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    auto *daysFrom = new QLabel(QStringLiteral("on the days from"), this);
    auto *daysTo = new QLabel(QStringLiteral("to"), this);
    auto *timesFrom = new QLabel(QStringLiteral("and on each of those days from"), this);
    auto *timesTo = new QLabel(QStringLiteral("to"), this);
    auto *dateNote = note(this, QStringLiteral("Both ends are included. The days and the times are tested apart: "
                                               "a message counts when its day and its time of day both fall inside."));

    chkIgnoreIfService = named(new QCheckBox(QStringLiteral("Skip messages whose first word is a keyword command"), this),
                               "chkIgnoreIfService");

    // People and connections on the left, words and time on the right.
    auto *peopleButtons = new QVBoxLayout;
    peopleButtons->addWidget(txtPeople);
    peopleButtons->addWidget(cmdPeopleAdd);
    peopleButtons->addWidget(cmdPeopleBook);
    peopleButtons->addWidget(cmdPeopleRemove);
    peopleButtons->addStretch();
    auto *peopleRow = new QHBoxLayout;
    peopleRow->addWidget(lstPeople, 1);
    peopleRow->addLayout(peopleButtons);

    auto *wordsButtons = new QVBoxLayout;
    wordsButtons->addWidget(txtWords);
    wordsButtons->addWidget(cmdWordsAdd);
    wordsButtons->addWidget(cmdWordsRemove);
    wordsButtons->addStretch();
    auto *wordsRow = new QHBoxLayout;
    wordsRow->addWidget(lstWords, 1);
    wordsRow->addLayout(wordsButtons);

    auto *dateGrid = new QGridLayout;
    dateGrid->addWidget(daysFrom, 0, 0);
    dateGrid->addWidget(dtpStartDate, 0, 1);
    dateGrid->addWidget(daysTo, 0, 2);
    dateGrid->addWidget(dtpEndDate, 0, 3);
    dateGrid->addWidget(timesFrom, 1, 0);
    dateGrid->addWidget(dtpStartTime, 1, 1);
    dateGrid->addWidget(timesTo, 1, 2);
    dateGrid->addWidget(dtpEndTime, 1, 3);
    dateGrid->setColumnStretch(4, 1);

    auto *left = new QVBoxLayout;
    left->addLayout(heading(chkPeople, cboPeopleIs, cboPeopleMatch));
    left->addLayout(peopleRow);
    left->addWidget(peopleNote);
    left->addSpacing(8);
    left->addLayout(heading(chkAccounts, cboAccountsIs, cboAccountsMatch));
    left->addWidget(lvwAccounts);

    auto *wordsHeading = heading(chkWords, cboWordsIs, cboWordsMatch);
    wordsHeading->insertWidget(3, chkAsCommand);
    auto *right = new QVBoxLayout;
    right->addLayout(wordsHeading);
    right->addLayout(wordsRow);
    right->addWidget(wordsNote);
    right->addSpacing(8);
    right->addWidget(chkDateTime);
    right->addLayout(dateGrid);
    right->addWidget(dateNote);
    right->addStretch();

    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addSpacing(12);
    columns->addLayout(right, 1);

    auto *page = new QVBoxLayout(this);
    page->addWidget(chkAllMessages);
    page->addLayout(columns, 1);
    page->addWidget(chkIgnoreIfService);

    m_peopleGroup = {cboPeopleIs, cboPeopleMatch, lstPeople, txtPeople, cmdPeopleAdd, cmdPeopleBook, cmdPeopleRemove, peopleNote};
    m_accountsGroup = {cboAccountsIs, cboAccountsMatch, lvwAccounts};
    m_wordsGroup = {cboWordsIs, cboWordsMatch, lstWords, txtWords, cmdWordsAdd, cmdWordsRemove, wordsNote};
    m_dateGroup = {dtpStartDate, dtpEndDate, dtpStartTime, dtpEndTime, daysFrom, daysTo, timesFrom, timesTo, dateNote};

    for (QCheckBox *box : {chkAllMessages, chkPeople, chkAccounts, chkWords, chkDateTime})
        connect(box, &QCheckBox::toggled, this, [this] { updateEnabled(); });
    connect(cboWordsMatch, &QComboBox::currentIndexChanged, this, [this] { updateEnabled(); });
    connect(cmdPeopleAdd, &QPushButton::clicked, this, [this] {
        RulesLog::guard("cmdPeopleAdd_Click", Module, [this] { RuleControls::addEntry(*lstPeople, *txtPeople); });
    });
    connect(txtPeople, &QLineEdit::returnPressed, cmdPeopleAdd, &QPushButton::click);
    connect(cmdPeopleRemove, &QPushButton::clicked, this, [this] {
        RulesLog::guard("cmdPeopleRemove_Click", Module, [this] { RuleControls::removeSelected(*lstPeople); });
    });
    connect(cmdPeopleBook, &QPushButton::clicked, this, [this] {
        RulesLog::guard("cmdPeopleBook_Click", Module, [this] {
            if (m_pickSenders)
                RuleControls::appendEntries(*lstPeople, m_pickSenders(RuleControls::entries(*lstPeople)));
        });
    });
    connect(cmdWordsAdd, &QPushButton::clicked, this, [this] {
        RulesLog::guard("cmdWordsAdd_Click", Module, [this] { RuleControls::addEntry(*lstWords, *txtWords); });
    });
    connect(txtWords, &QLineEdit::returnPressed, cmdWordsAdd, &QPushButton::click);
    connect(cmdWordsRemove, &QPushButton::clicked, this, [this] {
        RulesLog::guard("cmdWordsRemove_Click", Module, [this] { RuleControls::removeSelected(*lstWords); });
    });
    updateEnabled();
}

void frmRuleConditions::updateEnabled()
{
    const bool open = !chkAllMessages->isChecked();
    using RuleControls::enable;
    for (QCheckBox *box : {chkPeople, chkAccounts, chkWords, chkDateTime, chkIgnoreIfService})
        box->setEnabled(open);
    enable(m_peopleGroup, open && chkPeople->isChecked());
    enable(m_accountsGroup, open && chkAccounts->isChecked());
    enable(m_wordsGroup, open && chkWords->isChecked());
    enable(m_dateGroup, open && chkDateTime->isChecked());
    // Under all-of every word is searched in the whole text anyway.
    chkAsCommand->setEnabled(open && chkWords->isChecked() && cboWordsMatch->currentIndex() == 0);
}

void frmRuleConditions::load(const RuleEditorModel &model, const QList<RulesData::Connection> &connections)
{
    chkAllMessages->setChecked(model.allMessages);

    chkPeople->setChecked(model.people.ticked);
    cboPeopleIs->setCurrentIndex(model.people.negated ? 1 : 0);
    cboPeopleMatch->setCurrentIndex(model.people.anyOf ? 0 : 1);
    RuleControls::setEntries(*lstPeople, model.people.entries);

    RuleControls::Offered offered;
    for (const auto &c : connections)
        offered.append({QString::number(c.id), c.name});
    chkAccounts->setChecked(model.accounts.ticked);
    cboAccountsIs->setCurrentIndex(model.accounts.negated ? 1 : 0);
    cboAccountsMatch->setCurrentIndex(model.accounts.anyOf ? 0 : 1);
    RuleControls::fillCheckList(*lvwAccounts, offered, model.accounts.entries);

    chkWords->setChecked(model.words.ticked);
    cboWordsIs->setCurrentIndex(model.words.negated ? 1 : 0);
    cboWordsMatch->setCurrentIndex(model.words.anyOf ? 0 : 1);
    chkAsCommand->setChecked(model.words.asCommand);
    RuleControls::setEntries(*lstWords, model.words.entries);

    chkDateTime->setChecked(model.dateTicked);
    dtpStartDate->setDate(model.startDate);
    dtpEndDate->setDate(model.endDate);
    dtpStartTime->setTime(model.startTime);
    dtpEndTime->setTime(model.endTime);

    chkIgnoreIfService->setChecked(model.ignoreIfService);
    updateEnabled();
}

void frmRuleConditions::save(RuleEditorModel &model) const
{
    model.allMessages = chkAllMessages->isChecked();
    model.people = {chkPeople->isChecked(), cboPeopleIs->currentIndex() == 1, cboPeopleMatch->currentIndex() == 0,
                    false, RuleControls::entries(*lstPeople)};
    model.accounts = {chkAccounts->isChecked(), cboAccountsIs->currentIndex() == 1,
                      cboAccountsMatch->currentIndex() == 0, false, RuleControls::tickedIds(*lvwAccounts)};
    model.words = {chkWords->isChecked(), cboWordsIs->currentIndex() == 1, cboWordsMatch->currentIndex() == 0,
                   chkAsCommand->isChecked(), RuleControls::entries(*lstWords)};
    model.dateTicked = chkDateTime->isChecked();
    model.startDate = dtpStartDate->date();
    model.endDate = dtpEndDate->date();
    model.startTime = dtpStartTime->time();
    model.endTime = dtpEndTime->time();
    model.ignoreIfService = chkIgnoreIfService->isChecked();
}

QWidget *frmRuleConditions::control(RuleEditorModel::Field field) const
{
    using Field = RuleEditorModel::Field;
    switch (field) {
    case Field::AllMessages: return chkAllMessages;
    case Field::People: return lstPeople;
    case Field::Accounts: return lvwAccounts;
    case Field::Words: return lstWords;
    case Field::StartDate: return dtpStartDate;
    case Field::StartTime: return dtpStartTime;
    default: return nullptr;
    }
}
