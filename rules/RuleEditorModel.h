#pragma once

#include "rules/RulesData.h"
#include "rules/storedrule/StoredRule.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

// The rule editor's state, to and from the stored rule, and the checks OK
// makes, in their fixed order. Entries are held as the operator typed them;
// they are trimmed, and repeats dropped, on the way to the stored rule.
struct RuleEditorModel {
    static constexpr int MaxName = 100;        // SMS_RULES.NAME
    static constexpr int MaxText = 1000;       // MESSAGE_TEXT of a reply or an alert
    static constexpr int MaxSenderEntry = 20;  // MESSAGE_FROM

    struct Condition {
        bool ticked = false;
        bool negated = false;
        bool anyOf = true;
        bool asCommand = false; // words only
        QStringList entries;    // senders, connection ids or words

        bool operator==(const Condition &) const = default;
    };

    // The control a failed check puts the focus on.
    enum class Field {
        Name, AllMessages, People, Accounts, Words, StartDate, StartTime,
        Actions, Users, ReplyText, ReplyAccount, AlertText, AlertAccount, AlertNumbers,
    };
    struct Failure {
        Field field;
        QString text;
    };

    // What the editor offers, as ids in text: every live connection (with
    // whether it can send) and every live user.
    struct Offer {
        QHash<QString, bool> connections; // id -> sending
        QSet<QString> users;

        static Offer from(const QList<RulesData::Connection> &connections, const QList<RulesData::User> &users);
        bool canSend(const QString &id) const { return connections.value(id, false); }
    };

    QString name;
    bool active = true;

    bool allMessages = false;
    Condition people;
    Condition accounts;
    Condition words;
    bool dateTicked = false;
    QDate startDate = QDate::currentDate();
    QDate endDate = QDate::currentDate();
    QTime startTime = QTime(0, 0, 0);
    QTime endTime = QTime(23, 59, 59);
    bool ignoreIfService = false;

    bool distTicked = false;
    QStringList distUsers;
    bool replyTicked = false;
    QString replyText;
    QString replyAccount;
    bool alertTicked = false;
    QString alertText;
    QString alertAccount;
    QStringList alertNumbers;
    bool deleteMessage = false;
    bool stopFurther = false;

    bool operator==(const RuleEditorModel &) const = default;

    static RuleEditorModel fromStoredRule(const QString &name, bool active, const StoredRule &rule);
    StoredRule toStoredRule() const;

    // The first failing check; nullopt when OK may save.
    std::optional<Failure> check(const Offer &offer) const;
    // The row OK saves; nullopt with *failure when a check or the writer refuses.
    std::optional<RulesData::Values> values(const Offer &offer, Failure *failure) const;

    // A sender entry: trimmed, non-blank, at most 20 characters, no ";", "<" or ">".
    static bool isSenderEntry(const QString &entry);
    // An alert number the processor sends to and MESSAGE_TO holds.
    static bool isAlertNumber(const QString &entry);
};
