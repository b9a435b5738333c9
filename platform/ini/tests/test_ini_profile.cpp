#include "platform/ini/IniProfile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString Sample = QStringLiteral(
    "; settings of one job\r\n"
    "top=before any section\r\n"
    "[DB]\r\n"
    "dbtype=MYSQL\r\n"
    "connectionstring=Driver={MySQL ODBC 3.51 Driver};SERVER=h;PWD=a=b;PORT=3306\r\n"
    "  Spaced Key   =   spaced value   \r\n"
    "dbtype=SECOND\r\n"
    "quoted=\" keeps blanks \"\r\n"
    "single='single'\r\n"
    "doubled=\"\"inner\"\"\r\n"
    "halfquoted=\"open\r\n"
    "mixed=\"one'\r\n"
    "empty=\r\n"
    "; dbtype=COMMENTED\r\n"
    "  ;indented=comment\r\n"
    "#hash=not a comment\r\n"
    "no equals sign\r\n"
    "\r\n"
    "[ POLLFREQUENCY ]\r\n"
    "every=10\r\n"
    "[db]\r\n"
    "late=in a second DB section\r\n"
    "dbtype=THIRD\r\n");

struct Lookup {
    const char *section;
    const char *key;
    const char *defaultValue;
    const char *expected;
};

TEST(IniProfileRead, LookupTable)
{
    const Lookup cases[] = {
        {"DB", "dbtype", "", "MYSQL"},
        {"db", "DBTYPE", "", "MYSQL"},            // case, first match wins
        {"DB", "connectionstring", "",            // "=" inside a value
         "Driver={MySQL ODBC 3.51 Driver};SERVER=h;PWD=a=b;PORT=3306"},
        {"DB", "spaced key", "", "spaced value"},  // blanks around key and value
        {" DB ", " Spaced Key ", "", "spaced value"},
        {"DB", "quoted", "", " keeps blanks "},    // one pair of quotes goes
        {"DB", "single", "", "single"},
        {"DB", "doubled", "", "\"inner\""},
        {"DB", "halfquoted", "", "\"open"},
        {"DB", "mixed", "", "\"one'"},
        {"DB", "empty", "dflt", ""},               // present but empty is not missing
        {"DB", "#hash", "", "not a comment"},
        {"DB", "indented", "dflt", "dflt"},        // comments
        {"DB", ";indented", "dflt", "dflt"},
        {"DB", "no equals sign", "dflt", "dflt"},
        {"DB", "late", "dflt", "dflt"},            // only the first DB section counts
        {"DB", "top", "dflt", "dflt"},             // lines before any section
        {"POLLFREQUENCY", "every", "", "10"},
        {"pollfrequency", "EVERY", "", "10"},
        {"POLLFREQUENCY", "missing", "", ""},
        {"POLLFREQUENCY", "missing", "5", "5"},
        {"POLLFREQUENCY", "missing", "5   ", "5"}, // the default loses trailing blanks
        {"NOSECTION", "every", "x", "x"},
    };
    const IniProfile profile = IniProfile::fromText(Sample);
    for (const Lookup &c : cases) {
        const QString got = profile.profileString(QString::fromUtf8(c.section),
                                                  QString::fromUtf8(c.key),
                                                  QString::fromUtf8(c.defaultValue));
        EXPECT_EQ(got, QString::fromUtf8(c.expected)) << c.section << " / " << c.key;
    }
    EXPECT_EQ(profile.find(QStringLiteral("DB"), QStringLiteral("empty")), QString());
    EXPECT_FALSE(profile.find(QStringLiteral("DB"), QStringLiteral("nothing")));
    EXPECT_FALSE(profile.find(QStringLiteral("NOSECTION"), QStringLiteral("every")));
    EXPECT_TRUE(profile.hasSection(QStringLiteral("pollfrequency")));
}

TEST(IniProfileRead, MissingFileGivesDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.ini"));
    EXPECT_EQ(IniProfile::getPrivateProfileString(QStringLiteral("A"), QStringLiteral("b"),
                                                  QStringLiteral("dflt"), path),
              QStringLiteral("dflt"));
    EXPECT_EQ(IniProfile::getPrivateProfileString(QStringLiteral("A"), std::nullopt,
                                                  QStringLiteral("dflt"), path),
              QStringLiteral("dflt"));
    EXPECT_TRUE(IniProfile::fromFile(path).keys(QStringLiteral("A")).isEmpty());
}

