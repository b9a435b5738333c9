#pragma once

#include <QList>
#include <QString>

// The item list's columns and filler for a node type: captions, widths as
// fractions of the list's width, and the header tag of a column that sorts
// by another one (its 1-based index).
struct ListColumn {
    ListColumn(const QString &caption, double fraction, const QString &tag = QString())
        : caption(caption), fraction(fraction), tag(tag)
    {
    }

    QString caption;
    double fraction = 0;
    QString tag;
};

class ListLayout
{
public:
    enum class Filler {
        None,
        Users,
        Accounts,
        Services,
        Rules,
        MessageProcessor,
        Jobs,
        ContactCategories,
        Events,
        EventsModuleWise,
        EventTasks,
    };

    QList<ListColumn> columns;
    Filler filler = Filler::None;

    // The node types shown in the list (the others are grids or nothing).
    static bool isListType(const QString &nodeType);
    // The layout for the node; no columns and no filler for a type that is
    // not a list type and for a module node without an id.
    static ListLayout forNode(const QString &nodeType, const QString &nodeId);
};
