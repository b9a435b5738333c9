#pragma once

#include "rules/RuleControls.h"
#include "rules/RuleEditorModel.h"
#include "rules/RulesData.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimeEdit;
class QTreeWidget;

// The editor's condition page: which received messages the rule takes.
class frmRuleConditions : public QWidget
{
    Q_OBJECT

public:
    using Picker = RuleControls::Picker;

    explicit frmRuleConditions(QWidget *parent = nullptr);

    // connections: the live ones, any bind mode.
    void load(const RuleEditorModel &model, const QList<RulesData::Connection> &connections);
    void save(RuleEditorModel &model) const;
    // The control of a failed check on this page; null for another page's.
    QWidget *control(RuleEditorModel::Field field) const;

    void setSenderPicker(Picker picker) { m_pickSenders = std::move(picker); }

    QCheckBox *chkAllMessages;
    QCheckBox *chkPeople;
    QComboBox *cboPeopleIs;
    QComboBox *cboPeopleMatch;
    QListWidget *lstPeople;
    QLineEdit *txtPeople;
    QPushButton *cmdPeopleAdd;
    QPushButton *cmdPeopleBook;
    QPushButton *cmdPeopleRemove;
    QCheckBox *chkAccounts;
    QComboBox *cboAccountsIs;
    QComboBox *cboAccountsMatch;
    QTreeWidget *lvwAccounts;
    QCheckBox *chkWords;
    QComboBox *cboWordsIs;
    QComboBox *cboWordsMatch;
    QCheckBox *chkAsCommand;
    QListWidget *lstWords;
    QLineEdit *txtWords;
    QPushButton *cmdWordsAdd;
    QPushButton *cmdWordsRemove;
    QCheckBox *chkDateTime;
    QDateEdit *dtpStartDate;
    QDateEdit *dtpEndDate;
    QTimeEdit *dtpStartTime;
    QTimeEdit *dtpEndTime;
    QCheckBox *chkIgnoreIfService;

private:
    void updateEnabled();

    QList<QWidget *> m_peopleGroup, m_accountsGroup, m_wordsGroup, m_dateGroup;
    Picker m_pickSenders;
};
