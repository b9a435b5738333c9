#include "server/console/ConsolePlacement.h"

#include <QMargins>

QRect ConsolePlacement::restored(const QRect &available)
{
    QRect r(0, 0, available.width() * 3 / 4, available.height() * 3 / 4);
    r.moveCenter(available.center());
    return r;
}

std::optional<QRect> ConsolePlacement::fillWhenRefused(const QRect &available, const QRect &client, const QRect &frame,
                                                       const QRect &restoredClient)
{
    if (!restoredClient.isValid() || client != restoredClient)
        return std::nullopt;
    const QMargins border(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                          frame.bottom() - client.bottom());
    return available.marginsRemoved(border);
}
