#include "server/compose/ComposerLimits.h"
#include "server/compose/ComposerRecipient.h"
#include "server/compose/RecipientSql.h"
#include "server/compose/SendPlan.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
const QString zhe = QString::fromUtf8("\xD0\x96");

QList<int> lengths(const QStringList &pieces)
{
    QList<int> out;
    for (const QString &p : pieces)
        out << int(p.size());
    return out;
}

} // namespace

TEST(ComposerLimitsTest, LimitTableAndConnectionLength)
{
    struct Row { bool flash, longMessage, unicode; int expected; };
    for (const Row &r : {Row{true, true, true, 70}, Row{true, false, false, 70}, Row{false, true, true, 196},
                         Row{false, true, false, 450}, Row{false, false, true, 70}, Row{false, false, false, 140}})
        EXPECT_EQ(ComposerLimits::limit(r.flash, r.longMessage, r.unicode, 140), r.expected)
            << r.flash << r.longMessage << r.unicode;

    EXPECT_EQ(ComposerLimits::connectionLength(QString()), 160);
    EXPECT_EQ(ComposerLimits::connectionLength(QStringLiteral("140")), 140);
    EXPECT_EQ(ComposerLimits::connectionLength(QStringLiteral("abc")), 160);
    EXPECT_EQ(ComposerLimits::connectionLength(QStringLiteral("1.5")), 160);
    // No length would leave nothing to type and no piece to cut.
    EXPECT_EQ(ComposerLimits::connectionLength(QStringLiteral("0")), 160);
}

TEST(ComposerLimitsTest, UnicodeIsNeededByAnyCharacterOutsideTheCodePage)
{
    struct Row { QString text; bool expected; };
    for (const Row &r : {Row{QStringLiteral("abc"), false}, Row{QString::fromUtf8("\xC3\xA9"), false},
                         Row{QString::fromUtf8("\xE2\x82\xAC"), true}, Row{zhe, true},
                         Row{QString(QChar(0x80)), true}, Row{QString(QChar(0x81)), false}, Row{emoji, true},
                         Row{QString::fromUtf8(" \xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"), true},
                         Row{QString::fromUtf8("Hi \xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"), true}, Row{QString(), false}})
        EXPECT_EQ(ComposerLimits::needsUnicode(r.text), r.expected) << r.text.toStdString();
}

TEST(ComposerLimitsTest, HeadsEndBetweenCharacters)
{
    const QString text = QStringLiteral("ab") + emoji + QStringLiteral("c");
    EXPECT_EQ(ComposerLimits::fitHead(text, 3), QStringLiteral("ab"));
    EXPECT_EQ(ComposerLimits::fitHead(text, 4), QStringLiteral("ab") + emoji);
    EXPECT_EQ(ComposerLimits::fitHead(text, 99), text);
    EXPECT_EQ(ComposerLimits::units(text), 5);
}

TEST(SendPlanTest, PiecesOfTheTableCases)
{
    struct Row { QString text; int pieceLength; QList<int> expected; };
    const QString zhe69 = zhe.repeated(69);
    for (const Row &r : {Row{QString(350, u'a'), 160, {160, 160, 30}}, Row{QString(500, u'a'), 450, {450, 50}},
                         Row{zhe.repeated(150), 70, {70, 70, 10}}, Row{QString(160, u'a'), 160, {160}},
                         Row{QString(), 160, {1}}, Row{zhe69 + emoji, 70, {69, 2}},
                         Row{QString(69, u'a') + emoji + QStringLiteral("b"), 70, {69, 3}}})
        EXPECT_EQ(lengths(SendPlan::splitPieces(r.text, r.pieceLength)), r.expected) << r.text.size();

    EXPECT_EQ(SendPlan::splitPieces(QString(), 160), QStringList{QStringLiteral(" ")});
    const QStringList cut = SendPlan::splitPieces(zhe69 + emoji, 70);
    EXPECT_EQ(cut.join(QString()), zhe69 + emoji);
    EXPECT_EQ(cut.last(), emoji);
    // Even a length shorter than one character makes progress.
    EXPECT_EQ(SendPlan::splitPieces(emoji + emoji, 1), (QStringList{emoji, emoji}));
}

