#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// A message rule as the rules component edits it, and its two stored texts,
// SMS_RULES.QUERYPARAM (conditions) and SMS_RULES.ACTIONPARAM (actions).
// The texts are read by the message processor section by section: a section
// is "<TAG>content</TAG>", found by the first opening and the first closing
// tag, with no escape for ";" or tags. The writer therefore refuses every
// value that the reader could not give back unchanged.
struct StoredRule {
    // People (sender numbers), Accounts (connection ids) and Words.
    struct Condition {
        bool negated = false;   // "<NOT>", else "<CON>"
        bool anyOf = true;      // "<ANY>", else "<ALL>"
        bool asCommand = false; // "<ASCOMMAND>", Words only
        QStringList entries;    // compared unchanged, blanks included

        bool operator==(const Condition &) const = default;
    };
    struct DateWindow {
        QDateTime start;
        QDateTime end;

        bool operator==(const DateWindow &) const = default;
    };
    struct Reply {
        QString text;
        QString accountId; // SMS_ACCOUNT.ID of the sending connection

        bool operator==(const Reply &) const = default;
    };
    struct Alert {
        QString text; // may hold "@@SMS@@" and "@@SENDER@@"
        QString accountId;
        QStringList numbers;

        bool operator==(const Alert &) const = default;
    };

    // Conditions; an absent one is not tested.
    std::optional<Condition> people;
    std::optional<Condition> accounts;
    std::optional<Condition> words;
    std::optional<DateWindow> dateWindow;
    std::optional<bool> ignoreIfService;
    bool allMessages = false;

    // Actions; an absent one is not carried out.
    std::optional<QStringList> distUsers; // SMS_USERS.ID values
    std::optional<Reply> reply;
    std::optional<Alert> alert;
    std::optional<bool> deleteMessage;
    std::optional<bool> ignoreFurtherRules;

    bool operator==(const StoredRule &) const = default;
};

namespace StoredRuleFormat {
inline constexpr int MaxQueryParam = 5000;
inline constexpr int MaxActionParam = 2500;
// The date-time form of a window's start and end.
inline constexpr auto DateTimeFormat = "yyyyMMdd HH:mm:ss";

enum class Section { Absent, Present, Broken };
// One section of x as the processor reads it: the first opening tag, then the
// first closing tag searched from the start of x; Broken when that closing
// tag is missing or stands before the opening tag.
Section readSection(const QString &x, const QString &tag, QString &content);

// An alert number: an optional "+" and 1 to 20 digits, blanks around allowed.
bool isAlertNumber(const QString &entry);

// A value the reader could not give back: a section or modifier tag inside it.
bool holdsTag(const QString &value);
} // namespace StoredRuleFormat

// The QUERYPARAM text; nullopt with *error naming the refused field.
std::optional<QString> writeQueryParam(const StoredRule &rule, QString *error = nullptr);
// The ACTIONPARAM text; nullopt with *error naming the refused field.
std::optional<QString> writeActionParam(const StoredRule &rule, QString *error = nullptr);

// The rule back from its two texts, read as the message processor reads
// them: sections in any order, an optional trailing ";", other text ignored.
// nullopt with *error where the processor's reader fails (a closing tag
// missing or before its opening tag, a reply without ";", an alert with fewer
// than two ";") and for a date window that is not two date-times.
std::optional<StoredRule> readStoredRule(const QString &queryParam, const QString &actionParam,
                                         QString *error = nullptr);
