#include "addressbook/ContactRules.h"

#include <gtest/gtest.h>

namespace {

using Field = ContactRules::Field;

ContactRecord valid()
{
    ContactRecord c;
    c.firstName = QStringLiteral("Alice");
    c.mobileNo = QStringLiteral("447700900001");
    return c;
}

TEST(ContactRulesTest, EachFailingCheckNamesItsFieldAndTheFirstWins)
{
    const struct {
        const char *what;
        ContactRecord contact;
        std::optional<Field> field;
    } cases[] = {
        {"valid", valid(), std::nullopt},
        {"valid with every optional field",
         [] {
             ContactRecord c = valid();
             c.countryCode = QStringLiteral("+44");
             c.email = QStringLiteral("alice@example.com");
             return c;
         }(),
         std::nullopt},
        {"blank first name", [] { ContactRecord c = valid(); c.firstName = QStringLiteral("   "); return c; }(), Field::FirstName},
        {"no number", [] { ContactRecord c = valid(); c.mobileNo.clear(); return c; }(), Field::MobileNo},
        {"letters in the number", [] { ContactRecord c = valid(); c.mobileNo = QStringLiteral("44770a"); return c; }(), Field::MobileNo},
        {"21 digits", [] { ContactRecord c = valid(); c.mobileNo = QString(21, u'1'); return c; }(), Field::MobileNo},
        {"country code with a letter", [] { ContactRecord c = valid(); c.countryCode = QStringLiteral("+4a"); return c; }(), Field::CountryCode},
        {"a lone plus", [] { ContactRecord c = valid(); c.countryCode = QStringLiteral("+"); return c; }(), Field::CountryCode},
        {"plus inside", [] { ContactRecord c = valid(); c.countryCode = QStringLiteral("4+4"); return c; }(), Field::CountryCode},
        {"11 characters", [] { ContactRecord c = valid(); c.countryCode = QStringLiteral("+1234567890"); return c; }(), Field::CountryCode},
        {"bad e-mail", [] { ContactRecord c = valid(); c.email = QStringLiteral("a@@b.c"); return c; }(), Field::Email},
        {"all wrong: the first name first",
         [] {
             ContactRecord c;
             c.mobileNo = QStringLiteral("x");
             c.countryCode = QStringLiteral("y");
             c.email = QStringLiteral("z");
             return c;
         }(),
         Field::FirstName},
        {"number and e-mail wrong: the number",
         [] { ContactRecord c = valid(); c.mobileNo = QStringLiteral("x"); c.email = QStringLiteral("z"); return c; }(),
         Field::MobileNo},
    };
    for (const auto &c : cases) {
        const std::optional<ContactRules::Failure> failure = ContactRules::check(c.contact);
        ASSERT_EQ(failure.has_value(), c.field.has_value()) << c.what;
        if (failure) {
            EXPECT_EQ(failure->field, *c.field) << c.what;
        }
    }
    EXPECT_EQ(ContactRules::check(ContactRecord{})->message, ContactRules::FirstNameMissing);
}

TEST(ContactRulesTest, NamesAreNonBlankAndAtMostFiftyCharacters)
{
    EXPECT_EQ(ContactRules::checkName(QStringLiteral("  ")), ContactRules::NameMissing);
    EXPECT_EQ(ContactRules::checkName(QString(51, u'n')), ContactRules::NameTooLong);
    EXPECT_EQ(ContactRules::checkName(QStringLiteral("  ") + QString(50, u'n') + QStringLiteral("  ")), std::nullopt);
}

} // namespace
