#include "common/ErrorRecord.h"
#include "server/runtime/ConnectionStringParser.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/ServerLookups.h"
#include "server/runtime/Service.h"
#include "server/runtime/ShutdownSchedule.h"
#include "server/runtime/UserPassword.h"

#include <gtest/gtest.h>

namespace {

const QString Descriptor = QStringLiteral(
    "(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=dbhost)(PORT=1521))(CONNECT_DATA=(SERVICE_NAME=ORCL)))");

} // namespace

TEST(ConnectionStringParser, PartsPerType)
{
    struct Case {
        QString text, type;
        bool result;
        ParsedConnection expect;
    };
    const Case cases[] = {
        {QStringLiteral("Provider=ORAOLEDB.ORACLE.1;User ID=erp;Password=pw;Data Source=") + Descriptor,
         QStringLiteral("oracle"), true,
         {QStringLiteral("Oracle"), QStringLiteral("dbhost"), {}, QStringLiteral("erp"), QStringLiteral("pw"),
          QStringLiteral("1521"), QStringLiteral("ORCL"), QStringLiteral("TCP")}},
        {QStringLiteral("Provider=ORAOLEDB.ORACLE.1;User ID=erp;Password=pw;Data Source=")
             + QString(Descriptor).replace(QStringLiteral("TCP"), QStringLiteral("TCPS")),
         QStringLiteral("ORACLE"), true,
         {QStringLiteral("Oracle"), QStringLiteral("dbhost"), {}, QStringLiteral("erp"), QStringLiteral("pw"),
          QStringLiteral("1521"), QStringLiteral("ORCL"), {}}},
        // An alias: no descriptor entries.
        {QStringLiteral("Provider=ORAOLEDB.ORACLE.1;User ID=erp;Password=pw;Data Source=ORCL"), QStringLiteral("ORACLE"),
         true, {QStringLiteral("Oracle"), {}, {}, QStringLiteral("erp"), QStringLiteral("pw"), {}, {}, {}}},
        // Four SQL Server parts are too few: only the DBMS name.
        {QStringLiteral("Provider=SQLOLEDB.1;Data Source=h;Initial Catalog=d;User ID=u"), QStringLiteral("SQL"), false,
         {QStringLiteral("Microsoft SQL Server"), {}, {}, {}, {}, {}, {}, {}}},
        {QStringLiteral("Provider=SQLOLEDB.1;Password=p;Persist Security Info=False;User ID=u;Initial Catalog=d;"
                        "Data Source= h\\inst "),
         QStringLiteral("SQL"), true,
         {QStringLiteral("Microsoft SQL Server"), QStringLiteral("h\\inst"), QStringLiteral("d"), QStringLiteral("u"),
          QStringLiteral("p"), {}, {}, {}}},
        // The driver part is never examined, and keys must match whole:
        // "DATABASE=" is no host, "GUID" is no user.
        {QStringLiteral("Driver={SERVER=x};DATABASE=qova;GUID=g;UID=me;PWD=s;PORT=3307;SERVER=db1;OPTION=3"),
         QStringLiteral("MYSQL"), true,
         {QStringLiteral("MySQL"), QStringLiteral("db1"), QStringLiteral("qova"), QStringLiteral("me"),
          QStringLiteral("s"), QStringLiteral("3307"), {}, {}}},
        {QStringLiteral("Driver={MySQL};SERVER=a;DATABASE=b"), QStringLiteral("MYSQL"), false,
         {QStringLiteral("MySQL"), {}, {}, {}, {}, {}, {}, {}}},
        {QStringLiteral("anything;at;all"), QStringLiteral("FOXPRO"), true, {}},
    };
    for (const Case &c : cases) {
        ParsedConnection p;
        EXPECT_EQ(ConnectionStringParser::ParseConnectionString(c.text, c.type, p), c.result) << c.text.toStdString();
        EXPECT_EQ(p.ServerDBMSName, c.expect.ServerDBMSName) << c.text.toStdString();
        EXPECT_EQ(p.ServerDBHost, c.expect.ServerDBHost) << c.text.toStdString();
        EXPECT_EQ(p.ServerDBName, c.expect.ServerDBName) << c.text.toStdString();
        EXPECT_EQ(p.ServerDBUser, c.expect.ServerDBUser) << c.text.toStdString();
        EXPECT_EQ(p.ServerDBPassword, c.expect.ServerDBPassword) << c.text.toStdString();
        EXPECT_EQ(p.ServerDBPort, c.expect.ServerDBPort) << c.text.toStdString();
        EXPECT_EQ(p.ServerDBService, c.expect.ServerDBService) << c.text.toStdString();
        EXPECT_EQ(p.ServerDBProtocol, c.expect.ServerDBProtocol) << c.text.toStdString();
    }
}

