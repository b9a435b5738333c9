#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class QComboBox;
class QWidget;
class QLineEdit;
class QListWidget;
class QTreeWidget;

// The list and choice controls of the editor's pages, filled from the live
// rows and read back as ids or entries.
namespace RuleControls {

using Offered = QList<std::pair<QString, QString>>; // id, caption

// Numbers picked from the address book that are not listed yet.
using Picker = std::function<QStringList(const QStringList &listed)>;

// The widget with its control name.
template <class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A ticked box's controls are enabled, an unticked one's are not.
void enable(const QList<QWidget *> &group, bool on);

// A check list of the offered rows, the ticked ids ticked; a ticked id no
// longer offered shows, ticked, as "<id> (deleted)".
void fillCheckList(QTreeWidget &list, const Offered &offered, const QStringList &ticked);
QStringList tickedIds(const QTreeWidget &list);

// The offered connections; a current id not offered shows as
// "<id> (not available)". No current id: nothing chosen.
void fillChoice(QComboBox &box, const Offered &offered, const QString &current);
QString chosenId(const QComboBox &box);

// Entry lists: the text box's trimmed text is added when it is not blank
// and not listed yet.
void setEntries(QListWidget &list, const QStringList &entries);
QStringList entries(const QListWidget &list);
void addEntry(QListWidget &list, QLineEdit &edit);
void appendEntries(QListWidget &list, const QStringList &entries);
void removeSelected(QListWidget &list);

} // namespace RuleControls
