#include "server/events/FilterCondition.h"

#include "common/ErrorRecord.h"

#include <limits>

const QStringList &FilterCondition::columnKeys()
{
    static const QStringList keys{QStringLiteral("FIXED"),          QStringLiteral("CODE"),
                                  QStringLiteral("KVS$TASKS_CODE"), QStringLiteral("SEQ"),
                                  QStringLiteral("JOIN_CONDITION"), QStringLiteral("KVS$EVENT_VARS_NAME"),
                                  QStringLiteral("OPERATOR"),       QStringLiteral("MULTISELECT"),
                                  QStringLiteral("VALUE")};
    return keys;
}

namespace {

template <class Self>
auto member(Self &self, const QString &key) -> decltype(&self.CODE)
{
    switch (FilterCondition::columnKeys().indexOf(key)) {
    case 1: return &self.CODE;
    case 2: return &self.KVS$TASKS_CODE;
    case 3: return &self.SEQ;
    case 4: return &self.JOIN_CONDITION;
    case 5: return &self.KVS$EVENT_VARS_NAME;
    case 6: return &self.OPERATOR;
    case 7: return &self.MULTISELECT;
    case 8: return &self.VALUE;
    default: return nullptr;
    }
}

} // namespace

QString FilterCondition::cell(const QString &key) const
{
    const QString *found = member(*this, key);
    return found ? *found : QString();
}

void FilterCondition::setCell(const QString &key, const QString &text)
{
    if (QString *found = member(*this, key))
        *found = text;
}

QStringList FilterCondition::operators()
{
    return QStringLiteral("=|<>|>=||<=|<|>|CONTAINS|DOES NOT CONTAIN|NULL|NOT NULL|STARTS WITH|ENDS WITH|IN")
        .split(QLatin1Char('|'));
}

QString FilterCondition::valueSummary(int count)
{
    return count == 0 ? QString() : QStringLiteral("(Multiple Values, %1 selections)").arg(count);
}

qint16 FilterCondition::seqNumber(const QString &seq)
{
    bool ok = false;
    const int number = seq.trimmed().toInt(&ok);
    if (!ok || number < std::numeric_limits<qint16>::min() || number > std::numeric_limits<qint16>::max())
        throw ErrorException(13, QStringLiteral("Type mismatch"));
    return qint16(number);
}

FilterCondition FilterCondition::added(const QList<FilterCondition> &conditions)
{
    int highest = 0;
    for (const FilterCondition &condition : conditions) {
        bool ok = false;
        const int seq = condition.SEQ.trimmed().toInt(&ok);
        if (ok)
            highest = std::max(highest, seq);
    }
    FilterCondition condition;
    condition.SEQ = QString::number(highest + 1);
    condition.JOIN_CONDITION = highest + 1 <= 1 ? QString() : QStringLiteral("AND");
    return condition;
}