TEST(ConnectionStringParser, DescriptorPartsAndProtocolNames)
{
    EXPECT_EQ(ConnectionStringParser::OracleDescriptorPart(Descriptor, 0), QString());
    EXPECT_EQ(ConnectionStringParser::OracleDescriptorPart(Descriptor, 5), QString());
    EXPECT_EQ(ConnectionStringParser::OracleDescriptorPart(QStringLiteral("(host=lower)"), 1), QStringLiteral("lower"));
    EXPECT_EQ(ConnectionStringParser::OracleDescriptorPart(QStringLiteral("HOST=open"), 1), QString());
    for (const char *name : {"TCP", "TCP/IP with SSL", "Named Pipes", "IPC"})
        EXPECT_EQ(ConnectionStringParser::OracleProtocolName(QString::fromLatin1(name)), QString::fromLatin1(name));
    for (const char *name : {"tcp", "TCPS", " TCP", ""})
        EXPECT_EQ(ConnectionStringParser::OracleProtocolName(QString::fromLatin1(name)), QString());
}

TEST(ConnectionStringParser, InformationBlockPerTypeWithoutPassword)
{
    const QString dash = QString(43, u'-') + u' ';
    ParsedConnection p{QStringLiteral("MySQL"), QStringLiteral("h"), QStringLiteral("d"), QStringLiteral("u"),
                       QStringLiteral("secret"), QStringLiteral("3306"), QStringLiteral("S"), QStringLiteral("TCP")};
    EXPECT_EQ(ConnectionStringParser::DatabaseInfoText(QStringLiteral("mysql"), p),
              QStringList({QStringLiteral("Current database information"), dash, QStringLiteral("Type : MySQL"),
                           QStringLiteral("Server : h"), QStringLiteral("Port : 3306"), QStringLiteral("Database : d"),
                           QStringLiteral("User : u"), dash})
                  .join(QStringLiteral("\r\n")));
    p.ServerDBMSName = QStringLiteral("Oracle");
    EXPECT_EQ(ConnectionStringParser::DatabaseInfoText(QStringLiteral("ORACLE"), p),
              QStringList({QStringLiteral("Current database information"), dash, QStringLiteral("Type : Oracle"),
                           QStringLiteral("User : u"), QStringLiteral("Host name : h"), QStringLiteral("Service name : S"),
                           QStringLiteral("Port : 3306"), QStringLiteral("Protocol : TCP"), dash})
                  .join(QStringLiteral("\r\n")));
    p.ServerDBMSName = QStringLiteral("Microsoft SQL Server");
    EXPECT_EQ(ConnectionStringParser::DatabaseInfoText(QStringLiteral("SQL"), p),
              QStringList({QStringLiteral("Current database information"), dash,
                           QStringLiteral("Type : Microsoft SQL Server"), QStringLiteral("Server : h"),
                           QStringLiteral("Database : d"), QStringLiteral("User : u"), dash})
                  .join(QStringLiteral("\r\n")));
    EXPECT_EQ(ConnectionStringParser::DatabaseInfoText(QStringLiteral("FOXPRO"), p), QString());
    for (const char *type : {"SQL", "ORACLE", "MYSQL"})
        EXPECT_FALSE(ConnectionStringParser::DatabaseInfoText(QString::fromLatin1(type), p).contains(QStringLiteral("secret")));
}

