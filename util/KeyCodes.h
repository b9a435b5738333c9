#pragma once

#include <QKeyEvent>
#include <QKeySequence>

// The classic character code of a key press, as the numeric input checks
// (clsUtility::Numeric, IsNumericInputKey) take it: 3 copy, 8 Backspace,
// 9 Tab, 22 paste, 24 cut, else the character typed; -1 for keys that type
// nothing (arrows, function keys, Delete), which the checks let pass.
// Header-only: its users are windows, which have QtGui already.
inline int classicKeyCode(const QKeyEvent &key)
{
    if (key.matches(QKeySequence::Paste))
        return 22;
    if (key.matches(QKeySequence::Copy))
        return 3;
    if (key.matches(QKeySequence::Cut))
        return 24;
    if (key.key() == Qt::Key_Backspace)
        return 8;
    if (key.key() == Qt::Key_Tab)
        return 9;
    const QString text = key.text();
    if (text.isEmpty() || (key.modifiers() & Qt::ControlModifier))
        return -1;
    return text.at(0).unicode();
}
