#include "server/events/TaskRecipient.h"

#include "common/RecipientEntry.h"

namespace {
const QString Indent = QStringLiteral("    ");
}

QString TaskRecipient::GetORVANTEContactTypeDesc(const QString &classCode)
{
    static const QList<std::pair<QString, QString>> classes{
        {QStringLiteral("COMP"), QStringLiteral("Company")}, {QStringLiteral("CUST"), QStringLiteral("Customer")},
        {QStringLiteral("VEND"), QStringLiteral("Vendor")},  {QStringLiteral("AGNT"), QStringLiteral("Agent")},
        {QStringLiteral("JOB"), QStringLiteral("Job Worker")}, {QStringLiteral("OTHS"), QStringLiteral("Others")},
    };
    for (const auto &[code, description] : classes) {
        if (code == classCode)
            return description;
    }
    return QString();
}

QString TaskRecipient::GetContactType(const QString &contactType, const QString &contactCode, const QString &)
{
    if (contactType == QLatin1String("R"))
        return GetORVANTEContactTypeDesc(contactCode.left(4));
    if (contactType == QLatin1String("S"))
        return contactCode.trimmed().isEmpty() ? QStringLiteral("Shared Contact Group") : QStringLiteral("Shared Contact");
    if (contactType == QLatin1String("V"))
        return QStringLiteral("Event Data");
    return QString();
}

QString TaskRecipient::GetUniqueKey(const QString &contactType, const QString &contactCode, const QString &groupId)
{
    if (contactType == QLatin1String("R"))
        return QStringLiteral("RC") + contactCode;
    if (contactType == QLatin1String("S"))
        return contactCode.trimmed().isEmpty() ? QStringLiteral("SG") + groupId : QStringLiteral("SC") + contactCode;
    if (contactType == QLatin1String("V"))
        return QStringLiteral("EV") + contactCode;
    return QString();
}

TaskRecipient TaskRecipient::stored(const QString &name, const QString &contactType, const QString &contactCode,
                                    const QString &groupId)
{
    return {Indent + name,
            GetContactType(contactType, contactCode, groupId),
            contactType,
            contactCode,
            groupId,
            GetUniqueKey(contactType, contactCode, groupId),
            groupId.isEmpty() ? ContactIcon : GroupIcon};
}

TaskRecipient TaskRecipient::eventData(const QString &variableName)
{
    const QString token = QLatin1Char('<') + variableName + QLatin1Char('>');
    return {Indent + token, QStringLiteral("Event Data"), QStringLiteral("V"), token, QString(),
            QStringLiteral("EV") + token, ErpOrEventIcon};
}

void TaskRecipient::addUnique(QList<TaskRecipient> &list, const TaskRecipient &recipient)
{
    // The key is looked for among every column of the entries, as the list's
    // sub-item search does.
    for (const TaskRecipient &entry : list) {
        const QString &key = recipient.UNIQUE_KEY;
        if (entry.description == key || entry.CONTACT_TYPE == key || entry.CONTACT_CODE == key
            || entry.SMS_ABGROUPS_ID == key || entry.UNIQUE_KEY == key)
            return;
    }
    list.append(recipient);
}

void TaskRecipient::addEntries(QList<TaskRecipient> &list, const QStringList &entries)
{
    for (const QString &text : entries) {
        const RecipientEntry entry = RecipientEntry::fromText(text);
        switch (entry.kind) {
        case RecipientEntry::Kind::SharedContact:
            addUnique(list, {Indent + entry.name, QStringLiteral("Shared Contact"), QStringLiteral("S"), entry.id,
                             QString(), QStringLiteral("SC") + entry.id, ContactIcon});
            break;
        case RecipientEntry::Kind::SharedGroup:
            addUnique(list, {Indent + entry.name, QStringLiteral("Shared Contact Group"), QStringLiteral("S"),
                             QString(), entry.id, QStringLiteral("SG") + entry.id, GroupIcon});
            break;
        case RecipientEntry::Kind::ErpContact:
            addUnique(list, {Indent + entry.name, GetContactType(QStringLiteral("R"), entry.id, QString()),
                             QStringLiteral("R"), entry.id, QString(), QStringLiteral("RC") + entry.id,
                             ErpOrEventIcon});
            break;
        case RecipientEntry::Kind::Invalid:
            break;
        }
    }
}
