#include "server/console/ConsoleKeys.h"

ConsoleKeys::Action ConsoleKeys::keyAction(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag says where a key is, not what is held.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier);
    if (held == Qt::AltModifier) {
        switch (key) {
        case Qt::Key_S:
            return Action::Server;
        case Qt::Key_A:
            return Action::Action;
        case Qt::Key_H:
            return Action::Help;
        default:
            return Action::None;
        }
    }
    if (held == Qt::NoModifier && key == Qt::Key_F5)
        return Action::Refresh;
    return Action::None;
}
