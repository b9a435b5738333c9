#include "common/NumberingNames.h"
#include "common/Nvl.h"

#include <QDateTime>
#include <QMetaType>
#include <gtest/gtest.h>

TEST(NumberingNames, NamesAndNumbersBothWays)
{
    struct Case {
        const char *name;
        qint16 number;
    };
    const Case tons[] = {{"tonUNKNOWN", 0}, {"tonInternational", 1}, {"tonNational", 2},
                         {"tonNetwork_Specific", 3}, {"tonSubscriber_Number", 4},
                         {"tonAlphaNumeric", 5}, {"tonAbbreviated", 6}};
    for (const Case &c : tons) {
        EXPECT_EQ(TonFromName(QString::fromLatin1(c.name)), c.number) << c.name;
        EXPECT_EQ(TonName(QString::number(c.number)), QString::fromLatin1(c.name));
    }
    const Case npis[] = {{"npiUNKNOWN", 0}, {"npiISDN", 1}, {"npiData", 3}, {"npiTelex", 4},
                         {"npiLandMobile", 6}, {"npiNational", 8}, {"npiPrivate", 9},
                         {"npiERMES", 16}, {"npiInternet", 20}, {"npiWAPClientId", 24}};
    for (const Case &c : npis) {
        EXPECT_EQ(NpiFromName(QString::fromLatin1(c.name)), c.number) << c.name;
        EXPECT_EQ(NpiName(QString::number(c.number)), QString::fromLatin1(c.name));
    }
}

TEST(NumberingNames, UnknownNamesAndNumberTexts)
{
    // Names compare exactly; numbers by their plain decimal text.
    const char *unknownNames[] = {"tonnational", "TONNATIONAL", " tonNational", "", "npiUnknown", "npiisdn"};
    for (const char *n : unknownNames) {
        EXPECT_EQ(TonFromName(QString::fromLatin1(n)), 0) << n;
        EXPECT_EQ(NpiFromName(QString::fromLatin1(n)), 0) << n;
    }
    const char *unknownTons[] = {"7", "02", " 2", "2 ", "-1", "", "x"};
    for (const char *t : unknownTons)
        EXPECT_EQ(TonName(QString::fromLatin1(t)), QString()) << t;
    const char *unknownNpis[] = {"2", "10", "14", "18", "016", "5", ""};
    for (const char *t : unknownNpis)
        EXPECT_EQ(NpiName(QString::fromLatin1(t)), QString()) << t;
}

TEST(Nvl, NullGivesTheDefaultValuesStayAsTheyAre)
{
    EXPECT_EQ(Nvl(QVariant(), QString()), QVariant(QString()));
    EXPECT_EQ(Nvl(QVariant(QMetaType::fromType<int>()), QStringLiteral("x")).toString(), QStringLiteral("x"));
    EXPECT_EQ(Nvl(QVariant(QMetaType::fromType<QString>()), QStringLiteral("d")).toString(), QStringLiteral("d"));

    // Values keep their type: 0 stays the number 0, the empty text stays itself.
    const QVariant zero = Nvl(QVariant(0), QStringLiteral("d"));
    EXPECT_EQ(zero.metaType(), QMetaType::fromType<int>());
    EXPECT_EQ(zero.toInt(), 0);
    EXPECT_EQ(Nvl(QVariant(QString()), QStringLiteral("d")).toString(), QString());
    const QDateTime when(QDate(2024, 1, 31), QTime(17, 42));
    EXPECT_EQ(Nvl(QVariant(when), QStringLiteral("d")).toDateTime(), when);
}
