#include "processor/RuleTable.h"

#include "util/TextReaders.h"

namespace QOVAMessageProcessor {

namespace {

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

RuleTable::SectionState RuleTable::readSection(const QString &x, const QString &tag, QString &content)
{
    const QString open = u'<' + tag + u'>';
    const qsizetype openAt = x.indexOf(open);
    if (openAt < 0)
        return SectionState::Absent;
    const qsizetype start = openAt + open.size();
    const qsizetype end = x.indexOf(QStringLiteral("</") + tag + u'>');
    if (end < 0 || end < start)
        return SectionState::Broken;
    content = x.mid(start, end - start);
    return SectionState::Present;
}

bool RuleTable::readRow(const QString &ruleId, const QString &queryParam, const QString &actionParam, Row &row,
                        QString *reason)
{
    row = emptyRow(ruleId);
    row[AllMessages] = queryParam.contains(QStringLiteral("<ALLMESSAGES>")) ? QStringLiteral("YES")
                                                                            : QStringLiteral("NO");
    enum class Shape { DropSemicolon, TrimThenDropSemicolon };
    const struct {
        const char *tag;
        bool inQuery;
        Column column;
        Shape shape;
    } plain[] = {
        {"PEOPLE", true, People, Shape::DropSemicolon},
        {"ACCOUNT", true, Accounts, Shape::DropSemicolon},
        {"WORD", true, Words, Shape::DropSemicolon},
        {"DATETIME", true, DateWindow, Shape::DropSemicolon},
        {"IGNOREIFSERVICE", true, IgnoreIfService, Shape::DropSemicolon},
        {"DIST", false, DistUsers, Shape::DropSemicolon},
    };
    QString content;
    for (const auto &section : plain) {
        const QString tag = QString::fromLatin1(section.tag);
        switch (readSection(section.inQuery ? queryParam : actionParam, tag, content)) {
        case SectionState::Absent:
            break;
        case SectionState::Broken:
            return broken(reason, QStringLiteral("The closing tag of %1 is missing or stands before its opening tag.").arg(tag));
        case SectionState::Present:
            row[section.column] = dropTrailingSemicolon(content);
            break;
        }
    }

    switch (readSection(actionParam, QStringLiteral("REPLY"), content)) {
    case SectionState::Absent:
        break;
    case SectionState::Broken:
        return broken(reason, QStringLiteral("The closing tag of REPLY is missing or stands before its opening tag."));
    case SectionState::Present: {
        const QString p = TextReaders::trimBlanks(content);
        const qsizetype semicolon = p.indexOf(u';');
        if (semicolon < 0)
            return broken(reason, QStringLiteral("The REPLY section has no \";\"."));
        row[ReplyText] = p.left(semicolon);
        row[ReplyAccount] = dropTrailingSemicolon(p.mid(semicolon + 1));
        break;
    }
    }

    switch (readSection(actionParam, QStringLiteral("ALERT"), content)) {
    case SectionState::Absent:
        break;
    case SectionState::Broken:
        return broken(reason, QStringLiteral("The closing tag of ALERT is missing or stands before its opening tag."));
    case SectionState::Present: {
        const QString p = TextReaders::trimBlanks(content);
        const qsizetype first = p.indexOf(u';');
        const QString rest = first < 0 ? QString() : p.mid(first + 1);
        const qsizetype second = first < 0 ? -1 : rest.indexOf(u';');
        if (second < 0)
            return broken(reason, QStringLiteral("The ALERT section has fewer than two \";\"."));
        row[AlertText] = p.left(first);
        row[AlertAccount] = dropTrailingSemicolon(rest.left(second));
        row[AlertNumbers] = dropTrailingSemicolon(rest.mid(second + 1));
        break;
    }
    }

    const struct {
        const char *tag;
        Column column;
    } flags[] = {{"DELETE", DeleteMessage}, {"IGNOREFURTHERRULES", IgnoreFurtherRules}};
    for (const auto &flag : flags) {
        const QString tag = QString::fromLatin1(flag.tag);
        switch (readSection(actionParam, tag, content)) {
        case SectionState::Absent:
            break;
        case SectionState::Broken:
            return broken(reason, QStringLiteral("The closing tag of %1 is missing or stands before its opening tag.").arg(tag));
        case SectionState::Present:
            row[flag.column] = dropTrailingSemicolon(TextReaders::trimBlanks(content));
            break;
        }
    }
    return true;
}

} // namespace QOVAMessageProcessor
