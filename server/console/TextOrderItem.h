#pragma once

#include <QTreeWidgetItem>

// A list item ordered by the text its list's sort column shows, so numbers
// sort as text ("10" before "9") and case is not regarded.
class TextOrderItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    bool operator<(const QTreeWidgetItem &other) const override;
};
