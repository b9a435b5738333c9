#include "util/clsUtility.h"

#include "platform/com/ComRegistry.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(RegistrationTest, CreatedByItsProgIdWithoutReadingAnything)
{
    QTemporaryDir tmp;
    // A registry file that does not exist: creating the object reads nothing.
    const ComRegistry registry(tmp.filePath(QStringLiteral("absent.reg")), tmp.path());
    EXPECT_TRUE(ComRegistry::isBuiltIn(QStringLiteral("QOVAUtil.clsUtility")));
    QString error;
    const std::unique_ptr<clsUtility> util = registry.createAs<clsUtility>(QStringLiteral("qovautil.clsutility"), &error);
    ASSERT_TRUE(util) << error.toStdString();
    EXPECT_EQ(util->Padl(QStringLiteral("7"), 8, QStringLiteral("0")), QStringLiteral("00000007"));
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("absent.reg"))));
}

} // namespace