TEST(IniProfileRead, LongValueIsCutToTheBuffer)
{
    const QString longValue = QString(1500, u'v') + u'!';
    const IniProfile profile =
        IniProfile::fromText(QStringLiteral("[S]\r\nk=") + longValue + QStringLiteral("\r\n"));
    const QString cut = profile.profileString(QStringLiteral("S"), QStringLiteral("k"), QString());
    EXPECT_EQ(cut.size(), 1023);
    EXPECT_EQ(cut, longValue.left(1023));
    // The uncut reads, and the 255-character buffer of the job settings reader.
    EXPECT_EQ(profile.value(QStringLiteral("S"), QStringLiteral("k")), longValue);
    EXPECT_EQ(profile.profileString(QStringLiteral("S"), QStringLiteral("k"), QString(), 255),
              longValue.left(254));
    // A default is cut like a value.
    EXPECT_EQ(profile.profileString(QStringLiteral("S"), QStringLiteral("x"), longValue).size(),
              1023);
    // A cut never leaves half of a surrogate pair.
    const QString emoji = QString(1022, u'a') + QStringLiteral("😀");
    const IniProfile withEmoji = IniProfile::fromText(QStringLiteral("[S]\nk=") + emoji);
    EXPECT_EQ(withEmoji.profileString(QStringLiteral("S"), QStringLiteral("k"), QString()),
              QString(1022, u'a'));
}

TEST(IniProfileRead, KeyListWithNuls)
{
    const IniProfile profile = IniProfile::fromText(Sample);
    const QString list = profile.profileString(QStringLiteral("pollFrequency"), std::nullopt,
                                               QStringLiteral("dflt"));
    EXPECT_EQ(list, QStringLiteral("every") + QChar(u'\0'));

    const QString dbList = profile.profileString(QStringLiteral("DB"), std::nullopt, QString());
    const QStringList expected = {QStringLiteral("dbtype"),  QStringLiteral("connectionstring"),
                                  QStringLiteral("Spaced Key"), QStringLiteral("quoted"),
                                  QStringLiteral("single"),  QStringLiteral("doubled"),
                                  QStringLiteral("halfquoted"), QStringLiteral("mixed"),
                                  QStringLiteral("empty"),   QStringLiteral("#hash")};
    EXPECT_EQ(dbList, expected.join(QChar(u'\0')) + QChar(u'\0'));
    EXPECT_EQ(profile.keys(QStringLiteral("db")), expected);

    // Names that do not fit: the list stops two short of the buffer, the last name cut.
    QString text = QStringLiteral("[BIG]\r\n");
    QString full;
    for (int n = 0; n < 600; ++n) {
        const QString name = QStringLiteral("key%1").arg(n, 4, 10, QChar(u'0'));
        text += name + QStringLiteral("=x\r\n");
        full += name + QChar(u'\0');
    }
    const QString big = IniProfile::fromText(text).profileString(QStringLiteral("BIG"),
                                                                 std::nullopt, QString());
    EXPECT_EQ(big.size(), IniProfile::KeyListBufferSize - 2);
    EXPECT_EQ(big, full.left(IniProfile::KeyListBufferSize - 2));
    EXPECT_EQ(IniProfile::fromText(text).keys(QStringLiteral("BIG")).size(), 600);

    // A list that exactly fits with its final NUL is whole.
    const QString exact = IniProfile::fromText(QStringLiteral("[E]\nab=1\ncd=2\n"))
                              .profileString(QStringLiteral("E"), std::nullopt, QString(), 7);
    EXPECT_EQ(exact, QStringLiteral("ab") + QChar(u'\0') + QStringLiteral("cd") + QChar(u'\0'));
    const QString tight = IniProfile::fromText(QStringLiteral("[E]\nab=1\ncd=2\n"))
                              .profileString(QStringLiteral("E"), std::nullopt, QString(), 6);
    EXPECT_EQ(tight, QStringLiteral("ab") + QChar(u'\0') + QStringLiteral("c"));

    // A missing or empty section gives the default.
    EXPECT_EQ(profile.profileString(QStringLiteral("NONE"), std::nullopt, QStringLiteral("d")),
              QStringLiteral("d"));
}

