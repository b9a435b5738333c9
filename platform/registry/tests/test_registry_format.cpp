#include "platform/registry/RegistryFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString Key = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\TKV\\ORVANTE KVS");

class RegistryFormatTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("registry.reg")); }

    void writeFile(const QByteArray &content)
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    QByteArray readFile() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

TEST_F(RegistryFormatTest, TextsRoundTrip)
{
    const QStringList texts = {
        QStringLiteral("plain"),
        QString(),
        QStringLiteral("C:\\Program Files\\QOVA\\"),
        QStringLiteral("\\\\server\\share"),
        QStringLiteral("say \"hi\""),
        QStringLiteral("\"\""),
        QStringLiteral("\\\""),
        QStringLiteral("a,b;c=d"),
        QStringLiteral("Driver={MySQL ODBC 3.51 Driver};SERVER=127.0.0.1;PWD=p\"w;d;PORT=3306"),
        QStringLiteral("  blanks around  "),
        QStringLiteral("\t"),
        QStringLiteral("Grüße, €uro, ÆØÅ, Ελληνικά, 日本語, 😀"),
        QStringLiteral("[HKEY_LOCAL_MACHINE\\Fake]"),
        QStringLiteral("@=\"x\""),
        QStringLiteral("ends in backslash\\"),
        QStringLiteral("line one\r\nline two\nthree"),
    };
    RegistryFile registry(path());
    for (qsizetype n = 0; n < texts.size(); ++n) {
        const QString name = QStringLiteral("Value%1").arg(n);
        ASSERT_TRUE(registry.setValue(Key, name, RegistryValue::fromString(texts.at(n))))
            << registry.errorString().toStdString();
    }
    // Read by a fresh object, and after the file was rewritten once more.
    for (int pass = 0; pass < 2; ++pass) {
        RegistryFile reader(path());
        for (qsizetype n = 0; n < texts.size(); ++n) {
            const auto value = reader.value(Key, QStringLiteral("Value%1").arg(n));
            ASSERT_TRUE(value.has_value()) << n;
            EXPECT_EQ(value->type, RegistryValue::String) << n;
            EXPECT_EQ(value->text, texts.at(n)) << n;
        }
        ASSERT_TRUE(registry.setValue(Key, QStringLiteral("Other"), RegistryValue::fromDWord(1)));
    }
    // Every physical line of the file is a header, a value or blank.
    for (const QByteArray &line : readFile().split('\n')) {
        EXPECT_TRUE(line.isEmpty() || line == "REGEDIT4" || line.startsWith('[')
                    || line.startsWith('"') || line.startsWith("  "))
            << line.constData();
    }
}

TEST_F(RegistryFormatTest, NamesWithQuotesAndBackslashesRoundTrip)
{
    RegistryFile registry(path());
    const QStringList names = {QStringLiteral("a\"b"), QStringLiteral("c\\d"),
                               QStringLiteral("e=f"), QStringLiteral("@"), QStringLiteral("g h")};
    for (const QString &name : names)
        ASSERT_TRUE(registry.setValue(Key, name, RegistryValue::fromString(name + u'!')));
    ASSERT_TRUE(registry.setValue(Key, QString(), RegistryValue::fromString(QStringLiteral("dflt"))));

    EXPECT_EQ(registry.valueNames(Key), names + QStringList{QString()});
    for (const QString &name : names)
        EXPECT_EQ(registry.value(Key, name)->text, name + u'!');
    EXPECT_EQ(registry.value(Key, QString())->text, QStringLiteral("dflt"));
    EXPECT_TRUE(readFile().contains("\n@=\"dflt\"\n"));
}

