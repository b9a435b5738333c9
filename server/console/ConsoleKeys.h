#pragma once

#include <Qt>

// The console window's own keys, seen before any of its controls: Alt+S,
// Alt+A and Alt+H act as the menu buttons, F5 refreshes. Any other modifier
// held with them makes them plain keys again.
class ConsoleKeys
{
public:
    enum class Action { None, Server, Action, Help, Refresh };

    static Action keyAction(int key, Qt::KeyboardModifiers modifiers);
};
