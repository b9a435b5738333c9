#include "util/clsCrypt.h"

#include "common/ErrorRecord.h"

#include <QByteArray>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

constexpr char Version = 1;
constexpr int SaltSize = 16;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;
constexpr int KeySize = 32;
constexpr qint32 CryptError = -2146893819; // NTE_BAD_DATA: the error number of a text that does not decrypt
const auto Source = QStringLiteral("QOVAUtil.clsCrypt");

[[noreturn]] void fail(const QString &description)
{
    throw ErrorException(CryptError, description, Source);
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

QByteArray deriveKey(const QString &password, const QByteArray &salt)
{
    const QByteArray secret = password.toUtf8();
    QByteArray key(KeySize, '\0');
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                          clsCrypt::Iterations, EVP_sha256(), KeySize,
                          reinterpret_cast<unsigned char *>(key.data())) != 1)
        fail(QStringLiteral("Key derivation failed."));
    return key;
}

unsigned char *bytes(QByteArray &a) { return reinterpret_cast<unsigned char *>(a.data()); }
const unsigned char *bytes(const QByteArray &a) { return reinterpret_cast<const unsigned char *>(a.constData()); }

} // namespace

QString clsCrypt::EncryptData(const QString &text, const QString &password) const
{
    QByteArray salt(SaltSize, '\0');
    QByteArray nonce(NonceSize, '\0');
    if (RAND_bytes(bytes(salt), SaltSize) != 1 || RAND_bytes(bytes(nonce), NonceSize) != 1)
        fail(QStringLiteral("No random data for encryption."));
    const QByteArray key = deriveKey(password, salt);
    const QByteArray plain = text.toUtf8();

    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray cipher(plain.size() + 16, '\0');
    QByteArray tag(TagSize, '\0');
    int len = 0;
    int total = 0;
    if (!ctx
        || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1
        || EVP_EncryptUpdate(ctx.get(), bytes(cipher), &len, bytes(plain), int(plain.size())) != 1)
        fail(QStringLiteral("Encryption failed."));
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), bytes(cipher) + total, &len) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, bytes(tag)) != 1)
        fail(QStringLiteral("Encryption failed."));
    total += len;
    cipher.truncate(total);

    QByteArray message;
    message.append(Version).append(salt).append(nonce).append(cipher).append(tag);
    return QString::fromLatin1(message.toBase64());
}

QString clsCrypt::DecryptData(const QString &text, const QString &password) const
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7F)
            fail(QStringLiteral("The encrypted text is not valid Base64."));
    }
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        fail(QStringLiteral("The encrypted text is not valid Base64."));
    const QByteArray &message = *decoded;
    if (message.size() < 1 + SaltSize + NonceSize + TagSize || message.at(0) != Version)
        fail(QStringLiteral("The encrypted text is not in a known form."));

    const QByteArray salt = message.mid(1, SaltSize);
    const QByteArray nonce = message.mid(1 + SaltSize, NonceSize);
    const qsizetype cipherSize = message.size() - 1 - SaltSize - NonceSize - TagSize;
    const QByteArray cipher = message.mid(1 + SaltSize + NonceSize, cipherSize);
    QByteArray tag = message.right(TagSize);
    const QByteArray key = deriveKey(password, salt);

    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray plain(cipher.size() + 16, '\0');
    int len = 0;
    int total = 0;
    if (!ctx
        || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1
        || EVP_DecryptUpdate(ctx.get(), bytes(plain), &len, bytes(cipher), int(cipher.size())) != 1)
        fail(QStringLiteral("Decryption failed."));
    total = len;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, bytes(tag)) != 1
        || EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + total, &len) != 1)
        fail(QStringLiteral("The encrypted text was changed or the password is wrong."));
    total += len;
    plain.truncate(total);
    return QString::fromUtf8(plain);
}
