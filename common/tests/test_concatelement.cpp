#include "common/ConcatElement.h"

#include <QByteArray>

#include <gtest/gtest.h>

TEST(ConcatElement, FoundWhereverItStands)
{
    using O = ConcatElement::Outcome;
    struct Case {
        const char *name;
        const char *elements; // hex, without the header's length octet
        O outcome;
        int32_t ref;
        int32_t total;
        int32_t seq;
        int shortLength;
    };
    const Case cases[] = {
        {"8-bit reference first", "00032A0302", O::Found, 42, 3, 2, -1},
        {"16-bit reference first", "0804ABCD0201", O::Found, 0xABCD, 2, 1, -1},
        {"16-bit after a port element", "05040B8423F0" "0804012C0302", O::Found, 300, 3, 2, -1},
        {"8-bit after an unknown element", "7F00" "0003FF0909", O::Found, 255, 9, 9, -1},
        {"the first of two wins", "0003010201" "0804000205 03", O::Found, 1, 2, 1, -1},
        {"longer element, values from its front", "0005070201EEEE", O::Found, 7, 2, 1, -1},
        {"no concatenation element", "05040B8423F0", O::Absent, 0, 1, 1, -1},
        {"empty header", "", O::Absent, 0, 1, 1, -1},
        {"short element skipped", "0002012A", O::Absent, 0, 1, 1, 2},
        {"short element, a later one read", "080300010200032A0201", O::Found, 42, 2, 1, 3},
        {"element runs past the header", "00032A03", O::CutShort, 0, 1, 1, -1},
        {"length octet missing", "00032A030208", O::CutShort, 42, 3, 2, -1},
        {"later element runs past", "00032A0302" "0504 0B84", O::CutShort, 42, 3, 2, -1},
    };
    for (const Case &c : cases) {
        const QByteArray octets = QByteArray::fromHex(QByteArray(c.elements).replace(' ', ""));
        const ConcatElement e = ConcatElement::read(octets);
        EXPECT_EQ(e.outcome, c.outcome) << c.name;
        if (c.outcome == O::CutShort)
            continue; // the values are not to be used
        EXPECT_EQ(e.refNum, c.ref) << c.name;
        EXPECT_EQ(e.totalSegments, c.total) << c.name;
        EXPECT_EQ(e.segmentSeqnum, c.seq) << c.name;
        EXPECT_EQ(e.shortElementLength, c.shortLength) << c.name;
    }
}
