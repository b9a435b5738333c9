#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The numbers a list takes from the address book picker's choice: each
// contact's (shared or ERP) number, trimmed, when it passes the list's rule
// and is not listed yet; the names of those whose number does not pass.
struct RecipientNumbers {
    QStringList numbers;
    QStringList leftOut;

    static RecipientNumbers collect(const QStringList &selected, const std::function<bool(const QString &)> &accepts,
                                    const QStringList &listed);
};