TEST(ServiceHelpers, PadZerosHexAndDates)
{
    EXPECT_EQ(Service::PadZeros(QStringLiteral(" 7 "), 2), QStringLiteral("07"));
    EXPECT_EQ(Service::PadZeros(QString(), 4), QStringLiteral("0000"));
    EXPECT_EQ(Service::PadZeros(QStringLiteral("12"), 2), QStringLiteral("12"));
    EXPECT_THROW(Service::PadZeros(QStringLiteral("123"), 2), ErrorException);

    EXPECT_EQ(Service::HexEncode(QStringLiteral("A")), QStringLiteral("0041"));
    EXPECT_EQ(Service::HexEncode(QString(QChar(0x8001))), QStringLiteral("8001"));
    EXPECT_EQ(Service::HexEncode(QString()), QString());
    const QString sample = QStringLiteral("Pä€ss;=\u4e2d");
    EXPECT_EQ(Service::HexDecode(Service::HexEncode(sample)), sample);
    EXPECT_EQ(Service::HexDecode(QStringLiteral("00410")), QStringLiteral("A") + QChar(0));
    try {
        Service::HexDecode(QStringLiteral("00G1"));
        FAIL() << "no error";
    } catch (const ErrorException &e) {
        EXPECT_EQ(e.record().number, 13);
    }

    EXPECT_EQ(Service::DateOnly(QDateTime(QDate(2024, 1, 31), QTime(17, 42))), QDateTime(QDate(2024, 1, 31), QTime(0, 0)));
}

TEST(ServerLookups, SplitNodeKey)
{
    RuntimeState::reset();
    const struct {
        const char *key, *type, *id;
    } cases[] = {{"AC12", "AC", "12"}, {"MP", "MP", ""}, {"A", "A", ""}, {"", "", ""}, {"JB 7", "JB", " 7"}};
    for (const auto &c : cases) {
        ServerLookups::SplitNodeKey(QString::fromLatin1(c.key));
        EXPECT_EQ(RuntimeState::instance().CurrentNodeType, QString::fromLatin1(c.type)) << c.key;
        EXPECT_EQ(RuntimeState::instance().CurrentNodeID, QString::fromLatin1(c.id)) << c.key;
    }
    EXPECT_FALSE(ServerLookups::NumericKeyFilter(46, true));
    EXPECT_TRUE(ServerLookups::NumericKeyFilter(46, false));
    EXPECT_TRUE(ServerLookups::NumericKeyFilter(55, true));
    EXPECT_FALSE(ServerLookups::NumericKeyFilter(65, true));
}

TEST(UserPassword, LegacyForm)
{
    EXPECT_EQ(UserPassword::EncodePassword(QStringLiteral("AB")), QStringLiteral("00440045"));
    EXPECT_EQ(UserPassword::EncodePassword(QStringLiteral("  pw  ")), UserPassword::EncodePassword(QStringLiteral("pw")));
    for (const char *pw : {"QUORBA", "a b", "x~}", "\xe9t\xe9"}) {
        const QString text = QString::fromLatin1(pw);
        const QString stored = UserPassword::EncodePassword(text);
        EXPECT_EQ(stored.size(), text.size() * 4);
        EXPECT_EQ(UserPassword::DecodePassword(stored), text);
        EXPECT_TRUE(UserPassword::isLegacy(stored));
    }
    // A shifted code beyond the 8-bit range is refused.
    EXPECT_THROW(UserPassword::EncodePassword(QString(QChar(0xFF))), ErrorException);
    EXPECT_THROW(UserPassword::EncodePassword(QString(QChar(0x4e2d))), ErrorException);
}