TEST(IniProfileWrite, SetRemoveKeyRemoveSectionRoundTrip)
{
    QString text = QStringLiteral("; header\n[DB]\ndbtype = MYSQL\n\n[POLLFREQUENCY]\nevery=10\n");
    bool ok = false;

    text = IniProfile::writeProfileText(text, QStringLiteral("db"), QStringLiteral("DBTYPE"),
                                        QStringLiteral("SQL"), &ok);
    EXPECT_TRUE(ok);
    text = IniProfile::writeProfileText(text, QStringLiteral("DB"), QStringLiteral("tablename"),
                                        QStringLiteral("KVS$VALID_SMS"), &ok);
    text = IniProfile::writeProfileText(text, QStringLiteral("MAPPING"),
                                        QStringLiteral("MESSAGE_TEXT"), QStringLiteral("TEXT"),
                                        &ok);
    EXPECT_EQ(text, QStringLiteral("; header\r\n[DB]\r\ndbtype=SQL\r\ntablename=KVS$VALID_SMS\r\n"
                                   "\r\n[POLLFREQUENCY]\r\nevery=10\r\n\r\n"
                                   "[MAPPING]\r\nMESSAGE_TEXT=TEXT\r\n"));

    // A null value removes only that key.
    text = IniProfile::writeProfileText(text, QStringLiteral("DB"), QStringLiteral("dbtype"),
                                        std::nullopt, &ok);
    EXPECT_TRUE(ok);
    IniProfile profile = IniProfile::fromText(text);
    EXPECT_FALSE(profile.find(QStringLiteral("DB"), QStringLiteral("dbtype")));
    EXPECT_EQ(profile.value(QStringLiteral("DB"), QStringLiteral("tablename")),
              QStringLiteral("KVS$VALID_SMS"));

    // A null key removes the section with all its keys, and nothing else.
    text = IniProfile::writeProfileText(text, QStringLiteral("pollfrequency"), std::nullopt,
                                        std::nullopt, &ok);
    EXPECT_TRUE(ok);
    profile = IniProfile::fromText(text);
    EXPECT_FALSE(profile.hasSection(QStringLiteral("POLLFREQUENCY")));
    EXPECT_EQ(profile.value(QStringLiteral("MAPPING"), QStringLiteral("message_text")),
              QStringLiteral("TEXT"));
    EXPECT_EQ(text, QStringLiteral("; header\r\n[DB]\r\ntablename=KVS$VALID_SMS\r\n\r\n"
                                   "[MAPPING]\r\nMESSAGE_TEXT=TEXT\r\n"));

    // Removing a key or section that is not there changes nothing.
    EXPECT_EQ(IniProfile::writeProfileText(text, QStringLiteral("X"), QStringLiteral("y"),
                                           std::nullopt),
              text);
    EXPECT_EQ(IniProfile::writeProfileText(text, QStringLiteral("X"), std::nullopt, std::nullopt),
              text);
}

TEST(IniProfileWrite, RemovalLeavesNoDuplicateBehind)
{
    IniProfile profile = IniProfile::fromText(
        QStringLiteral("[A]\nk=1\nK=2\n[B]\nk=b\n[a]\nk=3\n"));
    profile.removeKey(QStringLiteral("A"), QStringLiteral("k"));
    EXPECT_FALSE(profile.find(QStringLiteral("A"), QStringLiteral("k")));
    profile.removeSection(QStringLiteral("a"));
    EXPECT_FALSE(profile.hasSection(QStringLiteral("A")));
    EXPECT_EQ(profile.text(), QStringLiteral("[B]\r\nk=b\r\n"));
}

TEST(IniProfileWrite, RefusesWhatWouldChangeOtherKeys)
{
    const QString text = QStringLiteral("[A]\r\nk=1\r\n");
    const struct {
        const char *section;
        const char *key;
        const char *value;
    } refused[] = {
        {"A", "k", "1\r\n[B]\r\nx=y"}, {"A", "k\nx", "1"}, {"A", "k=x", "1"},
        {"A]", "k", "1"},              {"A\n", "k", "1"},  {"A", "[B]", "1"},
        {"A", ";k", "1"},
    };
    for (const auto &r : refused) {
        bool ok = true;
        EXPECT_EQ(IniProfile::writeProfileText(text, QString::fromUtf8(r.section),
                                               QString::fromUtf8(r.key),
                                               QString::fromUtf8(r.value), &ok),
                  text)
            << r.key;
        EXPECT_FALSE(ok) << r.key;
    }
}

