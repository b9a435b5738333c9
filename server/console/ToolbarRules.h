#pragma once

#include <QMap>
#include <QString>
#include <QtGlobal>

// Which record buttons of the console's tool bar show and which are enabled
// for a selection (node type and id). Start and Stop follow the record's
// running state or the message processor's Status.
class ToolbarRules
{
public:
    struct Button {
        bool shown = false;
        bool enabled = true;
        bool operator==(const Button &) const = default;
    };
    // By button key ("refresh", "sep1", "add", "edit", "delete", "sep2",
    // "start", "stop"); a button missing from the map keeps its state.
    using Buttons = QMap<QString, Button>;

    // Whether decide() reads `running` (a connection or job record while the
    // tree has a selected node) or `mpStatus` (the message processor).
    static bool needsRunning(const QString &type, const QString &id, bool treeHasSelection);
    static bool needsStatus(const QString &type);

    static Buttons decide(const QString &type, const QString &id, bool treeHasSelection, bool running,
                          qint16 mpStatus);
};
