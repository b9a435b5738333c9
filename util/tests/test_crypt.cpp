#include "util/clsUtility.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

const QString Password = QStringLiteral("correct horse \u00E9");

TEST(CryptTest, RoundTripsAndSaltsEveryCall)
{
    const clsUtility util;
    for (const QString &text : {QString(), QStringLiteral("Provider=SQLOLEDB;Password=x"),
                               QStringLiteral("\u00C4\u00D6\u00FC \u20AC \u6F22\u5B57 \U0001F600")}) {
        const QString sealed = util.Encrypt(text, Password);
        if (!text.isEmpty()) {
            EXPECT_FALSE(sealed.contains(text));
        }
        EXPECT_EQ(util.Decrypt(sealed, Password), text);
    }
    const QString a = util.Encrypt(QStringLiteral("same"), Password);
    const QString b = util.Encrypt(QStringLiteral("same"), Password);
    EXPECT_NE(a, b);
}

TEST(CryptTest, WrongPasswordTamperingAndCutTextsFail)
{
    const clsUtility util;
    const QString sealed = util.Encrypt(QStringLiteral("the ERP password"), Password);
    const QByteArray message = QByteArray::fromBase64(sealed.toLatin1());

    auto flipped = [&](qsizetype at) {
        QByteArray m = message;
        m[at] = char(m[at] ^ 0x01);
        return QString::fromLatin1(m.toBase64());
    };
    const struct {
        const char *label;
        QString text;
        QString password;
    } cases[] = {
        {"wrong password", sealed, QStringLiteral("correct horse e")},
        {"empty password", sealed, QString()},
        {"flipped version byte", flipped(0), Password},
        {"flipped salt byte", flipped(5), Password},
        {"flipped ciphertext byte", flipped(1 + 16 + 12 + 2), Password},
        {"flipped tag byte", flipped(message.size() - 1), Password},
        {"cut text", sealed.left(sealed.size() - 8), Password},
        {"cut to the header", QString::fromLatin1(message.left(20).toBase64()), Password},
        {"not Base64", QStringLiteral("@@not base64@@"), Password},
        {"non-ASCII", sealed + QStringLiteral("\u00E9"), Password},
        {"empty", QString(), Password},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_THROW(util.Decrypt(c.text, c.password), ErrorException);
    }
}

} // namespace
