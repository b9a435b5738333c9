#pragma once

#include <QObject>

class QLineEdit;

// Offers every key typed into a numeric box to the Numeric rule and drops
// the keys it refuses. Keys without text (arrows, Delete) pass.
class NumericBoxFilter : public QObject
{
public:
    static void install(QLineEdit &box, bool blockDecimals);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    NumericBoxFilter(QObject *parent, bool blockDecimals) : QObject(parent), m_blockDecimals(blockDecimals) {}
    bool m_blockDecimals;
};
