#pragma once

#include <QString>
#include <QtGlobal>

class ConsoleSurface;
class QWidget;

// The console's commands on a record, by node type and id: delete (after
// its refusals and questions, in one transaction on a connection of its
// own), edit and add through the editor windows or the rules component, and
// a keyword processor's own property page. Each command traps its errors,
// logs them and returns normally.
class RecordCommands
{
public:
    static constexpr auto RuleUIProgID = "QOVAMessageRules.RuleUI";

    // windowParent: the owner of the modal editors (may be null).
    explicit RecordCommands(ConsoleSurface &console, QWidget *windowParent = nullptr);

    // 1 when confirmed and carried out to the end, else 0.
    qint16 DeleteRecord(const QString &nodeType, const QString &id);
    void EditRecord(const QString &nodeType, const QString &id);
    void AddRecord(const QString &nodeType);
    void ShowServiceProperties(const QString &nodeType, const QString &id);

private:
    void showWindow(const QString &formName, const QString &property = QString(), const QString &value = QString());
    void showTaskWindow(const QString &eventCode, const QString &taskCode);
    // ShowRules of a rules component made for this call; throws when none can be made.
    qint16 showRules(const QString &ruleId);

    ConsoleSurface &m_console;
    QWidget *m_windowParent;
};
