#pragma once

#include <QObject>

class QKeyEvent;
class QLineEdit;

// Offers every printable character typed into a numeric box to the Numeric
// rule and drops the ones it refuses; a paste is offered as the rule's paste
// key. Editing, moving and dialog keys (Enter, Esc, Ctrl shortcuts) pass.
class NumericBoxFilter : public QObject
{
public:
    static void install(QLineEdit &box, bool blockDecimals);

    // Whether the box drops this key press.
    static bool refuses(const QKeyEvent &key, bool blockDecimals);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    NumericBoxFilter(QObject *parent, bool blockDecimals) : QObject(parent), m_blockDecimals(blockDecimals) {}
    bool m_blockDecimals;
};
