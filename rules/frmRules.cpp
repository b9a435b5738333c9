#include "rules/frmRules.h"

#include "platform/sink/MessageSink.h"
#include "rules/AddressBookPicker.h"
#include "rules/RuleEditorModel.h"
#include "rules/RulesLog.h"
#include "rules/frmRuleActions.h"
#include "rules/frmRuleConditions.h"
#include "rules/frmRuleEditor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr auto Module = "frmRules";
constexpr int IdRole = Qt::UserRole;

QPushButton *button(QWidget *parent, const QString &caption, const char *name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

frmRules::frmRules(DbConnection &db, qint32 userId, QWidget *parent)
    : QDialog(parent), m_data(db), m_userId(userId)
{
    setObjectName(QStringLiteral("frmRules"));
    setWindowTitle(QStringLiteral("Message Rules"));

    lvwRules = new QTreeWidget(this);
    lvwRules->setObjectName(QStringLiteral("lvwRules"));
    lvwRules->setHeaderLabels({QStringLiteral("Rule Name"), QStringLiteral("Priority"), QStringLiteral("Active")});
    lvwRules->setRootIsDecorated(false);
    lvwRules->setAllColumnsShowFocus(true);
    lvwRules->header()->setStretchLastSection(false);
    lvwRules->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    lvwRules->setColumnWidth(PriorityColumn, 80);
    lvwRules->setColumnWidth(ActiveColumn, 70);

    cmdNew = button(this, QStringLiteral("&New..."), "cmdNew");
    cmdEdit = button(this, QStringLiteral("&Edit..."), "cmdEdit");
    cmdMoveUp = button(this, QStringLiteral("Move &Up"), "cmdMoveUp");
    cmdMoveDown = button(this, QStringLiteral("Move &Down"), "cmdMoveDown");
    cmdClose = button(this, QStringLiteral("&Close"), "cmdClose");

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {cmdNew, cmdEdit})
        buttons->addWidget(b);
    buttons->addSpacing(12);
    for (QPushButton *b : {cmdMoveUp, cmdMoveDown})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(lvwRules, 1);
    layout->addLayout(buttons);
    resize(560, 360);

    const auto on = [this](QPushButton *b, const char *sub, void (frmRules::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, sub, handler] { RulesLog::guard(sub, Module, [&] { (this->*handler)(); }); });
    };
    on(cmdNew, "cmdNew_Click", &frmRules::cmdNew_Click);
    on(cmdEdit, "cmdEdit_Click", &frmRules::cmdEdit_Click);
    on(cmdMoveUp, "cmdMoveUp_Click", &frmRules::cmdMoveUp_Click);
    on(cmdMoveDown, "cmdMoveDown_Click", &frmRules::cmdMoveDown_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(lvwRules, &QTreeWidget::itemDoubleClicked, this, [this] {
        RulesLog::guard("lvwRules_DblClick", Module, [this] { cmdEdit_Click(); });
    });
    connect(lvwRules, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        RulesLog::guard("lvwRules_ItemCheck", Module, [&] { activeChanged(item, column); });
    });
    connect(lvwRules, &QTreeWidget::currentItemChanged, this, [this] { updateButtons(); });

    loadRules(std::nullopt);
}

void frmRules::execOn(std::optional<qint32> ruleId)
{
    QTimer::singleShot(0, this, [this, ruleId] {
        RulesLog::guard("Form_Load", Module, [&] {
            if (!ruleId) {
                cmdNew_Click();
                return;
            }
            loadRules(ruleId);
            editRule(*ruleId);
        });
    });
    exec();
}

void frmRules::loadRules(std::optional<qint32> select)
{
    m_loading = true;
    const auto done = qScopeGuard([this] { m_loading = false; });
    lvwRules->clear();
    for (const RulesData::Rule &rule : m_data.rules()) {
        auto *item = new QTreeWidgetItem(lvwRules, {rule.name, QString::number(rule.priority), QString()});
        item->setData(NameColumn, IdRole, rule.id);
        item->setTextAlignment(PriorityColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ActiveColumn, rule.active ? Qt::Checked : Qt::Unchecked);
        if (select && rule.id == *select)
            lvwRules->setCurrentItem(item);
    }
    if (!lvwRules->currentItem() && lvwRules->topLevelItemCount() > 0)
        lvwRules->setCurrentItem(lvwRules->topLevelItem(0));
    updateButtons();
}

std::optional<qint32> frmRules::selectedId() const
{
    const QTreeWidgetItem *item = lvwRules->currentItem();
    if (!item)
        return std::nullopt;
    return item->data(NameColumn, IdRole).toInt();
}

void frmRules::updateButtons()
{
    QTreeWidgetItem *item = lvwRules->currentItem();
    const int at = item ? lvwRules->indexOfTopLevelItem(item) : -1;
    cmdEdit->setEnabled(item != nullptr);
    cmdMoveUp->setEnabled(at > 0);
    cmdMoveDown->setEnabled(at >= 0 && at < lvwRules->topLevelItemCount() - 1);
}

void frmRules::prepare(frmRuleEditor &editor) const
{
    const AddressBookPicker book(m_userId);
    editor.conditions().setSenderPicker(
        [book](const QStringList &listed) { return book.pick(&RuleEditorModel::isSenderEntry, listed); });
    editor.actions().setNumberPicker(
        [book](const QStringList &listed) { return book.pick(&RuleEditorModel::isAlertNumber, listed); });
}

void frmRules::runEditor(std::optional<qint32> ruleId, const RuleEditorModel &model)
{
    frmRuleEditor editor(m_data, ruleId, model, this);
    prepare(editor);
    editor.exec();
    if (editor.saved())
        m_changed = true;
    loadRules(editor.ruleId());
}

void frmRules::cmdNew_Click()
{
    runEditor(std::nullopt, RuleEditorModel{});
}

void frmRules::editRule(qint32 id)
{
    const auto rule = m_data.rule(id);
    if (!rule) {
        MessageSink::instance().show(QStringLiteral("The rule has been deleted meanwhile."), MessageSink::Exclamation);
        loadRules(std::nullopt);
        return;
    }
    const auto stored = readStoredRule(rule->queryParam, rule->actionParam);
    if (!stored) {
        MessageSink::instance().show(QStringLiteral("Rule '") + rule->name
                                         + QStringLiteral("' cannot be opened: its stored form is not valid."),
                                     MessageSink::Exclamation);
        return;
    }
    runEditor(id, RuleEditorModel::fromStoredRule(rule->name, rule->active, *stored));
}

void frmRules::cmdEdit_Click()
{
    if (const auto id = selectedId())
        editRule(*id);
}

void frmRules::move(RulesData::Direction direction)
{
    const auto id = selectedId();
    if (!id)
        return;
    if (m_data.move(*id, direction))
        m_changed = true;
    loadRules(id);
}

void frmRules::cmdMoveUp_Click()
{
    move(RulesData::Direction::Up);
}

void frmRules::cmdMoveDown_Click()
{
    move(RulesData::Direction::Down);
}

void frmRules::activeChanged(QTreeWidgetItem *item, int column)
{
    if (m_loading || column != ActiveColumn)
        return;
    const qint32 id = item->data(NameColumn, IdRole).toInt();
    try {
        m_data.setActive(id, item->checkState(ActiveColumn) == Qt::Checked);
    } catch (...) {
        loadRules(id); // the box shows what is stored
        throw;
    }
    m_changed = true;
}
