#pragma once

#include "server/console/ConsoleRefresh.h"

#include <QString>

#include <optional>

// The console window as its record commands and context menu see it: the
// tree's and the list's current selection, removal of a deleted record's
// entries and the record tool bar's start and stop buttons. Implemented by
// frmConsole; tests may stand in for it.
class ConsoleSurface : public ConsoleRefresh
{
public:
    // The selected tree node's key and text; nullopt when none is selected.
    virtual std::optional<QString> treeSelectedKey() const = 0;
    virtual QString treeSelectedText() const = 0;
    // The selected list item's key and text (first column); nullopt when none.
    virtual std::optional<QString> listSelectedKey() const = 0;
    virtual QString listSelectedText() const = 0;

    // Removes the list entry or tree node with that key; false when absent.
    virtual bool removeListItem(const QString &key) = 0;
    virtual bool removeTreeNode(const QString &key) = 0;

    // Enables a record tool bar button by its key ("start", "stop", ...).
    virtual void setToolbarButtonEnabled(const QString &buttonKey, bool enabled) = 0;

    virtual void RefreshConsole() = 0;
};
