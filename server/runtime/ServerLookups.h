#pragma once

#include <QString>
#include <QtGlobal>

// Node keys of the console and the numeric key filter of its text boxes.
class ServerLookups
{
public:
    // CurrentNodeType: the first two characters; CurrentNodeID: the rest
    // from the third on, "" for a key of two characters or fewer.
    static void SplitNodeKey(const QString &nodeKey);
    // True keeps the key: the utility's Numeric rule.
    static bool NumericKeyFilter(qint16 keyCode, bool BlockDecimals);
};
