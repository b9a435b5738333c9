#include "util/ErrorBlock.h"
#include "util/RotatingLog.h"
#include "util/clsUtility.h"

#include "platform/sink/LogMessageSink.h"
#include "platform/sink/MessageSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString Stars = QString(50, u'*');

QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString all = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(all.isEmpty() || all.endsWith(QStringLiteral("\r\n")));
    all.chop(2);
    return all.split(QStringLiteral("\r\n"));
}

TEST(ErrorBlockTest, LinesOfEachVariant)
{
    const QDateTime when(QDate(2024, 1, 31), QTime(17, 42, 5));
    const ErrorRecord full{-2147217843, QStringLiteral("Login failed"), 1045, QStringLiteral("QOVA.clsData")};
    const ErrorRecord empty{};
    struct Case {
        const char *label;
        ErrorRecord error;
        QString text;
        ErrorBlock::Variant variant;
        QStringList expected;
    };
    const Case cases[] = {
        {"utility block with text", full, QStringLiteral("  Error occured. Sub: Init  "),
         ErrorBlock::Variant::Utility,
         {Stars, "ERROR", Stars, "  Error occured. Sub: Init  ", "Error Number      : -2147217843",
          "Error Description : Login failed", "Error DLLErrorNum : 1045",
          "Error Source      : QOVA.clsData", Stars}},
        {"blank text leaves its line out; number 0 and empty texts keep every line", empty,
         QStringLiteral("   "), ErrorBlock::Variant::Utility,
         {Stars, "ERROR", Stars, "Error Number      : 0", "Error Description : ",
          "Error DLLErrorNum : 0", "Error Source      : ", Stars}},
        {"management program", full, QStringLiteral("Error occured while listing users. Sub: ListUser"),
         ErrorBlock::Variant::WithDateTime,
         {Stars, "ERROR", Stars, "Error occured while listing users. Sub: ListUser",
          "Error Date/Time   : 31/01/2024  17:42:05", "Error Number      : -2147217843",
          "Error Description : Login failed", "Error DLLErrorNum : 1045",
          "Error Source      : QOVA.clsData", Stars}},
        {"session log", full, QString(), ErrorBlock::Variant::WithoutSource,
         {Stars, "ERROR", Stars, "Error Date/Time   : 31/01/2024  17:42:05",
          "Error Number      : -2147217843", "Error Description : Login failed",
          "Error DLLErrorNum : 1045", Stars}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ErrorBlock::lines(c.error, c.text, c.variant, when), c.expected);
    }
    for (const QString &label : {ErrorBlock::NumberLabel, ErrorBlock::DescriptionLabel,
                                 ErrorBlock::OsErrorLabel, ErrorBlock::SourceLabel,
                                 ErrorBlock::DateTimeLabel}) {
        EXPECT_EQ(label.size(), 20);
        EXPECT_EQ(label.indexOf(u':'), 18);
    }
}

TEST(ErrorBlockTest, StampsOfLogLines)
{
    const QDateTime when(QDate(2024, 1, 31), QTime(7, 2, 5));
    struct Case {
        QString message;
        bool timeStamp;
        QString expected;
    };
    const Case cases[] = {
        {"Started", true, "2024-01-31 07:02:05 Started"},
        {"Started", false, "Started"},
        {"   ", true, "   "},
        {"", true, ""},
        {"\t", true, "2024-01-31 07:02:05 \t"}, // only U+0020 counts as blank
        {" x ", true, "2024-01-31 07:02:05  x "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RotatingLog::stampedLine(c.message, c.timeStamp, when), c.expected) << c.message.toStdString();
    // Midnight still prints its time.
    EXPECT_EQ(RotatingLog::stampedLine("x", true, QDateTime(QDate(2024, 2, 1), QTime(0, 0))),
              QStringLiteral("2024-02-01 00:00:00 x"));
}

TEST(ErrorBlockTest, WriteLogStampsLikeTheRuleAndOmittedStampIsBare)
{
    QTemporaryDir tmp;
    const QString logFile = QDir(tmp.path()).filePath(QStringLiteral("Component.log"));
    const clsUtility util;
    EXPECT_EQ(util.WriteLog(logFile, QStringLiteral("stamped"), true), 0);
    EXPECT_EQ(util.WriteLog(logFile, QStringLiteral("bare")), 0);
    EXPECT_EQ(util.WriteLog(logFile, QStringLiteral("   "), true), 0);
    EXPECT_EQ(util.WriteLog(logFile, QString(), true), 0);
    EXPECT_EQ(util.WriteLog(logFile, QStringLiteral("Ä€ UTF-8"), false), 0);
    const QStringList lines = readLines(RotatingLog::liveFileName(logFile));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\A\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d stamped\\z"))
                    .match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_EQ(lines.mid(1), QStringList({"bare", "   ", "", "Ä€ UTF-8"}));
}

TEST(ErrorBlockTest, LogErrorWritesTheStampedBlockAfterShowingTheText)
{
    QTemporaryDir tmp;
    const clsUtility util;
    const ErrorRecord error{91, QStringLiteral("Object variable not set"), 0, QStringLiteral("QOVARules")};
    const QRegularExpression stamp(QStringLiteral("\\A\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "));

    struct Case {
        QString text;
        bool show;
        bool rotating;
        int lines;
    };
    const Case cases[] = {
        {QStringLiteral("QOVARules: Error occured. Sub: Run, Module: clsMain"), true, true, 9},
        {QString(), true, true, 8}, // an empty box still shows
        {QStringLiteral("no box"), false, false, 9},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString logFile = QDir(tmp.path()).filePath(QStringLiteral("Rules%1.log").arg(++n));
        const QString written = c.rotating ? RotatingLog::liveFileName(logFile) : logFile;
        QStringList shown;
        bool logExistedWhenShown = true;
        MessageSink::setInstance(std::make_shared<LogMessageSink>(
            [&](const QString &text, int style, const QString &title) {
                shown << text;
                EXPECT_EQ(style, 48);
                EXPECT_EQ(title, QStringLiteral("ORVANTE Notification Server"));
                logExistedWhenShown = QFileInfo::exists(written);
            }));

        EXPECT_EQ(util.LogError(logFile, error, c.text, c.show, c.rotating), 0);
        MessageSink::setInstance(nullptr);

        if (c.show) {
            EXPECT_EQ(shown, QStringList{c.text});
            EXPECT_FALSE(logExistedWhenShown);
        } else {
            EXPECT_TRUE(shown.isEmpty());
        }
        QStringList lines = readLines(written);
        ASSERT_EQ(lines.size(), c.lines);
        for (QString &line : lines) {
            ASSERT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();
            line.remove(0, 20);
        }
        EXPECT_EQ(lines, ErrorBlock::lines(error, c.text));
    }
}

} // namespace