TEST(SendPlanTest, PieceLengthRule)
{
    struct Row { bool unicode; int units; bool longBox; bool longChosen; bool asks; int expected; };
    for (const Row &r : {Row{false, 350, false, false, true, 160}, Row{false, 350, false, true, true, 450},
                         Row{false, 350, true, false, false, 450}, Row{true, 150, false, false, true, 70},
                         Row{true, 150, true, false, false, 196}, Row{false, 160, false, true, false, 160},
                         Row{true, 70, false, true, false, 70}}) {
        EXPECT_EQ(SendPlan::needsChoice(r.unicode, 160, r.units, r.longBox), r.asks) << r.units;
        EXPECT_EQ(SendPlan::pieceLength(r.unicode, 160, r.units, r.longBox, r.longChosen), r.expected) << r.units;
    }
}

TEST(SendPlanTest, ChecksInTheirOrder)
{
    using SendPlan::Check;
    const SendPlan::CheckState good{true, QStringLiteral("SENDER"), QStringLiteral("1"), 1, QStringLiteral("hi")};
    EXPECT_EQ(SendPlan::firstFailingCheck(good), Check::None);

    struct Row { QString sender; Check expected; };
    for (const Row &r : {Row{QString(11, u'A'), Check::None}, Row{QString(12, u'A'), Check::SenderAlphaTooLong},
                         Row{QString(21, u'1'), Check::None}, Row{QString(22, u'1'), Check::SenderNumericTooLong},
                         Row{QString(), Check::None}, Row{QStringLiteral("   "), Check::None},
                         // the untrimmed length counts
                         Row{QStringLiteral(" ") + QString(11, u'A'), Check::SenderAlphaTooLong}}) {
        SendPlan::CheckState s = good;
        s.senderAddress = r.sender;
        EXPECT_EQ(SendPlan::firstFailingCheck(s), r.expected) << r.sender.toStdString();
    }

    SendPlan::CheckState all{false, QString(12, u'A'), QStringLiteral("0"), 0, QStringLiteral("  ")};
    EXPECT_EQ(SendPlan::firstFailingCheck(all), Check::NoAccount);
    all.accountChosen = true;
    EXPECT_EQ(SendPlan::firstFailingCheck(all), Check::SenderAlphaTooLong);
    all.senderAddress.clear();
    EXPECT_EQ(SendPlan::firstFailingCheck(all), Check::NotRunning);
    // A question answered with go-on continues with the next check.
    EXPECT_EQ(SendPlan::firstFailingCheck(all, Check::NotRunning), Check::NoRecipient);
    all.recipientCount = 2;
    EXPECT_EQ(SendPlan::firstFailingCheck(all, Check::NotRunning), Check::EmptyBody);
    EXPECT_EQ(SendPlan::firstFailingCheck(all, Check::EmptyBody), Check::None);
    for (const QString &state : {QStringLiteral("2"), QString()}) {
        all.accountState = state;
        EXPECT_EQ(SendPlan::firstFailingCheck(all), Check::NotRunning) << state.toStdString();
    }
}

