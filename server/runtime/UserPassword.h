#pragma once

#include <QString>

// How SMS_USERS.PASSWORD is kept: a salted PBKDF2-HMAC-SHA256 hash in the
// text form "$pbkdf2-sha256$<iterations>$<salt b64>$<hash b64>". The older
// form (every character raised by a fixed shift, in hex form) is still read
// so that such a user can log in once; the login then stores a hash.
// Passwords are trimmed of blanks at both ends wherever set or checked.
class UserPassword
{
public:
    static constexpr int Iterations = 120000;
    // A stored count outside these bounds is a malformed entry: a huge one
    // would hold the login for hours.
    static constexpr int MinIterations = 1000;
    static constexpr int MaxIterations = 10000000;
    static constexpr int SaltBytes = 16;
    static constexpr int PasswordShift = 3;

    // A new hash text of the trimmed password, with a random salt; the
    // iteration count is part of the text, so verify() follows it.
    static QString hash(const QString &password, int iterations = Iterations);
    // Whether the password matches the stored text, hash or older form.
    static bool verify(const QString &password, const QString &stored);

    // A hash text whose iteration count is within the bounds.
    static bool isHash(const QString &stored);
    // Text of the hash scheme that is no readable hash: no password matches it.
    static bool isMalformedHash(const QString &stored);
    // The older form: a non-empty hex form whose characters unshift.
    static bool isLegacy(const QString &stored);

    // The older form. Throw ErrorException 5 when a shifted code leaves the
    // 8-bit range (or, decoding, the stored text is not a hex form: 13).
    static QString EncodePassword(const QString &password);
    static QString DecodePassword(const QString &stored);
};
