#include "common/SafeFileName.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(SafeFileName, KeepsAFileInsideItsFolder)
{
    struct Case {
        QString name;
        QString expected;
    };
    const QString fallback = QStringLiteral("Connection");
    const Case cases[] = {
        {QStringLiteral("ok.name"), QStringLiteral("ok.name")},
        {QStringLiteral("a/b"), QStringLiteral("a_b")},
        {QStringLiteral("x\\y"), QStringLiteral("x_y")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral(".._.._etc_passwd")},
        {QStringLiteral("/abs"), QStringLiteral("_abs")},
        {QStringLiteral(".."), fallback},
        {QStringLiteral("."), fallback},
        {QString(), fallback},
        {QStringLiteral("..."), QStringLiteral("...")},
        {QStringLiteral(".hidden"), QStringLiteral(".hidden")},
        {QStringLiteral("tab\there"), QStringLiteral("tab_here")},
        {QString::fromUtf16(u"nl\nnul\0x", 8), QStringLiteral("nl_nul_x")},
        {QStringLiteral(u"del\u007F c1\u0085"), QStringLiteral("del_ c1_")},
        {QStringLiteral(u"SMPP Gateway \u00C4\u20AC"), QStringLiteral(u"SMPP Gateway \u00C4\u20AC")},
    };
    const QDir folder(QStringLiteral("/srv/qova"));
    for (const Case &c : cases) {
        const QString safe = SafeFileName(c.name, fallback);
        EXPECT_EQ(safe, c.expected) << c.name.toStdString();
        // Whatever the name, the file lands directly in the folder.
        const QString path = QDir::cleanPath(folder.filePath(safe + QStringLiteral(".log")));
        EXPECT_EQ(QFileInfo(path).absolutePath(), folder.path()) << c.name.toStdString();
    }
}
