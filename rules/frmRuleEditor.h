#pragma once

#include "rules/RuleEditorModel.h"
#include "rules/RulesData.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class frmRuleActions;
class frmRuleConditions;

// One rule's editor, modal: its name, whether it is active, and the
// condition and action pages. OK checks in a fixed order, then saves.
class frmRuleEditor : public QDialog
{
    Q_OBJECT

public:
    // ruleId empty: a new rule. The pickers fill the number lists from the
    // address book.
    frmRuleEditor(RulesData &data, std::optional<qint32> ruleId, const RuleEditorModel &model, QWidget *parent = nullptr);

    frmRuleConditions &conditions() const { return *m_conditions; }
    frmRuleActions &actions() const { return *m_actions; }

    // Whether OK wrote the rule; the id of the rule written.
    bool saved() const { return m_saved; }
    std::optional<qint32> ruleId() const { return m_ruleId; }

    // The editor's state as it stands.
    RuleEditorModel model() const;

    QLineEdit *txtName;
    QCheckBox *chkActive;
    QTabWidget *tabRule;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

private:
    void cmdOK_Click();
    void focus(RuleEditorModel::Field field);

    RulesData &m_data;
    std::optional<qint32> m_ruleId;
    RuleEditorModel m_original;
    RuleEditorModel::Offer m_offer;
    frmRuleConditions *m_conditions;
    frmRuleActions *m_actions;
    bool m_saved = false;
};
