#include "util/Substitution.h"
#include "util/clsUtility.h"

#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QString allowedSet()
{
    QString s;
    for (char16_t c = 0x21; c <= 0x7E; ++c) {
        if (c != u'\'')
            s.append(QChar(c));
    }
    return s;
}

QString sorted(QString s)
{
    std::sort(s.begin(), s.end());
    return s;
}

TEST(SubstitutionTest, AlphabetsArePermutationsOfTheSameSetNotInCodeOrder)
{
    const QString plain = Substitution::plainAlphabet();
    const QString encoded = Substitution::encodedAlphabet();
    EXPECT_EQ(plain.size(), 93);
    EXPECT_EQ(sorted(plain), allowedSet());
    EXPECT_EQ(sorted(encoded), allowedSet());
    EXPECT_NE(plain, allowedSet());
    EXPECT_NE(encoded, allowedSet());
    EXPECT_NE(plain, encoded);
}

TEST(SubstitutionTest, DecodeUndoesEncodeOverTheAlphabet)
{
    const clsUtility util;
    const QString set = allowedSet();
    QRandomGenerator random(20240131);
    for (int round = 0; round < 500; ++round) {
        QString text;
        const int length = random.bounded(0, 64);
        for (int i = 0; i < length; ++i)
            text.append(set.at(random.bounded(int(set.size()))));
        const QString encoded = util.Encode(text);
        ASSERT_EQ(encoded.size(), text.size());
        ASSERT_EQ(util.Decode(encoded), text) << text.toStdString();
    }
    EXPECT_EQ(util.Decode(util.Encode(set)), set);
    EXPECT_NE(util.Encode(set), set);
}

TEST(SubstitutionTest, CharactersOutsideTheAlphabetAreDroppedBothWays)
{
    const clsUtility util;
    const struct {
        QString text;
        QString kept;
    } cases[] = {
        {"scott tiger", "scotttiger"},
        {"o'neil", "oneil"},
        {"a\tb\r\nc", "abc"},
        {QStringLiteral("pa\u00DFw\u20ACrd\u6F22"), "pawrd"},
        {"   ", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(util.Encode(c.text), util.Encode(c.kept)) << c.text.toStdString();
        EXPECT_EQ(util.Decode(c.text), util.Decode(c.kept)) << c.text.toStdString();
        EXPECT_EQ(Substitution::keepsAll(c.text), c.text == c.kept);
    }
}

} // namespace
