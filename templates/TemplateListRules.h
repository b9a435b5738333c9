#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Rules of the template list window that need no screen.
namespace templates::TemplateListRules {

constexpr auto RootKey = "F0";

// The tree key of a folder id, and the id of a key: the text after its first
// character; nullopt when that is no number.
QString folderKey(qint32 folderId);
std::optional<qint32> folderIdOf(const QString &key);

// The column whose caption carries the sort indicator, and its order
// (1 ascending, 2 descending).
struct SortState {
    QString key;
    qint16 order = 1;
    bool operator==(const SortState &) const = default;
};

// After every completed fetch.
SortState sortStateAfterFetch();
// A caption click on the column `key` with the order the grid proposes:
// the blank column leaves the state; the sorted column with the order it
// shows reverses; any other takes the proposal.
SortState nextSortState(const QString &key, qint16 proposedOrder, const SortState &state);

// The first of the texts (template rows in grid order) that begins with
// the find text, blanks around it removed, ignoring case; nullopt when none
// does or there are no rows.
std::optional<int> findTemplateRow(const QStringList &texts, const QString &findText);

// The order in which selected template rows are deleted and removed: the
// highest row first, so earlier removals leave the later rows in place.
QList<int> deletionOrder(const QList<int> &selectedRows);

} // namespace templates::TemplateListRules
