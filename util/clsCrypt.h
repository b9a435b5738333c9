#pragma once

#include <QString>

// Password-based encryption of texts: AES-256-GCM, the key derived from the
// password by PBKDF2-HMAC-SHA256 with a fresh salt and nonce per call. The
// text form is Base64 of: version byte, salt (16), nonce (12), ciphertext,
// tag (16). Failures throw ErrorException.
class clsCrypt
{
public:
    static constexpr int Iterations = 100000;

    QString EncryptData(const QString &text, const QString &password) const;
    // A wrong password, a changed or cut text, or bad Base64 throws; no text
    // is ever returned for them.
    QString DecryptData(const QString &text, const QString &password) const;
};
