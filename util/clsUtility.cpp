#include "util/clsUtility.h"

#include "common/DBType.h"
#include "platform/com/ComRegistry.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbConnection.h"
#include "platform/sink/MessageSink.h"
#include "util/ErrorBlock.h"
#include "util/RotatingLog.h"
#include "util/Substitution.h"
#include "util/TextReaders.h"
#include "util/clsCrypt.h"
#include "util/clsRegORVANTE.h"
#include "util/clsRegQOVA.h"
#include "util/clsRegQOVAClient.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

namespace {

const auto Source = QStringLiteral("QOVAUtil");
const auto ConParam = QStringLiteral("ConParam");
const auto DBTypeValue = QStringLiteral("DBType");

const ComRegistry::Registration registration(clsUtility::ProgID,
                                             [] { return std::make_unique<clsUtility>(); });

// The pieces of the ERP key's stored text, or an empty list when there are
// fewer than three.
QStringList erpPieces(const QString &storedText)
{
    if (storedText.isEmpty())
        return {};
    const QStringList pieces = Substitution::decode(storedText).split(u';');
    return pieces.size() < 3 ? QStringList() : pieces;
}

QString oracleForm(const QStringList &pieces)
{
    return QStringLiteral("Provider=ORAOLEDB.ORACLE.1;User ID=") + pieces.at(0)
        + QStringLiteral(";Password=") + pieces.at(1) + QStringLiteral(";Data Source=") + pieces.at(2)
        + QStringLiteral(";Persist Security Info=False");
}

// The paste rule of the numeric key filters for the clipboard's text. The
// clipboard exists only in a GUI application, on its GUI thread.
bool clipboardPasteAllowed(bool BlockDecimals)
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return false;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return false;
    return clsUtility::NumericPasteAllowed(data->text(), BlockDecimals);
}

} // namespace

// ---- Database settings -----------------------------------------------------

QString clsUtility::DBString() const
{
    return clsRegQOVA().ReadEntry(ConParam, QString(), true);
}

QString clsUtility::DBType() const
{
    return clsRegQOVA().ReadEntry(DBTypeValue, QStringLiteral("ORACLE"), false);
}

QString clsUtility::DBString_ORVANTE(bool NativeFormat) const
{
    const QString stored = clsRegORVANTE().ReadEntry(ConParam, QString(), false);
    if (NativeFormat)
        return Substitution::decode(stored);
    const QStringList pieces = erpPieces(stored);
    if (pieces.isEmpty())
        return QString();
    if (DBType::dialectOf(DBType_ORVANTE()) == DBType::Dialect::MySql)
        return BuildMySqlConnectionString(pieces.at(0), pieces.at(1), pieces.at(2));
    return oracleForm(pieces);
}

QString clsUtility::DBType_ORVANTE() const
{
    return clsRegORVANTE().ReadEntry(DBTypeValue, QString(), false);
}

QString clsUtility::DBString_QOVACLient() const
{
    return clsRegQOVAClient().ReadEntry(ConParam, QString(), true);
}

QString clsUtility::DBType_QOVACLient() const
{
    return clsRegQOVAClient().ReadEntry(DBTypeValue, QString(), true);
}

QString clsUtility::AppVersion() const
{
    return clsRegQOVA().ReadEntry(QStringLiteral("Version"), QString(), false);
}

bool clsUtility::WriteRegistry_ORVANTE(const QString &key, const QString &value, bool InHex) const
{
    return clsRegORVANTE().WriteEntry(key, value, InHex);
}

bool clsUtility::WriteRegistry_QOVA(const QString &key, const QString &value, bool InHex) const
{
    return clsRegQOVA().WriteEntry(key, value, InHex);
}

bool clsUtility::WriteRegistry_QOVAClient(const QString &key, const QString &value, bool InHex) const
{
    return clsRegQOVAClient().WriteEntry(key, value, InHex);
}

QString clsUtility::BuildOracleConnectionString(const QString &storedText)
{
    const QStringList pieces = erpPieces(storedText);
    return pieces.isEmpty() ? QString() : oracleForm(pieces);
}

QString clsUtility::BuildMySqlConnectionString(const QString &user, const QString &password,
                                               const QString &dataSource)
{
    static const QRegularExpression form(
        QStringLiteral("\\A([^:/;{}\\s]+)(?::([0-9]{1,5}))?/([^/;{}\\s]+)\\z"));
    const QRegularExpressionMatch m = form.match(dataSource);
    if (!m.hasMatch())
        return QString();
    int port = 3306;
    if (m.hasCaptured(2)) {
        port = m.captured(2).toInt();
        if (port < 1 || port > 65535)
            return QString();
    }
    // Braces only where a value would otherwise end early or lose blanks.
    return QStringLiteral("Driver={MySQL ODBC 3.51 Driver};SERVER=") + m.captured(1)
        + QStringLiteral(";DATABASE=") + m.captured(3) + QStringLiteral(";UID=")
        + ConnectionString::odbcValue(user) + QStringLiteral(";PWD=") + ConnectionString::odbcValue(password)
        + QStringLiteral(";PORT=") + QString::number(port)
        + QStringLiteral(";OPTION=3");
}

