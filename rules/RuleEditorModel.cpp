#include "rules/RuleEditorModel.h"

#include "common/MobileNumber.h"

namespace {

using Field = RuleEditorModel::Field;
using Failure = RuleEditorModel::Failure;

QStringList cleaned(const QStringList &entries)
{
    QStringList out;
    for (const QString &entry : entries) {
        const QString trimmed = entry.trimmed();
        if (!trimmed.isEmpty() && !out.contains(trimmed))
            out << trimmed;
    }
    return out;
}

std::optional<StoredRule::Condition> storedCondition(const RuleEditorModel::Condition &c)
{
    if (!c.ticked)
        return std::nullopt;
    return StoredRule::Condition{c.negated, c.anyOf, c.asCommand, cleaned(c.entries)};
}

RuleEditorModel::Condition editedCondition(const std::optional<StoredRule::Condition> &c)
{
    if (!c)
        return {};
    return RuleEditorModel::Condition{true, c->negated, c->anyOf, c->asCommand, c->entries};
}

// A reply or alert text: the first ";" of the stored section ends it.
bool isStorableText(const QString &text)
{
    return !text.contains(u';') && !StoredRuleFormat::holdsTag(text);
}

bool isWord(const QString &word)
{
    return !word.trimmed().isEmpty() && isStorableText(word);
}

std::optional<Failure> checkText(const QString &text, const QString &what, Field field)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Failure{field, QStringLiteral("Please enter the %1 text.").arg(what)};
    if (trimmed.size() > RuleEditorModel::MaxText)
        return Failure{field, QStringLiteral("The %1 text may be at most %2 characters long.").arg(what).arg(RuleEditorModel::MaxText)};
    if (!isStorableText(trimmed))
        return Failure{field, QStringLiteral("The %1 text may not hold \";\" or a tag of the rule format (such as \"<WORD>\").").arg(what)};
    return std::nullopt;
}

// The writer's refusal names the field it refused first.
Field writerField(const QString &error)
{
    const struct {
        const char *prefix;
        Field field;
    } fields[] = {
        {"People", Field::People},         {"Accounts", Field::Accounts},      {"Words", Field::Words},
        {"Date window", Field::StartDate}, {"QueryParam", Field::AllMessages}, {"Distribution", Field::Users},
        {"Reply text", Field::ReplyText},  {"Reply connection", Field::ReplyAccount},
        {"Alert text", Field::AlertText},  {"Alert connection", Field::AlertAccount},
        {"Alert numbers", Field::AlertNumbers},
    };
    for (const auto &f : fields) {
        if (error.startsWith(QLatin1String(f.prefix) + QLatin1String(": ")))
            return f.field;
    }
    return Field::Actions; // ActionParam
}

} // namespace

RuleEditorModel::Offer RuleEditorModel::Offer::from(const QList<RulesData::Connection> &connections,
                                                    const QList<RulesData::User> &users)
{
    Offer offer;
    for (const auto &c : connections)
        offer.connections.insert(QString::number(c.id), c.sending);
    for (const auto &u : users)
        offer.users.insert(QString::number(u.id));
    return offer;
}

bool RuleEditorModel::isSenderEntry(const QString &entry)
{
    const QString trimmed = entry.trimmed();
    return !trimmed.isEmpty() && trimmed.size() <= MaxSenderEntry && !trimmed.contains(u';')
           && !trimmed.contains(u'<') && !trimmed.contains(u'>');
}

bool RuleEditorModel::isAlertNumber(const QString &entry)
{
    return MobileNumber::isStorable(entry) && StoredRuleFormat::isAlertNumber(entry);
}

RuleEditorModel RuleEditorModel::fromStoredRule(const QString &name, bool active, const StoredRule &rule)
{
    RuleEditorModel m;
    m.name = name;
    m.active = active;
    m.allMessages = rule.allMessages;
    m.people = editedCondition(rule.people);
    m.accounts = editedCondition(rule.accounts);
    m.words = editedCondition(rule.words);
    if (rule.dateWindow) {
        m.dateTicked = true;
        m.startDate = rule.dateWindow->start.date();
        m.startTime = rule.dateWindow->start.time();
        m.endDate = rule.dateWindow->end.date();
        m.endTime = rule.dateWindow->end.time();
    }
    m.ignoreIfService = rule.ignoreIfService.value_or(false);
    if (rule.distUsers) {
        m.distTicked = true;
        m.distUsers = *rule.distUsers;
    }
    if (rule.reply) {
        m.replyTicked = true;
        m.replyText = rule.reply->text;
        m.replyAccount = rule.reply->accountId;
    }
    if (rule.alert) {
        m.alertTicked = true;
        m.alertText = rule.alert->text;
        m.alertAccount = rule.alert->accountId;
        m.alertNumbers = rule.alert->numbers;
    }
    m.deleteMessage = rule.deleteMessage.value_or(false);
    m.stopFurther = rule.ignoreFurtherRules.value_or(false);
    return m;
}

StoredRule RuleEditorModel::toStoredRule() const
{
    StoredRule r;
    // The processor tests nothing else of a rule for all messages.
    if (allMessages) {
        r.allMessages = true;
    } else {
        r.people = storedCondition(people);
        r.accounts = storedCondition(accounts);
        r.words = storedCondition(words);
        if (dateTicked)
            r.dateWindow = StoredRule::DateWindow{QDateTime(startDate, startTime), QDateTime(endDate, endTime)};
        if (ignoreIfService)
            r.ignoreIfService = true;
    }
    if (distTicked)
        r.distUsers = cleaned(distUsers);
    if (replyTicked)
        r.reply = StoredRule::Reply{replyText.trimmed(), replyAccount.trimmed()};
    if (alertTicked)
        r.alert = StoredRule::Alert{alertText.trimmed(), alertAccount.trimmed(), cleaned(alertNumbers)};
    if (deleteMessage)
        r.deleteMessage = true;
    if (stopFurther)
        r.ignoreFurtherRules = true;
    return r;
}

