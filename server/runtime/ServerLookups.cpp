#include "server/runtime/ServerLookups.h"

#include "server/runtime/RuntimeState.h"
#include "util/clsUtility.h"

void ServerLookups::SplitNodeKey(const QString &nodeKey)
{
    RuntimeState &s = RuntimeState::instance();
    s.CurrentNodeType = nodeKey.left(2);
    s.CurrentNodeID = nodeKey.size() <= 2 ? QString() : nodeKey.mid(2);
}

bool ServerLookups::NumericKeyFilter(qint16 keyCode, bool BlockDecimals)
{
    return clsUtility().Numeric(keyCode, BlockDecimals);
}
