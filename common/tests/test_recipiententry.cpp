#include "common/RecipientEntry.h"

#include <gtest/gtest.h>

namespace {

using Kind = RecipientEntry::Kind;

TEST(RecipientEntryTest, EachKindBothWays)
{
    const struct {
        RecipientEntry entry;
        QString text;
    } cases[] = {
        {{Kind::SharedContact, "12", "John Smith", "9876543210"}, "SC|12|John Smith|9876543210"},
        {{Kind::SharedGroup, "7", "Team", ""}, "SG|7|Team|"},
        {{Kind::ErpContact, "CUST0001", "Acme Ltd", "447700900123"}, "RC|CUST0001|Acme Ltd|447700900123"},
        {{Kind::SharedContact, "3", "A|B", "1"}, "SC|3|A|B|1"},
        {{Kind::SharedContact, "4", "", ""}, "SC|4||"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.entry.toText(), c.text);
        EXPECT_EQ(RecipientEntry::fromText(c.text), c.entry) << c.text.toStdString();
    }
}

TEST(RecipientEntryTest, FieldsAreTrimmedAndAGroupCarriesNoNumber)
{
    EXPECT_EQ((RecipientEntry{Kind::SharedContact, " 12 ", "  John  ", " 98 "}).toText(), "SC|12|John|98");
    EXPECT_EQ((RecipientEntry{Kind::SharedGroup, "7", "Team", "123"}).toText(), "SG|7|Team|");
    EXPECT_EQ(RecipientEntry::fromText(" RC | C1 |  Name | 12 "), (RecipientEntry{Kind::ErpContact, "C1", "Name", "12"}));
    // A name with "|" keeps it; the number is what follows the last one.
    EXPECT_EQ(RecipientEntry::fromText("SC|5|a | b | c|77"), (RecipientEntry{Kind::SharedContact, "5", "a | b | c", "77"}));
}

TEST(RecipientEntryTest, UnknownKindsAndShortTextsAreInvalid)
{
    for (const QString text : {"XX|1|a|b", "SC|1", "SC|1|a", "", "sc|1|a|b", "|||"}) {
        EXPECT_FALSE(RecipientEntry::fromText(text).isValid()) << text.toStdString();
    }
    EXPECT_EQ(RecipientEntry().toText(), QString());
}

TEST(RecipientEntryTest, ContactNameSkipsEmptyParts)
{
    EXPECT_EQ(RecipientEntry::contactName("John", "", "Smith"), "John Smith");
    EXPECT_EQ(RecipientEntry::contactName(" John ", " Q ", " Smith "), "John Q Smith");
    EXPECT_EQ(RecipientEntry::contactName("", "", "Smith"), "Smith");
    EXPECT_EQ(RecipientEntry::contactName(QString(), "  ", QString()), "");
}

} // namespace
