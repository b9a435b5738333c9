#include "common/MobileNumber.h"

#include <gtest/gtest.h>

namespace {

TEST(MobileNumber, CleanAndStorable)
{
    const QString digits20(20, QLatin1Char('7'));
    struct Case {
        QString written;
        std::optional<QString> clean;
        bool storable;
    };
    const Case cases[] = {
        {QStringLiteral("+4912"), QStringLiteral("4912"), true},
        {QStringLiteral(" 123 "), QStringLiteral("123"), true},
        {digits20, digits20, true},
        // Clean for sending, but one character too long for MESSAGE_TO.
        {QStringLiteral("+") + digits20, digits20, false},
        {QString(21, QLatin1Char('7')), std::nullopt, false},
        {QStringLiteral("1.5"), std::nullopt, false},
        {QStringLiteral("+"), std::nullopt, false},
        {QString(), std::nullopt, false},
        {QStringLiteral("12 34"), std::nullopt, false},
        {QStringLiteral("\uFF11\uFF12"), std::nullopt, false}, // full-width digits
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.written.toStdString());
        EXPECT_EQ(MobileNumber::clean(c.written), c.clean);
        EXPECT_EQ(MobileNumber::isStorable(c.written), c.storable);
    }
}

} // namespace
