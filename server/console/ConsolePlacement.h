#pragma once

#include <QRect>

#include <optional>

// Where the console window goes: maximized at its first show, with a restored
// size to come back to, and the whole available area when the window system
// does not maximize it (a desktop without a window manager).
class ConsolePlacement
{
public:
    // Three quarters of the available area each way, centred in it.
    static QRect restored(const QRect &available);

    // After the first show was asked to be maximized: the client geometry that
    // fills the available area inside the frame when the window system left
    // the window at its restored client geometry; nothing when it moved it.
    static std::optional<QRect> fillWhenRefused(const QRect &available, const QRect &client, const QRect &frame,
                                                const QRect &restoredClient);
};
