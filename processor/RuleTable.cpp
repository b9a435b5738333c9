#include "processor/RuleTable.h"

#include "rules/storedrule/StoredRule.h"
#include "util/TextReaders.h"

namespace QOVAMessageProcessor {

namespace {

using StoredRuleFormat::Section;

QString dropTrailingSemicolon(const QString &text)
{
    return text.endsWith(u';') ? text.left(text.size() - 1) : text;
}

bool broken(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return false;
}

// The section, with the reason naming its tag when it is broken.
Section section(const QString &x, const QString &tag, QString &content, QString *reason)
{
    const Section found = StoredRuleFormat::readSection(x, tag, content);
    if (found == Section::Broken)
        broken(reason, QStringLiteral("The closing tag of %1 is missing or stands before its opening tag.").arg(tag));
    return found;
}

} // namespace

RuleTable::Row RuleTable::emptyRow(const QString &ruleId)
{
    Row row;
    row[RuleID] = ruleId;
    row[IgnoreIfService] = QStringLiteral("NO");
    row[DeleteMessage] = QStringLiteral("NO");
    row[IgnoreFurtherRules] = QStringLiteral("NO");
    row[AllMessages] = QStringLiteral("NO");
    return row;
}

bool RuleTable::readRow(const QString &ruleId, const QString &queryParam, const QString &actionParam, Row &row,
                        QString *reason)
{
    row = emptyRow(ruleId);
    row[AllMessages] = queryParam.contains(QStringLiteral("<ALLMESSAGES>")) ? QStringLiteral("YES")
                                                                            : QStringLiteral("NO");
    // Sections kept as they stand, less one trailing ";".
    const struct {
        const char *tag;
        bool inQuery;
        Column column;
    } plain[] = {
        {"PEOPLE", true, People},
        {"ACCOUNT", true, Accounts},
        {"WORD", true, Words},
        {"DATETIME", true, DateWindow},
        {"IGNOREIFSERVICE", true, IgnoreIfService},
        {"DIST", false, DistUsers},
    };
    QString content;
    for (const auto &cell : plain) {
        const Section found = section(cell.inQuery ? queryParam : actionParam, QString::fromLatin1(cell.tag), content,
                                      reason);
        if (found == Section::Broken)
            return false;
        if (found == Section::Present)
            row[cell.column] = dropTrailingSemicolon(content);
    }

    Section found = section(actionParam, QStringLiteral("REPLY"), content, reason);
    if (found == Section::Broken)
        return false;
    if (found == Section::Present) {
        const QString p = TextReaders::trimBlanks(content);
        const qsizetype semicolon = p.indexOf(u';');
        if (semicolon < 0)
            return broken(reason, QStringLiteral("The REPLY section has no \";\"."));
        row[ReplyText] = p.left(semicolon);
        row[ReplyAccount] = dropTrailingSemicolon(p.mid(semicolon + 1));
    }

    found = section(actionParam, QStringLiteral("ALERT"), content, reason);
    if (found == Section::Broken)
        return false;
    if (found == Section::Present) {
        const QString p = TextReaders::trimBlanks(content);
        const qsizetype first = p.indexOf(u';');
        const QString rest = first < 0 ? QString() : p.mid(first + 1);
        const qsizetype second = first < 0 ? -1 : rest.indexOf(u';');
        if (second < 0)
            return broken(reason, QStringLiteral("The ALERT section has fewer than two \";\"."));
        row[AlertText] = p.left(first);
        row[AlertAccount] = dropTrailingSemicolon(rest.left(second));
        row[AlertNumbers] = dropTrailingSemicolon(rest.mid(second + 1));
    }

    const struct {
        const char *tag;
        Column column;
    } flags[] = {{"DELETE", DeleteMessage}, {"IGNOREFURTHERRULES", IgnoreFurtherRules}};
    for (const auto &flag : flags) {
        found = section(actionParam, QString::fromLatin1(flag.tag), content, reason);
        if (found == Section::Broken)
            return false;
        if (found == Section::Present)
            row[flag.column] = dropTrailingSemicolon(TextReaders::trimBlanks(content));
    }
    return true;
}

} // namespace QOVAMessageProcessor
