#pragma once

#include <QObject>
#include <QString>

// The rules component as the console reaches it: created by its ProgID for
// each call, ShowRules called by name.
class RuleUI : public QObject
{
    Q_OBJECT

public:
    static constexpr auto ProgID = "QOVAMessageRules.RuleUI";
    static constexpr qint16 Failed = 0;
    static constexpr qint16 Unchanged = 1;
    static constexpr qint16 Changed = 99;

    explicit RuleUI(QObject *parent = nullptr) : QObject(parent) {}

    static void registerClass();

    // Shows the rules window modally, with the editor of the given rule (an
    // empty id: of a new rule) open at once. 99 when anything was written,
    // 1 when nothing was, 0 when the window could not be shown (logged).
    Q_INVOKABLE qint16 ShowRules(const QString &userId, const QString &ruleId = QString());
};
