#include "rules/frmRuleEditor.h"

#include "platform/sink/MessageSink.h"
#include "rules/RulesLog.h"
#include "rules/frmRuleActions.h"
#include "rules/frmRuleConditions.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

frmRuleEditor::frmRuleEditor(RulesData &data, std::optional<qint32> ruleId, const RuleEditorModel &model,
                             QWidget *parent)
    : QDialog(parent), m_data(data), m_ruleId(ruleId)
{
    setObjectName(QStringLiteral("frmRuleEditor"));
    setWindowTitle(ruleId ? QStringLiteral("Rule - ") + model.name : QStringLiteral("New Rule"));

    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    chkActive = new QCheckBox(QStringLiteral("Active"), this);
    chkActive->setObjectName(QStringLiteral("chkActive"));
    tabRule = new QTabWidget(this);
    tabRule->setObjectName(QStringLiteral("tabRule"));
    m_conditions = new frmRuleConditions(tabRule);
    m_actions = new frmRuleActions(tabRule);
    tabRule->addTab(m_conditions, QStringLiteral("Conditions"));
    tabRule->addTab(m_actions, QStringLiteral("Actions"));

    auto *buttons = new QDialogButtonBox(this);
    cmdOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *nameRow = new QHBoxLayout;
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Rule &name:"), txtName);
    nameRow->addLayout(form, 1);
    nameRow->addSpacing(12);
    nameRow->addWidget(chkActive);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addWidget(tabRule, 1);
    layout->addWidget(buttons);

    connect(cmdOK, &QPushButton::clicked, this,
            [this] { RulesLog::guard("cmdOK_Click", "frmRuleEditor", [this] { cmdOK_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    const QList<RulesData::Connection> connections = m_data.connections();
    const QList<RulesData::User> users = m_data.users();
    m_offer = RuleEditorModel::Offer::from(connections, users);
    txtName->setText(model.name);
    chkActive->setChecked(model.active);
    m_conditions->load(model, connections);
    m_actions->load(model, connections, users);
    // As the pages hold it, so that opening and OK alone is no change.
    m_original = this->model();
}

RuleEditorModel frmRuleEditor::model() const
{
    RuleEditorModel m;
    m.name = txtName->text();
    m.active = chkActive->isChecked();
    m_conditions->save(m);
    m_actions->save(m);
    return m;
}

void frmRuleEditor::focus(RuleEditorModel::Field field)
{
    if (field == RuleEditorModel::Field::Name) {
        txtName->setFocus();
        return;
    }
    QWidget *control = m_conditions->control(field);
    tabRule->setCurrentWidget(control ? static_cast<QWidget *>(m_conditions) : m_actions);
    if (!control)
        control = m_actions->control(field);
    if (control)
        control->setFocus();
}

void frmRuleEditor::cmdOK_Click()
{
    const RuleEditorModel current = model();
    RuleEditorModel::Failure failure{RuleEditorModel::Field::Name, QString()};
    const auto values = current.values(m_offer, &failure);
    if (!values) {
        MessageSink::instance().show(failure.text, MessageSink::Exclamation);
        focus(failure.field);
        return;
    }
    if (m_ruleId && current == m_original) {
        accept();
        return;
    }
    if (!m_ruleId) {
        m_ruleId = m_data.insert(*values);
    } else if (!m_data.update(*m_ruleId, *values)) {
        MessageSink::instance().show(QStringLiteral("The rule '") + values->name
                                         + QStringLiteral("' has been deleted meanwhile and cannot be saved."),
                                     MessageSink::Exclamation);
        return;
    }
    m_saved = true;
    accept();
}
