#pragma once

#include "common/ErrorRecord.h"

#include <QDateTime>
#include <QObject>
#include <QString>

// The utility object every component creates for its database settings, log,
// error blocks, message boxes and small text helpers. It holds no state:
// instances may be created on any thread, in any number, and creating one
// reads nothing. Registered for creation by ProgID as "QOVAUtil.clsUtility".
//
// Log writers and registry readers never throw. Padl, ToLocaleDate, Encrypt
// and Decrypt pass their failures to the caller as ErrorException.
class clsUtility : public QObject
{
    Q_OBJECT

public:
    static constexpr auto ProgID = "QOVAUtil.clsUtility";

    explicit clsUtility(QObject *parent = nullptr) : QObject(parent) {}

    // Database settings in the registry file.
    QString DBString() const;
    QString DBType() const;                              // "ORACLE" when not set
    QString DBString_ORVANTE(bool NativeFormat = false) const;
    QString DBType_ORVANTE() const;
    QString DBString_QOVACLient() const;
    QString DBType_QOVACLient() const;
    QString AppVersion() const;
    // True when the value was written to the registry file.
    bool WriteRegistry_ORVANTE(const QString &key, const QString &value, bool InHex = false) const;
    bool WriteRegistry_QOVA(const QString &key, const QString &value, bool InHex = true) const;
    bool WriteRegistry_QOVAClient(const QString &key, const QString &value, bool InHex = false) const;

    // Log members: 0 when every line was written, -1 otherwise.
    qint16 LogError(const QString &LogFile, const ErrorRecord &LastErr, const QString &str = QString(),
                    bool ShowErrorMessage = false, bool RotatingLog = true) const;
    qint16 WriteLog(const QString &LogFile, const QString &Message, bool TimeStamp = false,
                    bool RotatingLog = true) const;
    // The button pressed; off the GUI thread, the box's default button at once.
    qint16 ShowMessage(const QString &Msg, int msgboxstyle = 48) const;

    // Text and database helpers.
    QDateTime ToLocaleDate(const QDateTime &dteInput) const; // the day at 00:00
    bool CheckDBConnection(const QString &ConStr) const;
    bool IsDebugMode() const { return false; }
    QString Padl(const QString &expression, qint32 finallength, const QString &padchar) const;
    bool Numeric(qint16 KeyVal, bool BlockDecimals = true) const;
    // The key filter of number boxes that also take ";"-separated lists:
    // digits, copy, backspace and tab; "." and ";" unless blocked; a paste
    // by NumericPasteAllowed of the clipboard's text. Cut is refused.
    bool IsNumericInputKey(int KeyCode, bool BlockDecimals, bool BlockSemicolons) const;
    bool ValidateEmail(const QString &strEmail) const;
    QString Encode(const QString &str) const;
    QString Decode(const QString &str) const;
    QString Encrypt(const QString &str, const QString &Password) const;
    QString Decrypt(const QString &str, const QString &Password) const;

    // The Oracle OLE DB string from the ERP key's stored (substituted) text
    // "user;password;data source"; "" when it has fewer than three pieces.
    static QString BuildOracleConnectionString(const QString &storedText);
    // The MySQL form for a data source written "host[:port]/database" (port
    // 3306 when left out); "" for any other data source.
    static QString BuildMySqlConnectionString(const QString &user, const QString &password,
                                              const QString &dataSource);
    // The paste rule of Numeric for a clipboard text.
    static bool NumericPasteAllowed(const QString &text, bool BlockDecimals);

    // Connect time-out of CheckDBConnection, in seconds.
    static constexpr int ConnectTimeout = 15;

    // Error numbers of the members that throw.
    static constexpr qint32 InvalidArgument = 5;  // "Invalid procedure call or argument"
    static constexpr qint32 TypeMismatch = 13;    // "Type mismatch"
};
