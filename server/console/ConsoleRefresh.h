#pragma once

#include <QString>

// What the editors and windows opened from the console may ask of it after a
// save: rebuild the tree, reload a list, repeat a node click, or select a node
// by its key. Implemented by frmConsole.
class ConsoleRefresh
{
public:
    virtual ~ConsoleRefresh() = default;

    virtual void Load_Treeview() = 0;
    virtual void Load_ListView(const QString &nodeType, const QString &nodeId) = 0;
    virtual void ProcessNodeClick(const QString &nodeKey) = 0;
    // Selects the tree node without the click's work; an unknown key throws
    // ErrorException.
    virtual void selectNode(const QString &nodeKey) = 0;
};
