#pragma once

#include "server/config/ValidationResult.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>

class ConsoleRefresh;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// What the editor windows share: their boxes, the focus by control name, the
// checks' warnings, the console refresh after a save and the catch-all of
// every handler.
namespace EditorSupport {

constexpr int Warning = 48;
constexpr int Information = 64;
constexpr int Question = 36;
constexpr int YesNo = 4;
constexpr int Yes = 6;

constexpr int twips(int value) { return value / 15; }

// Puts the focus on the form's control of that object name, if any.
void focus(QWidget &form, const QString &controlName);
// The failed check's warning (when it has one), then its focus.
void showResult(QWidget &form, const ValidationResult &result);
bool ask(const QString &question, int style = Question);

// Controls named after their names in the editors.
QLineEdit *lineEdit(QWidget *parent, const char *name, int maxLength = 0);
QCheckBox *checkBox(QWidget *parent, const char *name, const QString &caption);
QPushButton *button(QWidget *parent, const char *name, const QString &caption);

// Check-box lists keep each item's key ("AC12") in Qt::UserRole.
QTreeWidgetItem *addCheckItem(QTreeWidget &list, const QString &key, const QStringList &texts);
QTreeWidgetItem *findItem(const QTreeWidget &list, const QString &key);
// Checks the items of the keys; the keys without an item.
QStringList checkItems(QTreeWidget &list, const QStringList &keys);
// The ids of the checked items, in list order.
QList<qint32> checkedIds(const QTreeWidget &list);

// OK of an editor whose record did not load completely: the warning, and true.
bool refuseIncompleteLoad(bool loadComplete);

// A box with an up-down control that steps its number.
QSpinBox *upDown(QLineEdit &box, int minimum, int maximum, const QString &objectName = QString());
// Read-only boxes and locked fields show the button face.
void setButtonFace(QWidget &widget, bool buttonFace);

// New record: rebuild the tree, reload the node type's list, select its
// node; existing: reload the current list.
void refreshConsole(ConsoleRefresh &console, bool newRecord);

// Runs the handler body; any failure writes the error block with the text
// (a warning box first when showBox) and gives false.
template <class F>
bool trapped(const QString &errorText, F &&body, bool showBox = false);
void logTrapped(const QString &errorText, bool showBox); // inside a catch block

} // namespace EditorSupport

template <class F>
bool EditorSupport::trapped(const QString &errorText, F &&body, bool showBox)
{
    try {
        body();
        return true;
    } catch (...) {
        logTrapped(errorText, showBox);
        return false;
    }
}