TEST_F(RegistryFormatTest, DWordsAndBinariesRoundTrip)
{
    const QList<quint32> numbers = {0, 1, 42, 0x7fffffff, 0x80000000, 0xffffffff};
    QByteArray allBytes;
    for (int b = 0; b < 256; ++b)
        allBytes.append(char(b));
    const QList<QByteArray> binaries = {QByteArray(), QByteArray("AB"), QByteArray(1, '\0'),
                                        allBytes, QByteArray(1000, '\xff')};

    RegistryFile registry(path());
    for (qsizetype n = 0; n < numbers.size(); ++n)
        ASSERT_TRUE(registry.setValue(Key, QStringLiteral("D%1").arg(n),
                                      RegistryValue::fromDWord(numbers.at(n))));
    for (qsizetype n = 0; n < binaries.size(); ++n)
        ASSERT_TRUE(registry.setValue(Key, QStringLiteral("B%1").arg(n),
                                      RegistryValue::fromBinary(binaries.at(n))));

    for (qsizetype n = 0; n < numbers.size(); ++n) {
        const auto value = registry.value(Key, QStringLiteral("D%1").arg(n));
        ASSERT_TRUE(value);
        EXPECT_EQ(value->type, RegistryValue::DWord);
        EXPECT_EQ(value->dword, numbers.at(n));
    }
    for (qsizetype n = 0; n < binaries.size(); ++n) {
        const auto value = registry.value(Key, QStringLiteral("B%1").arg(n));
        ASSERT_TRUE(value);
        EXPECT_EQ(value->type, RegistryValue::Binary);
        EXPECT_EQ(value->bytes, binaries.at(n)) << n;
    }

    const QByteArray file = readFile();
    EXPECT_TRUE(file.contains("\"D2\"=dword:0000002a\n"));
    EXPECT_TRUE(file.contains("\"B1\"=hex:41,42\n"));
    for (const QByteArray &line : file.split('\n'))
        EXPECT_LE(line.size(), 80);
}

TEST_F(RegistryFormatTest, ReadsWhatRegeditWrites)
{
    writeFile("REGEDIT4\r\n"
              "\r\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\TKV\\ORVANTE KVS]\r\n"
              "@=\"default\"\r\n"
              "\"ServerDBString\"=\"Provider=SQLOLEDB.1;Data Source=srv\\\\inst\"\r\n"
              "\"Port\"=dword:00000bb8\r\n"
              "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\r\n"
              "  16,17,18\r\n"
              "; a comment\r\n"
              "\"Multi\"=hex(7):41,00,00,00\r\n"
              "\r\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\TKV\\ORVANTE KVS\\Components]\r\n"
              "\"QOVAAddressBook.clsMain\"=\"/opt/qova/lib/libQOVAAddressBook.so\"\r\n");
    RegistryFile registry(path());
    EXPECT_EQ(registry.value(Key, QString())->text, QStringLiteral("default"));
    EXPECT_EQ(registry.value(Key, QStringLiteral("ServerDBString"))->text,
              QStringLiteral("Provider=SQLOLEDB.1;Data Source=srv\\inst"));
    EXPECT_EQ(registry.value(Key, QStringLiteral("Port"))->dword, 3000u);
    QByteArray blob;
    for (int b = 0; b <= 0x18; ++b)
        blob.append(char(b));
    EXPECT_EQ(registry.value(Key, QStringLiteral("Blob"))->bytes, blob);
    EXPECT_EQ(registry.valueNames(Key),
              (QStringList{QString(), QStringLiteral("ServerDBString"), QStringLiteral("Port"),
                           QStringLiteral("Blob")}));

    // A rewrite keeps the lines it does not understand.
    ASSERT_TRUE(registry.setValue(Key, QStringLiteral("Port"), RegistryValue::fromDWord(3001)));
    const QByteArray file = readFile();
    EXPECT_TRUE(file.startsWith("REGEDIT4\n\n"));
    EXPECT_TRUE(file.contains("; a comment\n"));
    EXPECT_TRUE(file.contains("\"Multi\"=hex(7):41,00,00,00\n"));
    EXPECT_EQ(registry.value(Key + QStringLiteral("\\Components"),
                             QStringLiteral("QOVAAddressBook.clsMain"))
                  ->text,
              QStringLiteral("/opt/qova/lib/libQOVAAddressBook.so"));
}

