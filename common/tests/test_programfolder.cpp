#include "common/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Sets or clears QOVA_HOME for one test and restores it afterwards.
class HomeGuard
{
public:
    explicit HomeGuard(std::optional<QByteArray> value)
        : m_had(qEnvironmentVariableIsSet("QOVA_HOME")), m_old(qgetenv("QOVA_HOME"))
    {
        if (value)
            qputenv("QOVA_HOME", *value);
        else
            qunsetenv("QOVA_HOME");
    }
    ~HomeGuard()
    {
        if (m_had)
            qputenv("QOVA_HOME", m_old);
        else
            qunsetenv("QOVA_HOME");
    }

private:
    bool m_had;
    QByteArray m_old;
};

QString executableFolder()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
}

} // namespace

TEST(ProgramFolder, QovaHomeWinsWhenSet)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QDir(dir.path()).canonicalPath();

    struct Case {
        const char *label;
        QString value;
    };
    const Case cases[] = {
        {"plain", path},
        {"trailing separator", path + QLatin1Char('/')},
        {"dot segment", path + QStringLiteral("/./")},
    };
    for (const Case &c : cases) {
        HomeGuard home(c.value.toLocal8Bit());
        EXPECT_EQ(programFolder(), path) << c.label;
        EXPECT_EQ(programFilePath(QStringLiteral("QOVA.log")), path + QStringLiteral("/QOVA.log")) << c.label;
    }
}

TEST(ProgramFolder, RelativeQovaHomeIsMadeAbsolute)
{
    HomeGuard home(QByteArray("qova-home"));
    EXPECT_EQ(programFolder(), QDir::current().absoluteFilePath(QStringLiteral("qova-home")));
}

TEST(ProgramFolder, UnsetOrEmptyQovaHomeGivesTheExecutablesFolder)
{
    for (const std::optional<QByteArray> &value : {std::optional<QByteArray>(), std::optional(QByteArray())}) {
        HomeGuard home(value);
        EXPECT_EQ(programFolder(), executableFolder()) << (value ? "empty" : "unset");
        EXPECT_EQ(programFilePath(QStringLiteral("a.txt")), executableFolder() + QStringLiteral("/a.txt"));
    }
}

TEST(ProgramFolder, FilePathAppendsTheNameAsGiven)
{
    HomeGuard home(QByteArray("/"));
    EXPECT_EQ(programFolder(), QStringLiteral("/"));
    EXPECT_EQ(programFilePath(QStringLiteral("x.log")), QStringLiteral("/x.log"));

    HomeGuard home2(QByteArray("/srv/qova"));
    // An absolute name is still joined under the folder, never taken over.
    EXPECT_EQ(programFilePath(QStringLiteral("/etc/passwd")), QStringLiteral("/srv/qova//etc/passwd"));
}
