#include "rules/RecipientNumbers.h"
#include "rules/RuleEditorModel.h"

#include <gtest/gtest.h>

namespace {

// What the picker hands over for a contact, an ERP contact, a group of two
// (expanded: one member chosen already) and a contact numbered "12 34".
const QStringList picked = {
    "SC|1|Anna Archer|447700900001",
    "RC|CUST000101|Asha Verma|919800000101",
    "SG|7|Pair|",
    "SC|2|Bob Brown| 447700900002 ",
    "SC|1|Anna Archer|447700900001",
    "SC|3|Odd Number|12 34",
    "not an entry",
};

TEST(RecipientNumbers, ValidNumbersOnceInOrderAndTheOthersNamed)
{
    const struct {
        const char *list;
        std::function<bool(const QString &)> rule;
        QStringList listed;
        QStringList numbers;
        QStringList leftOut;
    } cases[] = {
        {"alert numbers", &RuleEditorModel::isAlertNumber, {},
         {"447700900001", "919800000101", "447700900002"}, {"Odd Number"}},
        {"alert numbers, one listed", &RuleEditorModel::isAlertNumber, {" 919800000101"},
         {"447700900001", "447700900002"}, {"Odd Number"}},
        // A sender entry is text, so "12 34" is one.
        {"senders", &RuleEditorModel::isSenderEntry, {},
         {"447700900001", "919800000101", "447700900002", "12 34"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list);
        const RecipientNumbers found = RecipientNumbers::collect(picked, c.rule, c.listed);
        EXPECT_EQ(found.numbers, c.numbers);
        EXPECT_EQ(found.leftOut, c.leftOut);
    }
}

} // namespace