TEST_F(RegistryFormatTest, MissingThingsReadAsNothing)
{
    RegistryFile missingFile(m_dir.filePath(QStringLiteral("none.reg")));
    EXPECT_FALSE(missingFile.value(Key, QStringLiteral("A")));
    EXPECT_TRUE(missingFile.valueNames(Key).isEmpty());
    EXPECT_TRUE(missingFile.subKeys(Key).isEmpty());
    EXPECT_FALSE(missingFile.keyExists(Key));
    EXPECT_TRUE(missingFile.removeValue(Key, QStringLiteral("A")));
    EXPECT_TRUE(missingFile.removeKey(Key));
    EXPECT_FALSE(QFile::exists(missingFile.path()));

    RegistryFile registry(path());
    ASSERT_TRUE(registry.setValue(Key, QStringLiteral("Port"), RegistryValue::fromDWord(7)));
    EXPECT_FALSE(registry.value(Key + QStringLiteral("\\Nope"), QStringLiteral("Port")));
    EXPECT_FALSE(registry.value(Key, QStringLiteral("Nope")));
    EXPECT_FALSE(registry.keyExists(Key + QStringLiteral("\\Nope")));
    EXPECT_FALSE(registry.keyExists(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\TKV\\ORVANTE")));
    // A value of another type is there, with its own type: the caller sees it is not a text.
    const auto port = registry.value(Key, QStringLiteral("Port"));
    ASSERT_TRUE(port);
    EXPECT_EQ(port->type, RegistryValue::DWord);
    EXPECT_TRUE(port->text.isEmpty());

    // A file in some other format has no keys.
    writeFile("not a registry file\n=\n[\n");
    EXPECT_FALSE(registry.value(Key, QStringLiteral("Port")));
    EXPECT_TRUE(registry.subKeys(QString()).isEmpty());
}

TEST_F(RegistryFormatTest, KeysAndNamesMatchWithoutCase)
{
    RegistryFile registry(path());
    ASSERT_TRUE(registry.setValue(Key, QStringLiteral("ServerDBType"),
                                  RegistryValue::fromString(QStringLiteral("MYSQL"))));
    const QString otherCase = QStringLiteral("hkey_local_machine\\software\\tkv\\orvante kvs\\");
    EXPECT_EQ(registry.value(otherCase, QStringLiteral("SERVERDBTYPE"))->text,
              QStringLiteral("MYSQL"));
    EXPECT_TRUE(registry.keyExists(otherCase));

    // Writing through another case replaces the value and keeps the written case.
    ASSERT_TRUE(registry.setValue(otherCase, QStringLiteral("serverdbtype"),
                                  RegistryValue::fromString(QStringLiteral("SQL"))));
    EXPECT_EQ(registry.valueNames(Key), QStringList{QStringLiteral("ServerDBType")});
    EXPECT_EQ(registry.value(Key, QStringLiteral("ServerDBType"))->text, QStringLiteral("SQL"));
    const QByteArray file = readFile();
    EXPECT_TRUE(file.contains("[HKEY_LOCAL_MACHINE\\SOFTWARE\\TKV\\ORVANTE KVS]\n"));
    EXPECT_EQ(file.count("[HKEY"), 1);
    EXPECT_FALSE(file.contains("serverdbtype"));

    ASSERT_TRUE(registry.setValue(otherCase + QStringLiteral("Sub"), QStringLiteral("x"),
                                  RegistryValue::fromDWord(1)));
    EXPECT_EQ(registry.subKeys(Key), QStringList{QStringLiteral("Sub")});
}

TEST_F(RegistryFormatTest, SubKeysValueNamesAndRemoval)
{
    RegistryFile registry(path());
    const QString a = Key + QStringLiteral("\\Connections\\Alpha");
    const QString b = Key + QStringLiteral("\\Connections\\Beta");
    const QString deep = Key + QStringLiteral("\\Connections\\Beta\\Deep\\Deeper");
    const QString sibling = Key + QStringLiteral("\\ConnectionsOld");
    for (const QString &key : {a, b, deep, sibling})
        ASSERT_TRUE(registry.setValue(key, QStringLiteral("Name"), RegistryValue::fromString(key)));
    ASSERT_TRUE(registry.setValue(a, QStringLiteral("Port"), RegistryValue::fromDWord(1)));

    EXPECT_EQ(registry.subKeys(Key),
              (QStringList{QStringLiteral("Connections"), QStringLiteral("ConnectionsOld")}));
    EXPECT_EQ(registry.subKeys(Key + QStringLiteral("\\Connections")),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    // A key that only has subkeys exists, as in the registry.
    EXPECT_TRUE(registry.keyExists(Key + QStringLiteral("\\Connections\\Beta\\Deep")));
    EXPECT_EQ(registry.subKeys(Key + QStringLiteral("\\Connections\\Beta\\Deep")),
              QStringList{QStringLiteral("Deeper")});
    EXPECT_EQ(registry.valueNames(a), (QStringList{QStringLiteral("Name"), QStringLiteral("Port")}));

    ASSERT_TRUE(registry.removeValue(a, QStringLiteral("NAME")));
    EXPECT_EQ(registry.valueNames(a), QStringList{QStringLiteral("Port")});
    EXPECT_TRUE(registry.keyExists(a));

    ASSERT_TRUE(registry.removeKey(Key + QStringLiteral("\\connections\\beta")));
    EXPECT_FALSE(registry.keyExists(b));
    EXPECT_FALSE(registry.keyExists(deep));
    EXPECT_EQ(registry.subKeys(Key + QStringLiteral("\\Connections")),
              QStringList{QStringLiteral("Alpha")});
    // A key whose name merely starts the same is not under it.
    EXPECT_TRUE(registry.keyExists(sibling));

    ASSERT_TRUE(registry.removeKey(Key));
    EXPECT_FALSE(registry.keyExists(Key));
    EXPECT_FALSE(registry.keyExists(sibling));
    EXPECT_TRUE(registry.removeKey(Key)); // nothing left to remove
}

TEST_F(RegistryFormatTest, DuplicateDefinitionsCollapseOnWrite)
{
    writeFile("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"first\"\n\n"
              "[hkey_local_machine\\a]\n\"X\"=\"second\"\n");
    RegistryFile registry(path());
    // The later definition wins, as when the file is imported.
    EXPECT_EQ(registry.value(QStringLiteral("HKEY_LOCAL_MACHINE\\A"), QStringLiteral("x"))->text,
              QStringLiteral("second"));
    EXPECT_EQ(registry.valueNames(QStringLiteral("HKEY_LOCAL_MACHINE\\A")).size(), 1);
    ASSERT_TRUE(registry.setValue(QStringLiteral("HKEY_LOCAL_MACHINE\\A"), QStringLiteral("x"),
                                  RegistryValue::fromString(QStringLiteral("third"))));
    EXPECT_EQ(registry.value(QStringLiteral("HKEY_LOCAL_MACHINE\\A"), QStringLiteral("x"))->text,
              QStringLiteral("third"));
    EXPECT_EQ(readFile().count("\"=\""), 1);
}

TEST_F(RegistryFormatTest, NonUtf8FileReadsAsWindows1252)
{
    writeFile("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n\"x\"=\"caf\xe9 \x80\"\n");
    RegistryFile registry(path());
    EXPECT_EQ(registry.value(QStringLiteral("HKEY_LOCAL_MACHINE\\A"), QStringLiteral("x"))->text,
              QStringLiteral("café €"));
}

TEST_F(RegistryFormatTest, RefusesWhatTheFormatCannotHold)
{
    RegistryFile registry(path());
    EXPECT_FALSE(registry.setValue(QString(), QStringLiteral("x"), RegistryValue::fromDWord(1)));
    EXPECT_FALSE(registry.errorString().isEmpty());
    EXPECT_FALSE(registry.setValue(QStringLiteral("HKEY_LOCAL_MACHINE\\A\n[B]"), QStringLiteral("x"),
                                   RegistryValue::fromDWord(1)));
    EXPECT_FALSE(registry.setValue(QStringLiteral("HKEY_LOCAL_MACHINE\\A"), QStringLiteral("x\ny"),
                                   RegistryValue::fromDWord(1)));
    EXPECT_FALSE(QFile::exists(path()));
    ASSERT_TRUE(registry.setValue(QStringLiteral("HKEY_LOCAL_MACHINE\\A"), QStringLiteral("x"),
                                  RegistryValue::fromDWord(1)));
    EXPECT_TRUE(registry.errorString().isEmpty());
}

TEST(RegistryDefaultPath, FollowsEnvironment)
{
    const QByteArray saved = qgetenv("QOVA_REGISTRY");
    qputenv("QOVA_REGISTRY", "/tmp/elsewhere.reg");
    EXPECT_EQ(RegistryFile::defaultPath(), QStringLiteral("/tmp/elsewhere.reg"));
    EXPECT_EQ(RegistryFile().path(), QStringLiteral("/tmp/elsewhere.reg"));
    qunsetenv("QOVA_REGISTRY");
    EXPECT_EQ(RegistryFile::defaultPath(), QStringLiteral("/etc/qova/registry.reg"));
    if (!saved.isNull())
        qputenv("QOVA_REGISTRY", saved);
}

} // namespace