TEST(UserPassword, HashForm)
{
    const QString stored = UserPassword::hash(QStringLiteral(" Secret "));
    const QStringList f = stored.split(u'$');
    ASSERT_EQ(f.size(), 5);
    EXPECT_EQ(f.at(1), QStringLiteral("pbkdf2-sha256"));
    EXPECT_EQ(f.at(2), QStringLiteral("120000"));
    EXPECT_EQ(QByteArray::fromBase64(f.at(3).toLatin1()).size(), 16);
    EXPECT_TRUE(UserPassword::isHash(stored));
    EXPECT_FALSE(UserPassword::isLegacy(stored));
    EXPECT_NE(stored, UserPassword::hash(QStringLiteral("Secret"))); // salted

    EXPECT_TRUE(UserPassword::verify(QStringLiteral("Secret"), stored));
    EXPECT_TRUE(UserPassword::verify(QStringLiteral("Secret "), stored));
    EXPECT_FALSE(UserPassword::verify(QStringLiteral("secret"), stored));
    EXPECT_FALSE(UserPassword::verify(QString(), stored));
    QString tampered = stored;
    tampered[tampered.size() - 3] = tampered.at(tampered.size() - 3) == u'A' ? u'B' : u'A';
    EXPECT_FALSE(UserPassword::verify(QStringLiteral("Secret"), tampered));

    const QString legacy = UserPassword::EncodePassword(QStringLiteral("old"));
    EXPECT_TRUE(UserPassword::verify(QStringLiteral("old"), legacy));
    EXPECT_FALSE(UserPassword::verify(QStringLiteral("Old"), legacy));
    EXPECT_FALSE(UserPassword::verify(QStringLiteral("x"), QStringLiteral("not a stored form")));
}

TEST(ShutdownSchedule, Table)
{
    const QDateTime now(QDate(2024, 5, 14), QTime(12, 0, 0));
    const QString today = now.toString(QStringLiteral("yyyyMMdd"));
    struct Case {
        QString text;
        bool firstRun;
        bool valid;
        qint32 seconds;
        qint16 warning;
        bool clear;
        qint32 timer;
    };
    const Case cases[] = {
        {QString(), false, true, 0, 30, false, 0},
        {QStringLiteral("DL,,13:00"), false, true, 3600, 30, false, 3570},
        {QStringLiteral("DL,,13:00:30"), false, true, 3630, 30, false, 3600},
        {QStringLiteral("DL,,11:59,120"), false, true, 86340, 120, false, 86220},
        {QStringLiteral("OT,20240513,10:00"), false, true, 0, 30, true, 0},
        {QStringLiteral("OT,20240521,10:00"), false, true, 0, 30, false, 0},
        {QStringLiteral("OT,") + today + QStringLiteral(",12:00:10"), false, true, 10, 30, false, -20},
        {QStringLiteral("OT,") + today + QStringLiteral(",12:10"), false, true, 600, 30, false, 570},
        {QStringLiteral("DL,,13:00,0"), false, true, 3600, 30, false, 3570},
        {QStringLiteral("DL,,13:00,-5"), false, true, 3600, 30, false, 3570},
        {QStringLiteral("DL,,13:00,2.5"), false, true, 3600, 2, false, 3598},
        {QStringLiteral("DL,,13:00"), true, true, 3600, 30, false, 0},
        {QStringLiteral("XX,,10:00"), false, true, 0, 30, false, 0},
        {QStringLiteral("dl,,13:00"), false, true, 0, 30, false, 0},
        {QStringLiteral("DL,10:00"), false, false, 0, 30, false, 0},
        {QStringLiteral("DL,,25:00"), false, false, 0, 30, false, 0},
        {QStringLiteral("DL,,10:00,abc"), false, false, 0, 30, false, 0},
        {QStringLiteral("OT,2024,10:00"), false, false, 0, 30, false, 0},
        {QStringLiteral("OT,20241399,10:00"), false, false, 0, 30, false, 0},
    };
    for (const Case &c : cases) {
        const ShutdownSchedule::Result r = ShutdownSchedule::CheckShutdownSchedule(c.text, now, c.firstRun);
        const std::string what = c.text.toStdString();
        EXPECT_EQ(r.valid, c.valid) << what;
        if (!c.valid) {
            EXPECT_NE(r.error.number, 0) << what;
            EXPECT_EQ(r.timerValue, 0) << what;
            continue;
        }
        EXPECT_EQ(r.seconds, c.seconds) << what;
        EXPECT_EQ(r.warning, c.warning) << what;
        EXPECT_EQ(r.clearColumn, c.clear) << what;
        EXPECT_EQ(r.timerValue, c.timer) << what;
    }
}
