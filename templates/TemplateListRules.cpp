#include "templates/TemplateListRules.h"

#include "util/TextReaders.h"

#include <algorithm>

namespace templates::TemplateListRules {

QString folderKey(qint32 folderId)
{
    return u'F' + QString::number(folderId);
}

std::optional<qint32> folderIdOf(const QString &key)
{
    bool ok = false;
    const qint32 id = key.mid(1).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

SortState sortStateAfterFetch()
{
    return {QStringLiteral("NAME"), 1};
}

SortState nextSortState(const QString &key, qint16 proposedOrder, const SortState &state)
{
    if (key == QLatin1String("DUMMY"))
        return state;
    qint16 order = proposedOrder;
    if (key == state.key && order == state.order)
        order = order == 1 ? 2 : 1;
    return {key, order};
}

std::optional<int> findTemplateRow(const QStringList &texts, const QString &findText)
{
    const QString wanted = TextReaders::trimBlanks(findText);
    for (int i = 0; i < texts.size(); ++i) {
        if (texts.at(i).startsWith(wanted, Qt::CaseInsensitive))
            return i;
    }
    return std::nullopt;
}

QList<int> deletionOrder(const QList<int> &selectedRows)
{
    QList<int> rows = selectedRows;
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

} // namespace templates::TemplateListRules