TEST(IniProfileFile, WritesAndReadsFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Settings.ini"));
    QString error;
    ASSERT_TRUE(IniProfile::writePrivateProfileString(QStringLiteral("POLLFREQUENCY"),
                                                      QStringLiteral("every"),
                                                      QStringLiteral("10"), path, &error))
        << error.toStdString();
    ASSERT_TRUE(IniProfile::writePrivateProfileString(QStringLiteral("FOLDERS"),
                                                      QStringLiteral("unsent"),
                                                      QStringLiteral("/var/qova/Ünsent"), path));
    EXPECT_EQ(IniProfile::getPrivateProfileString(QStringLiteral("pollfrequency"),
                                                  QStringLiteral("EVERY"), QString(), path),
              QStringLiteral("10"));
    EXPECT_EQ(IniProfile::getPrivateProfileString(QStringLiteral("FOLDERS"),
                                                  QStringLiteral("unsent"), QString(), path),
              QStringLiteral("/var/qova/Ünsent"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
              QByteArray("[POLLFREQUENCY]\r\nevery=10\r\n\r\n[FOLDERS]\r\nunsent=/var/qova/\xc3\x9cnsent\r\n"));
    file.close();

    ASSERT_TRUE(IniProfile::writePrivateProfileString(QStringLiteral("POLLFREQUENCY"),
                                                      std::nullopt, std::nullopt, path));
    EXPECT_EQ(IniProfile::getPrivateProfileString(QStringLiteral("POLLFREQUENCY"),
                                                  QStringLiteral("every"), QStringLiteral("d"),
                                                  path),
              QStringLiteral("d"));

    // Removing from a missing file creates none.
    const QString none = dir.filePath(QStringLiteral("none.ini"));
    EXPECT_TRUE(IniProfile::writePrivateProfileString(QStringLiteral("A"), QStringLiteral("b"),
                                                      std::nullopt, none));
    EXPECT_FALSE(QFile::exists(none));
}

TEST(IniProfileFile, FileEncodings)
{
    const struct {
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {QByteArray("[S]\r\nk=caf\xc3\xa9 \xe2\x82\xac\r\n"), QStringLiteral("café €")},
        {QByteArray("\xef\xbb\xbf[S]\r\nk=caf\xc3\xa9\r\n"), QStringLiteral("café")},
        {QByteArray("[S]\r\nk=caf\xe9 \x80\r\n"), QStringLiteral("café €")},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("enc.ini"));
    for (const auto &c : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        EXPECT_EQ(IniProfile::getPrivateProfileString(QStringLiteral("S"), QStringLiteral("k"),
                                                      QString(), path),
                  c.expected);
    }
}

TEST(IniProfileFile, UnwritablePlaceReportsFailure)
{
    QTemporaryDir dir;
    // Tests may run as root: the folder is a regular file, not a folder without rights.
    const QString blocker = dir.filePath(QStringLiteral("plainfile"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QString error;
    EXPECT_FALSE(IniProfile::writePrivateProfileString(
        QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c"),
        blocker + QStringLiteral("/Settings.ini"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(IniProfile().save(blocker + QStringLiteral("/x.ini")));

    // A folder where the file should be is not replaced.
    EXPECT_FALSE(IniProfile::writePrivateProfileString(QStringLiteral("A"), QStringLiteral("b"),
                                                       QStringLiteral("c"), dir.path()));
}

TEST(IniProfileText, JobSettingsParsedInMemory)
{
    const QString settings = QStringLiteral(
        "[DB]\r\n"
        "dbtype=MYSQL\r\n"
        "connectionstring=Driver={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;DATABASE=erp;"
        "UID=u;PWD=p;PORT=3306\r\n"
        "[SOURCEDETAILS]\r\n"
        "tablename=KVS$VALID_SMS\r\n"
        "statuscolumn=STATUS\r\n"
        "id=\r\n"
        "[MAPPING]\r\n"
        "MESSAGE_TEXT=TEXT\r\n"
        "MESSAGE_TO=MOBILENO\r\n"
        "ACKREQD=SMS_ACKREQD\r\n"
        "[POLLFREQUENCY]\r\n"
        "every=   30   \r\n");
    const IniProfile profile = IniProfile::fromText(settings);
    EXPECT_EQ(profile.value(QStringLiteral("db"), QStringLiteral("DBTYPE")), QStringLiteral("MYSQL"));
    EXPECT_EQ(profile.value(QStringLiteral("DB"), QStringLiteral("connectionstring")),
              QStringLiteral("Driver={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;DATABASE=erp;"
                             "UID=u;PWD=p;PORT=3306"));
    EXPECT_EQ(profile.value(QStringLiteral("SOURCEDETAILS"), QStringLiteral("tablename")),
              QStringLiteral("KVS$VALID_SMS"));
    EXPECT_EQ(profile.value(QStringLiteral("SOURCEDETAILS"), QStringLiteral("id"),
                            QStringLiteral("none")),
              QString());
    EXPECT_EQ(profile.value(QStringLiteral("MAPPING"), QStringLiteral("message_to")),
              QStringLiteral("MOBILENO"));
    EXPECT_EQ(profile.value(QStringLiteral("MAPPING"), QStringLiteral("FLASH")), QString());
    EXPECT_EQ(profile.profileString(QStringLiteral("POLLFREQUENCY"), QStringLiteral("every"),
                                    QString(), 255),
              QStringLiteral("30"));
    EXPECT_EQ(profile.keys(QStringLiteral("MAPPING")),
              (QStringList{QStringLiteral("MESSAGE_TEXT"), QStringLiteral("MESSAGE_TO"),
                           QStringLiteral("ACKREQD")}));
    // Parsed and written back unchanged.
    EXPECT_EQ(profile.text(), settings);
    // Bare LF line ends read the same.
    EXPECT_EQ(IniProfile::fromText(QString(settings).remove(u'\r'))
                  .value(QStringLiteral("POLLFREQUENCY"), QStringLiteral("every")),
              QStringLiteral("30"));
}

} // namespace
