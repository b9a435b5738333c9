// The Demo plug-in's amount format and log writer.
#include "agents/demo/DemoLog.h"
#include "agents/demo/SaleAmount.h"
#include "agents/demo/CDemo.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(SaleAmount, FormatsLikeTheErpFormat)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"", "0.00"},           {"0", "0.00"},           {"0.5", "0.50"},        {"1234.5", "1,234.50"},
        {"123456.785", "1,23,456.79"}, {"9999999.99", "99,99,999.99"}, {"-1234.5", "-1,234.50"},
        {"10000000", "#############"}, {"9999999.995", "#############"}, {"12", "12.00"},
        {"0.004", "0.00"},      {"99.995", "100.00"},    {"12345.00", "12,345.00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SaleAmount::format(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
    EXPECT_EQ(SaleAmount::format(QString()), QStringLiteral("0.00")); // Null
}

TEST(DemoLog, RotatesAtTheBoundAndClosesBlocksUndated)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("Demo.log"));
    const QString current = dir.filePath(QStringLiteral("Demo[01].log"));
    const QString previous = dir.filePath(QStringLiteral("Demo[02].log"));
    for (const qint64 size : {qint64(511999), qint64(512000)}) {
        SCOPED_TRACE(size);
        QFile::remove(previous);
        {
            QFile f(current);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(size, 'a'));
        }
        ASSERT_TRUE(DemoLog::write(log, QStringLiteral("next"), false));
        const bool rolled = size > DemoLog::RolloverSize;
        EXPECT_EQ(QFile::exists(previous), rolled);
        EXPECT_EQ(QFileInfo(current).size(), rolled ? 6 : size + 6);
        if (rolled) {
            EXPECT_EQ(QFileInfo(previous).size(), size);
        }
    }
    QFile::remove(current);
    ASSERT_TRUE(DemoLog::errorBlock(log, ErrorRecord{5, QStringLiteral("PWD=hunter2;x"), 0, QStringLiteral("Demo")},
                                    QStringLiteral("Error while getting ORVANTE user schema")));
    QFile f(current);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 10);
    EXPECT_TRUE(lines[4].contains(QStringLiteral("Error Date/Time   : ")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(" Error while getting ORVANTE user schema")));
    EXPECT_EQ(lines[9], QString(50, u'*'));     // the undated last line
    EXPECT_NE(lines[0], QString(50, u'*'));     // dated
    EXPECT_FALSE(lines.join(QString()).contains(QStringLiteral("hunter2")));
}

TEST(DemoSchema, OnlyPlainNamesAreAccepted)
{
    for (const char *name : {"RETAIL", "ret_ail$1", "A#B"})
        EXPECT_TRUE(CDemo::isSchemaName(QString::fromLatin1(name))) << name;
    for (const char *name : {"", "A.B", "A B", "X;DROP", "a'b", "a-b"})
        EXPECT_FALSE(CDemo::isSchemaName(QString::fromLatin1(name))) << name;
}

} // namespace
