#include "server/runtime/UserPassword.h"

#include "common/ErrorRecord.h"
#include "common/Windows1252.h"
#include "server/runtime/Service.h"
#include "util/TextReaders.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

const auto Scheme = QStringLiteral("pbkdf2-sha256");
constexpr int HashBytes = 32;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray secret = password.toUtf8();
    QByteArray out(HashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), HashBytes, reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        throw ErrorException(-1, QStringLiteral("The password hash could not be computed."),
                             QStringLiteral("UserPassword"));
    return out;
}

QString shifted(const QString &text, int shift, const char *source)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const int code = Windows1252::byteFor(c);
        const int moved = code + shift;
        if (code < 0 || moved < 0 || moved > 255)
            throw ErrorException(5, QStringLiteral("Invalid procedure call or argument"),
                                 QString::fromLatin1(source));
        out += Windows1252::toUnicode(QByteArray(1, char(moved)));
    }
    return out;
}

} // namespace

QString UserPassword::hash(const QString &password, int iterations)
{
    QByteArray salt(SaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), SaltBytes) != 1)
        throw ErrorException(-1, QStringLiteral("No random salt could be made."), QStringLiteral("UserPassword"));
    const QByteArray digest = derive(TextReaders::trimBlanks(password), salt, iterations);
    return QStringLiteral("$%1$%2$%3$%4")
        .arg(Scheme, QString::number(iterations), QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(digest.toBase64()));
}

bool UserPassword::isHash(const QString &stored)
{
    const QStringList f = stored.split(u'$');
    if (f.size() != 5 || !f.at(0).isEmpty() || f.at(1) != Scheme || f.at(3).isEmpty() || f.at(4).isEmpty())
        return false;
    bool ok = false;
    const int iterations = f.at(2).toInt(&ok);
    return ok && iterations >= MinIterations && iterations <= MaxIterations;
}

bool UserPassword::isMalformedHash(const QString &stored)
{
    return stored.startsWith(u'$' + Scheme + u'$') && !isHash(stored);
}

bool UserPassword::isLegacy(const QString &stored)
{
    static const QRegularExpression hex(QStringLiteral("\\A(?:[0-9A-Fa-f]{4})+\\z"));
    if (!hex.match(stored).hasMatch())
        return false;
    try {
        DecodePassword(stored);
        return true;
    } catch (const ErrorException &) {
        return false;
    }
}

bool UserPassword::verify(const QString &password, const QString &stored)
{
    const QString typed = TextReaders::trimBlanks(password);
    if (isHash(stored)) {
        const QStringList f = stored.split(u'$');
        const QByteArray salt = QByteArray::fromBase64(f.at(3).toLatin1());
        const QByteArray expected = QByteArray::fromBase64(f.at(4).toLatin1());
        if (salt.isEmpty() || expected.size() != HashBytes)
            return false;
        const QByteArray actual = derive(typed, salt, f.at(2).toInt());
        return CRYPTO_memcmp(actual.constData(), expected.constData(), HashBytes) == 0;
    }
    if (isLegacy(stored))
        return DecodePassword(stored) == typed;
    return false;
}

QString UserPassword::EncodePassword(const QString &password)
{
    return Service::HexEncode(shifted(TextReaders::trimBlanks(password), PasswordShift, "EncodePassword"));
}

QString UserPassword::DecodePassword(const QString &stored)
{
    return shifted(TextReaders::trimBlanks(Service::HexDecode(stored)), -PasswordShift, "DecodePassword");
}
