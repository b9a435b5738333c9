#pragma once

#include "rules/RulesData.h"

#include <QDialog>

#include <functional>
#include <optional>

class DbConnection;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class frmRuleEditor;
struct RuleEditorModel;

// The rules window, modal: the live rules in evaluation order, each with
// its Active box, and the commands to add, edit and reorder them.
class frmRules : public QDialog
{
    Q_OBJECT

public:
    enum Column { NameColumn, PriorityColumn, ActiveColumn };

    // userId: whose address book the editor's pickers show.
    frmRules(DbConnection &db, qint32 userId, QWidget *parent = nullptr);

    // Runs the window modally, with the editor of ruleId (none: of a new
    // rule) opened at once.
    void execOn(std::optional<qint32> ruleId);
    // Whether anything was written: a save, a move or an Active switch.
    bool changed() const { return m_changed; }

    void cmdNew_Click();
    void cmdEdit_Click();
    void cmdMoveUp_Click();
    void cmdMoveDown_Click();

    QTreeWidget *lvwRules;
    QPushButton *cmdNew;
    QPushButton *cmdEdit;
    QPushButton *cmdMoveUp;
    QPushButton *cmdMoveDown;
    QPushButton *cmdClose;

private:
    void loadRules(std::optional<qint32> select);
    std::optional<qint32> selectedId() const;
    void updateButtons();
    void editRule(qint32 id);
    void runEditor(std::optional<qint32> ruleId, const RuleEditorModel &model);
    void move(RulesData::Direction direction);
    void activeChanged(QTreeWidgetItem *item, int column);
    void prepare(frmRuleEditor &editor) const;

    RulesData m_data;
    qint32 m_userId;
    bool m_changed = false;
    bool m_loading = false;
};