TEST(SendPlanTest, InsertTexts)
{
    EXPECT_EQ(SendPlan::insertSql(QStringLiteral("MYSQL"), false),
              QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (USER_ID,ACCOUNT_ID,MESSAGE_TO,MESSAGE_TEXT,CREATE_DATE,"
                             "CREATE_TIME,MESSAGE_STATUS,UNICODE,ADDR_TON,ADDR_NPI,PRIORITY,ACKREQD,FLASH,AGENT_ID,"
                             "CUSTOM_ID,SENDER_ADDRESS) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    EXPECT_EQ(SendPlan::insertSql(QStringLiteral("SQL"), true),
              QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (USER_ID,ACCOUNT_ID,MESSAGE_TO,MESSAGE_TEXT,CREATE_DATE,"
                             "CREATE_TIME,MESSAGE_STATUS,UNICODE,ADDR_TON,ADDR_NPI,PRIORITY,ACKREQD,FLASH,"
                             "SCHEDULED_DATE,SCHEDULED_TIME,AGENT_ID,CUSTOM_ID,SENDER_ADDRESS) "
                             "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    EXPECT_TRUE(SendPlan::insertSql(QStringLiteral("ORACLE"), false)
                    .endsWith(QStringLiteral("VALUES (?,?,?,?,TO_DATE(?, 'YYYYMMDD'),?,?,?,?,?,?,?,?,?,?,?)")));
    EXPECT_TRUE(SendPlan::insertSql(QStringLiteral("ORACLE"), true)
                    .endsWith(QStringLiteral("VALUES (?,?,?,?,TO_DATE(?, 'YYYYMMDD'),?,?,?,?,?,?,?,?,"
                                             "TO_DATE(?, 'YYYYMMDD'),?,?,?,?)")));
}

TEST(SendPlanTest, RowParametersInOrderAndTypes)
{
    SendPlan::RowValues v;
    v.userId = 7;
    v.accountId = 3;
    v.unicode = 1;
    v.ton = 1;
    v.npi = 16;
    v.senderAddress = QStringLiteral("SENDER");
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
    const QVariantList immediate = SendPlan::rowParams(v, QStringLiteral("4912"), QString(), now);
    const QVariantList expected{7, 3, QStringLiteral("4912"), QStringLiteral(" "), QStringLiteral("20260304"),
                                QStringLiteral("05:06:07"), 0, 1, 1, 16, 0, 0, 0, 9999, QStringLiteral("0"),
                                QStringLiteral("SENDER")};
    EXPECT_EQ(immediate, expected);
    for (int i : {0, 1, 6, 7, 8, 9, 10, 11, 12, 13})
        EXPECT_EQ(immediate.at(i).metaType(), QMetaType::fromType<int>()) << i;
    for (int i : {2, 3, 4, 5, 14, 15})
        EXPECT_EQ(immediate.at(i).metaType(), QMetaType::fromType<QString>()) << i;

    v.scheduleDate = QDate(2027, 1, 2);
    v.scheduleTime = QStringLiteral("23:00:00");
    const QVariantList scheduled = SendPlan::rowParams(v, QStringLiteral("4912"), QStringLiteral("x"), now);
    ASSERT_EQ(scheduled.size(), 18);
    EXPECT_EQ(scheduled.at(13), QStringLiteral("20270102"));
    EXPECT_EQ(scheduled.at(14), QStringLiteral("23:00:00"));
    EXPECT_EQ(scheduled.at(15), 9999);
    EXPECT_EQ(scheduled.at(17), QStringLiteral("SENDER"));
}

TEST(SendPlanTest, ProgressTotals)
{
    // a group of three and a number: 2 entries, then 4
    EXPECT_EQ(SendPlan::totalAfterGroup(2, 3), 4);
    // an empty group lowers the total by one
    EXPECT_EQ(SendPlan::totalAfterGroup(2, 0), 1);
    // two shared and one ERP member
    EXPECT_EQ(SendPlan::totalAfterGroup(1, 2 + 1), 3);
}

TEST(RecipientSqlTest, StatementsBindEveryId)
{
    struct Row { QString key; RecipientSql::Kind kind; int values; };
    for (const Row &r : {Row{QStringLiteral("SHARED"), RecipientSql::Kind::Shared, 0},
                         Row{QStringLiteral(" SHARED "), RecipientSql::Kind::Shared, 0},
                         Row{QStringLiteral("SFLD12"), RecipientSql::Kind::SharedFolder, 2},
                         Row{QStringLiteral("RFLD12"), RecipientSql::Kind::MappedFolder, 1},
                         Row{QStringLiteral("SHGR12"), RecipientSql::Kind::Group, 2},
                         Row{QStringLiteral("XXXX12"), RecipientSql::Kind::None, 0}}) {
        for (const QString &word : {QStringLiteral("SQL"), QStringLiteral("ORACLE"), QStringLiteral("MYSQL")}) {
            const RecipientSql sql(r.key, word);
            EXPECT_EQ(sql.kind(), r.kind);
            EXPECT_EQ(sql.listing().count(u'?'), r.values) << r.key.toStdString() << word.toStdString();
            EXPECT_EQ(sql.values().size(), r.values);
            EXPECT_FALSE(sql.listing().contains(QStringLiteral("12")));
        }
    }
    EXPECT_EQ(RecipientSql(QStringLiteral("SFLD12"), QStringLiteral("SQL")).values(), (QVariantList{12, 12}));
    EXPECT_TRUE(RecipientSql(QStringLiteral("SFLD12"), QStringLiteral("FOXPRO")).listing().isEmpty());
}

TEST(RecipientSqlTest, SqlServerAndOracleTexts)
{
    EXPECT_EQ(RecipientSql(QStringLiteral("SHARED"), QStringLiteral("SQL")).listing(),
              QStringLiteral("SELECT ID, NAME AS FNAME, '' AS MOBILENO, 'SGR' AS TYPE, '' AS COUNTRYCODE ,  2 AS "
                             "CONTACTTYPE , '' AS MOBILE_DISPLAY FROM SMS_ABGROUPS WHERE  FOLDER_ID = 0 UNION  "
                             "SELECT ID, FNAME, MOBILENO, 'SCN' AS TYPE, COUNTRYCODE ,  0 AS CONTACTTYPE , "
                             "(LTRIM(ISNULL(COUNTRYCODE,'') + ' ') + MOBILENO) AS MOBILE_DISPLAY  FROM "
                             "SMS_ABCONTACTS  WHERE FOLDER_ID = 0 ORDER BY FNAME"));
    EXPECT_EQ(RecipientSql(QStringLiteral("SFLD4"), QStringLiteral("ORACLE")).listing(),
              QStringLiteral("SELECT ID, NAME AS FNAME, '' AS MOBILENO, 'SGR' AS TYPE, '' AS COUNTRYCODE ,  2 AS "
                             "CONTACTTYPE , '' AS MOBILE_DISPLAY FROM SMS_ABGROUPS WHERE  FOLDER_ID = ? UNION  "
                             "SELECT ID, FNAME, MOBILENO, 'SCN' AS TYPE, COUNTRYCODE ,  0 AS CONTACTTYPE , "
                             "(LTRIM(COUNTRYCODE || ' ') || MOBILENO) AS MOBILE_DISPLAY  FROM SMS_ABCONTACTS  "
                             "WHERE FOLDER_ID = ? ORDER BY FNAME"));
    EXPECT_EQ(RecipientSql(QStringLiteral("SHGR4"), QStringLiteral("ORACLE")).listing(),
              QStringLiteral("SELECT TO_CHAR(A.ID) AS ID, A.FNAME, A.MOBILENO, 'SCN' AS TYPE, COUNTRYCODE ,  1 AS "
                             "CONTACTTYPE , (LTRIM(COUNTRYCODE || ' ') || A.MOBILENO) AS MOBILE_DISPLAY  FROM "
                             "SMS_ABCONTACTS A,  SMS_ABGROUPS B, SMS_ABGROUPMAPS C WHERE B.ID = ?  AND B.ID = "
                             "C.GROUP_ID  AND TO_CHAR(A.ID) = C.CONTACT_ID AND C.CONTACT_TYPE = 'S' UNION SELECT "
                             "CODE, C.NAME, MOBILENO, 'RCN' AS TYPE, '' AS COUNTRYCODE, 1 AS CONTACTTYPE, MOBILENO "
                             "AS MOBILE_DISPLAY FROM V_KVS$REMOTE_CONTACTS C, SMS_ABGROUPMAPS M, SMS_ABFOLDERS F "
                             "WHERE C.CODE = M.CONTACT_ID AND M.GROUP_ID = ? AND M.CONTACT_TYPE = 'R' AND "
                             "F.REMOTE_CONTACTS_CATEGORY = C.CATEGORY  ORDER BY FNAME"));
    EXPECT_TRUE(RecipientSql(QStringLiteral("SHGR4"), QStringLiteral("SQL"))
                    .listing()
                    .contains(QStringLiteral("AND CAST(A.ID AS VARCHAR(20)) = C.CONTACT_ID AND C.CONTACT_TYPE = 'S'")));
    EXPECT_EQ(RecipientSql(QStringLiteral("RFLD4"), QStringLiteral("ORACLE")).listing(),
              RecipientSql(QStringLiteral("RFLD4"), QStringLiteral("SQL")).listing());
    EXPECT_EQ(RecipientSql::sharedMembers(QStringLiteral("SQL")),
              QStringLiteral("SELECT MOBILENO,FNAME,COUNTRYCODE FROM SMS_ABCONTACTS WHERE CAST(ID AS VARCHAR(20)) IN "
                             "(SELECT CONTACT_ID FROM SMS_ABGROUPMAPS WHERE GROUP_ID = ? AND CONTACT_TYPE = 'S')"));
    EXPECT_TRUE(RecipientSql::sharedMembers(QStringLiteral("ORACLE")).contains(QStringLiteral("WHERE TO_CHAR(ID) IN")));
}

TEST(ComposerRecipientTest, Builders)
{
    const auto group = ComposerRecipient::fromGridRow(QStringLiteral("Team"), QStringLiteral("SGR "), QStringLiteral("5"),
                                                      QString(), QString(), QString(), true);
    EXPECT_EQ(group.mobileNo, QStringLiteral("SGR5"));
    EXPECT_EQ(group.icon, ComposerRecipient::GroupIcon);
    EXPECT_TRUE(ComposerRecipient::isGroup(group.mobileNo));
    EXPECT_EQ(ComposerRecipient::groupId(group.mobileNo), QStringLiteral("5"));

    for (const bool tick : {false, true}) {
        const auto shared = ComposerRecipient::fromGridRow(QStringLiteral("Ann"), QStringLiteral("SCN"), QStringLiteral("9"),
                                                           QStringLiteral("1234"), QStringLiteral("49"),
                                                           QStringLiteral("49 1234"), tick);
        EXPECT_EQ(shared.mobileNo, QStringLiteral("1234"));
        EXPECT_EQ(shared.countryCode, QStringLiteral("49"));
        EXPECT_EQ(shared.mobile, tick ? QStringLiteral("49 1234") : QStringLiteral("1234"));
        EXPECT_EQ(shared.icon, ComposerRecipient::ContactIcon);
    }
    const auto erp = ComposerRecipient::fromGridRow(QStringLiteral("Bob"), QStringLiteral("RCN"), QStringLiteral("CUSTB1"),
                                                    QStringLiteral("555"), QString(), QStringLiteral("555"), false);
    EXPECT_EQ(erp.mobileNo, QStringLiteral("555"));
    EXPECT_EQ(erp.icon, ComposerRecipient::ErpContactIcon);
    EXPECT_FALSE(ComposerRecipient::isGroup(erp.mobileNo));

    const auto sendTo = ComposerRecipient::fromSendTo(QStringLiteral(" 12345 "));
    ASSERT_TRUE(sendTo);
    EXPECT_EQ(sendTo->recipients, QStringLiteral("12345"));
    EXPECT_EQ(sendTo->mobileNo, QStringLiteral("12345"));
    EXPECT_FALSE(ComposerRecipient::fromSendTo(QString()));
    EXPECT_FALSE(ComposerRecipient::fromSendTo(QStringLiteral("abc")));
}

TEST(ComposerRecipientTest, TypedNumbers)
{
    struct Row { QString text; bool accepted; };
    for (const Row &r : {Row{QStringLiteral(" 123 "), true}, Row{QStringLiteral("+4912"), true},
                         Row{QStringLiteral("1.5"), false}, Row{QStringLiteral("1e5"), false},
                         Row{QStringLiteral("-5"), false}, Row{QStringLiteral("1,000"), false},
                         Row{QStringLiteral("abc"), false}, Row{QString(), false}, Row{QString(21, u'1'), false},
                         Row{QStringLiteral("+") + QString(20, u'1'), false}, Row{QString(20, u'1'), true}})
        EXPECT_EQ(ComposerRecipient::fromTypedNumber(r.text).has_value(), r.accepted) << r.text.toStdString();

    const auto typed = ComposerRecipient::fromTypedNumber(QStringLiteral(" 123 "));
    EXPECT_EQ(typed->recipients, QStringLiteral(" 123 "));
    EXPECT_EQ(typed->mobileNo, QStringLiteral("123"));
    EXPECT_EQ(typed->mobile, QStringLiteral("123"));
    EXPECT_TRUE(typed->countryCode.isEmpty());
}

TEST(ComposerRecipientTest, FindFirstPrefixIgnoresCase)
{
    const QStringList names{QStringLiteral("Anna"), QStringLiteral("bert"), QStringLiteral("Berta")};
    EXPECT_EQ(ComposerRecipient::findFirstPrefix(names, QStringLiteral("BER")), 1);
    EXPECT_EQ(ComposerRecipient::findFirstPrefix(names, QStringLiteral("berta")), 2);
    EXPECT_EQ(ComposerRecipient::findFirstPrefix(names, QStringLiteral("x")), -1);
}
