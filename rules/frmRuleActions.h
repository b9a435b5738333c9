#pragma once

#include "rules/RuleControls.h"
#include "rules/RuleEditorModel.h"
#include "rules/RulesData.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

// The editor's action page: what the rule does with a message it takes.
class frmRuleActions : public QWidget
{
    Q_OBJECT

public:
    using Picker = RuleControls::Picker;

    explicit frmRuleActions(QWidget *parent = nullptr);

    // connections: the live ones (only those that send are offered);
    // users: the live ones.
    void load(const RuleEditorModel &model, const QList<RulesData::Connection> &connections,
              const QList<RulesData::User> &users);
    void save(RuleEditorModel &model) const;
    // The control of a failed check on this page; null for another page's.
    QWidget *control(RuleEditorModel::Field field) const;

    void setNumberPicker(Picker picker) { m_pickNumbers = std::move(picker); }

    QCheckBox *chkDist;
    QTreeWidget *lvwUsers;
    QCheckBox *chkReply;
    QPlainTextEdit *txtReply;
    QComboBox *cboReplyAccount;
    QCheckBox *chkAlert;
    QPlainTextEdit *txtAlert;
    QComboBox *cboAlertAccount;
    QListWidget *lstAlertNumbers;
    QLineEdit *txtAlertNumber;
    QPushButton *cmdAlertAdd;
    QPushButton *cmdAlertBook;
    QPushButton *cmdAlertRemove;
    QCheckBox *chkDelete;
    QCheckBox *chkStop;

private:
    void updateEnabled();

    QList<QWidget *> m_distGroup, m_replyGroup, m_alertGroup;
    Picker m_pickNumbers;
};
