#pragma once

#include <QString>

#include <optional>

// The one rule for a mobile number: what the connection workers send to, and
// what a window may store in MESSAGE_TO.
class MobileNumber
{
public:
    static constexpr int MaxDigits = 20;
    static constexpr int MaxStoredLength = 20; // MESSAGE_TO

    // The text without blanks at its ends and without any "+": 1 to 20 ASCII
    // digits, else nullopt.
    static std::optional<QString> clean(const QString &text);

    // clean passes and the number as written fits MESSAGE_TO.
    static bool isStorable(const QString &number);
};
