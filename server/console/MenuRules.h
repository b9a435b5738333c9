#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Which items of the console's context menu show, which are enabled, and the
// caption of its New item, for the current selection. The visibility of New,
// Edit and Delete and New's caption carry over from the previous popup
// (`previous`); every other item is decided afresh.
class MenuRules
{
public:
    struct Carried {
        bool newVisible = true;
        bool editVisible = true;
        bool deleteVisible = true;
        QString newCaption = QStringLiteral("&New");
        bool operator==(const Carried &) const = default;
    };

    // The menu's items, top to bottom.
    static const QStringList &itemNames();
    // Whether the rules need to know if the record is running (AC, JB records).
    static bool asksRunning(const QString &nodeType, bool idEmpty);

    MenuRules(const QString &nodeType, bool idEmpty, const QString &tag, bool running, const Carried &previous);

    QMap<QString, bool> visible;  // every item by name
    QMap<QString, bool> enabled;  // only the items whose state is set here
    QString newCaption;

    Carried carried() const;
    // The names of the visible items, in menu order.
    QStringList shown() const;
};
