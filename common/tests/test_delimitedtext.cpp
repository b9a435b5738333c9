#include "common/DelimitedText.h"

#include <gtest/gtest.h>

namespace {

using DelimitedText::Quoting;

TEST(DelimitedTextTest, ReadsFieldsOfOneLine)
{
    const struct {
        QString line;
        QChar delimiter;
        QStringList expected;
    } cases[] = {
        {"a,b,c", u',', {"a", "b", "c"}},
        {" a , b ", u',', {" a ", " b "}},
        {"\"a\"", u',', {"a"}},
        {"\"12, High St\",x", u',', {"12, High St", "x"}},
        {"\"say \"\"hi\"\"\"", u',', {"say \"hi\""}},
        {"x\"y,z", u',', {"x\"y", "z"}},
        {"\"a\"x,b", u',', {"ax", "b"}},
        {"a,,b,", u',', {"a", "", "b", ""}},
        {"", u',', {}},
        // An open quote protects nothing: "b loses its quote and last character.
        {"a,\"b,c", u',', {"a", "", "c"}},
        {"\"ab,cd", u',', {"a", "cd"}},
        {"\"ab ,c", u',', {"ab", "c"}},
        {"a\tb c\t\"d\te\"", u'\t', {"a", "b c", "d\te"}},
        {"a;\"b;c\";d", u';', {"a", "b;c", "d"}},
        {"a b \"c d\"", u' ', {"a", "b", "c d"}},
        {"a|\"b|\"|c", u'|', {"a", "b|", "c"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DelimitedText::fields(c.line, c.delimiter), c.expected) << c.line.toStdString();
}

TEST(DelimitedTextTest, WriterOutputReadsBackForEveryDelimiter)
{
    const QStringList values = {"plain", "12, High St", "say \"hi\"", "", "   ", "a;b", "tab\there", "p|q", "x\"y"};
    for (const QChar delimiter : {u',', u'\t', u';', u' ', u'|'}) {
        for (const Quoting quoting : {Quoting::AsNeeded, Quoting::NonEmpty}) {
            const QString line = DelimitedText::join(values, delimiter, quoting);
            EXPECT_EQ(DelimitedText::fields(line, delimiter), values) << line.toStdString();
        }
    }
}

TEST(DelimitedTextTest, ExportFormQuotesEveryNonEmptyValue)
{
    EXPECT_EQ(DelimitedText::join({"Ann", "", "Lee", "", "", "", "", ""}, u',', Quoting::NonEmpty),
              QStringLiteral("\"Ann\",,\"Lee\",,,,,"));
    EXPECT_EQ(DelimitedText::join({"12, \"High\" St", "   "}, u',', Quoting::NonEmpty),
              QStringLiteral("\"12, \"\"High\"\" St\",\"   \""));
    EXPECT_EQ(DelimitedText::join({"a", "b c"}, u',', Quoting::AsNeeded), QStringLiteral("a,b c"));
}

} // namespace
