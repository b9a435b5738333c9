#include "processor/KeywordMatcher.h"

#include <QStringList>

#include <algorithm>

namespace QOVAMessageProcessor {

bool KeywordMatcher::MatchServiceCommand(const QString &text, const QString &command)
{
    if (command.left(12) == QLatin1String(CatchAll))
        return true;
    const QString upper = text.toUpper();
    const qsizetype blank = upper.indexOf(u' ');
    return (blank < 0 ? upper : upper.left(blank)) == command;
}

bool KeywordMatcher::connectionListContains(const QString &list, qint32 accountId)
{
    const QString id = QString::number(accountId);
    const QStringList ids = list.split(u',');
    return std::any_of(ids.begin(), ids.end(), [&](const QString &entry) { return entry.trimmed() == id; });
}

} // namespace QOVAMessageProcessor