std::optional<Failure> RuleEditorModel::check(const Offer &offer) const
{
    // 1. The name.
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty())
        return Failure{Field::Name, QStringLiteral("Please enter a name for the rule.")};
    if (trimmedName.size() > MaxName)
        return Failure{Field::Name, QStringLiteral("The rule name may be at most %1 characters long.").arg(MaxName)};

    // 2. Something to match.
    if (!allMessages && !people.ticked && !accounts.ticked && !words.ticked && !dateTicked && !ignoreIfService)
        return Failure{Field::AllMessages, QStringLiteral("Please tick All messages or at least one condition.")};

    if (!allMessages) {
        // 3. A ticked list condition with no entry never matches.
        if (people.ticked && cleaned(people.entries).isEmpty())
            return Failure{Field::People, QStringLiteral("Please add at least one number to From numbers.")};
        if (accounts.ticked && accounts.entries.isEmpty())
            return Failure{Field::Accounts,
                           QStringLiteral("Please tick at least one connection under Received on connections.")};
        if (words.ticked && cleaned(words.entries).isEmpty())
            return Failure{Field::Words, QStringLiteral("Please add at least one word to Text contains words.")};

        // 4. Entries the reader gives back unchanged.
        if (people.ticked) {
            for (const QString &entry : people.entries) {
                if (!isSenderEntry(entry))
                    return Failure{Field::People,
                                   QStringLiteral("The number '%1' cannot be used: a number is at most %2 characters "
                                                  "long and holds no \";\", \"<\" or \">\".")
                                       .arg(entry)
                                       .arg(MaxSenderEntry)};
            }
        }
        if (words.ticked) {
            for (const QString &word : words.entries) {
                if (!isWord(word))
                    return Failure{Field::Words,
                                   QStringLiteral("The word '%1' cannot be used: a word holds no \";\" and no tag of "
                                                  "the rule format (such as \"<WORD>\").")
                                       .arg(word)};
            }
        }

        // 5. A window that can match.
        if (dateTicked) {
            if (startDate > endDate)
                return Failure{Field::StartDate, QStringLiteral("The start date must not be after the end date.")};
            if (startTime > endTime)
                return Failure{Field::StartTime, QStringLiteral("The start time must not be after the end time.")};
        }
    }

    // 6. Something to do.
    if (!distTicked && !replyTicked && !alertTicked && !deleteMessage && !stopFurther)
        return Failure{Field::Actions, QStringLiteral("Please tick at least one action.")};
    // 7. Distribution.
    if (distTicked && distUsers.isEmpty())
        return Failure{Field::Users, QStringLiteral("Please tick at least one user to distribute the message to.")};
    // 8. Reply.
    if (replyTicked) {
        if (auto failure = checkText(replyText, QStringLiteral("reply"), Field::ReplyText))
            return failure;
        if (replyAccount.trimmed().isEmpty())
            return Failure{Field::ReplyAccount, QStringLiteral("Please choose the connection that sends the reply.")};
    }
    // 9. Alert.
    if (alertTicked) {
        if (auto failure = checkText(alertText, QStringLiteral("alert"), Field::AlertText))
            return failure;
        if (alertAccount.trimmed().isEmpty())
            return Failure{Field::AlertAccount, QStringLiteral("Please choose the connection that sends the alert.")};
        if (cleaned(alertNumbers).isEmpty())
            return Failure{Field::AlertNumbers, QStringLiteral("Please add at least one number to send the alert to.")};
        for (const QString &number : alertNumbers) {
            if (!isAlertNumber(number))
                return Failure{Field::AlertNumbers,
                               QStringLiteral("The alert number '%1' is not a usable mobile number.").arg(number)};
        }
    }

    // 10. Nothing that is gone or cannot send.
    if (!allMessages && accounts.ticked) {
        for (const QString &id : accounts.entries) {
            if (!offer.connections.contains(id))
                return Failure{Field::Accounts,
                               QStringLiteral("Connection %1 has been deleted. Please untick it.").arg(id)};
        }
    }
    if (distTicked) {
        for (const QString &id : distUsers) {
            if (!offer.users.contains(id))
                return Failure{Field::Users, QStringLiteral("User %1 has been deleted. Please untick it.").arg(id)};
        }
    }
    if (replyTicked && !offer.canSend(replyAccount.trimmed()))
        return Failure{Field::ReplyAccount,
                       QStringLiteral("Connection %1 cannot send the reply. Please choose another connection.")
                           .arg(replyAccount.trimmed())};
    if (alertTicked && !offer.canSend(alertAccount.trimmed()))
        return Failure{Field::AlertAccount,
                       QStringLiteral("Connection %1 cannot send the alert. Please choose another connection.")
                           .arg(alertAccount.trimmed())};
    return std::nullopt;
}

std::optional<RulesData::Values> RuleEditorModel::values(const Offer &offer, Failure *failure) const
{
    if (auto failed = check(offer)) {
        if (failure)
            *failure = *failed;
        return std::nullopt;
    }
    // 11. What the writer itself refuses (lengths above all).
    const StoredRule rule = toStoredRule();
    QString error;
    const auto query = writeQueryParam(rule, &error);
    const auto action = query ? writeActionParam(rule, &error) : std::nullopt;
    if (!query || !action) {
        if (failure)
            *failure = Failure{writerField(error), QStringLiteral("The rule cannot be stored: ") + error};
        return std::nullopt;
    }
    return RulesData::Values{name.trimmed(), active, *query, *action};
}