// ---- Log members -----------------------------------------------------------

qint16 clsUtility::WriteLog(const QString &LogFile, const QString &Message, bool TimeStamp,
                            bool RotatingLog) const
{
    try {
        return ::RotatingLog(LogFile, RotatingLog).write(Message, TimeStamp) ? 0 : -1;
    } catch (...) {
        return -1; // a log writer never throws, not even on memory exhaustion
    }
}

qint16 clsUtility::LogError(const QString &LogFile, const ErrorRecord &LastErr, const QString &str,
                            bool ShowErrorMessage, bool RotatingLog) const
{
    try {
        if (ShowErrorMessage)
            ShowMessage(str, MessageSink::Exclamation);
    } catch (...) {
        // The block is still written.
    }
    try {
        const QStringList lines = ErrorBlock::lines(LastErr, str);
        return ::RotatingLog(LogFile, RotatingLog).writeLines(lines, true) ? 0 : -1;
    } catch (...) {
        return -1;
    }
}

qint16 clsUtility::ShowMessage(const QString &Msg, int msgboxstyle) const
{
    return static_cast<qint16>(MessageSink::instance().show(
        Msg, msgboxstyle, QString::fromLatin1(MessageSink::DefaultTitle)));
}

// ---- Text helpers ----------------------------------------------------------

QDateTime clsUtility::ToLocaleDate(const QDateTime &dteInput) const
{
    if (!dteInput.isValid())
        throw ErrorException(TypeMismatch, QStringLiteral("Type mismatch"), Source);
    QDateTime day = dteInput; // keeps the time zone setting
    day.setTime(QTime(0, 0));
    return day;
}

QString clsUtility::Padl(const QString &expression, qint32 finallength, const QString &padchar) const
{
    if (expression.size() >= finallength)
        return expression;
    if (padchar.isEmpty())
        throw ErrorException(InvalidArgument, QStringLiteral("Invalid procedure call or argument"), Source);
    return QString(finallength - expression.size(), padchar.at(0)) + expression;
}

bool clsUtility::NumericPasteAllowed(const QString &text, bool BlockDecimals)
{
    if (BlockDecimals) {
        const QString t = TextReaders::trimBlanks(text);
        if (t.isEmpty())
            return false;
        for (const QChar c : t) {
            if (c < u'0' || c > u'9')
                return false;
        }
        return true;
    }
    return TextReaders::readsAsNumber(text, false) && TextReaders::valLeading(text) >= 0.0;
}

bool clsUtility::Numeric(qint16 KeyVal, bool BlockDecimals) const
{
    switch (KeyVal) {
    case 3:  // copy
    case 8:  // backspace
    case 9:  // tab
    case 24: // cut
        return true;
    case 46: // "."
        return !BlockDecimals;
    case 22: // paste
        return clipboardPasteAllowed(BlockDecimals);
    default:
        return KeyVal >= 48 && KeyVal <= 57;
    }
}

bool clsUtility::IsNumericInputKey(int KeyCode, bool BlockDecimals, bool BlockSemicolons) const
{
    switch (KeyCode) {
    case 3: // copy
    case 8: // backspace
    case 9: // tab
        return true;
    case 46: // "."
        return !BlockDecimals;
    case 59: // ";"
        return !BlockSemicolons;
    case 22: // paste
        return clipboardPasteAllowed(BlockDecimals);
    default:
        return KeyCode >= 48 && KeyCode <= 57;
    }
}

bool clsUtility::CheckDBConnection(const QString &ConStr) const
{
    try {
        DbConnection connection;
        connection.setConnectTimeout(ConnectTimeout);
        if (!connection.open(ConStr, QString(), QString()))
            return false;
        connection.close();
        return true;
    } catch (...) {
        return false; // nothing is logged: the text may hold a password
    }
}

bool clsUtility::ValidateEmail(const QString &strEmail) const
{
    return strEmail.count(u'@') == 1 && strEmail.contains(u'.') && !strEmail.startsWith(u'@')
        && !strEmail.endsWith(u'.') && !strEmail.contains(QStringLiteral(".."))
        && !strEmail.contains(QStringLiteral("@.")) && !strEmail.contains(QStringLiteral(".@"));
}

QString clsUtility::Encode(const QString &str) const
{
    return Substitution::encode(str);
}

QString clsUtility::Decode(const QString &str) const
{
    return Substitution::decode(str);
}

QString clsUtility::Encrypt(const QString &str, const QString &Password) const
{
    return clsCrypt().EncryptData(str, Password);
}

QString clsUtility::Decrypt(const QString &str, const QString &Password) const
{
    return clsCrypt().DecryptData(str, Password);
}
