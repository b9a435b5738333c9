#include "server/runtime/ConnectionStringParser.h"

#include <QStringList>

namespace {

// The key of a part (before its first "=", trimmed, upper-cased) and its value.
struct Part {
    QString key;
    QString value;
};

Part split(const QString &part)
{
    const qsizetype eq = part.indexOf(u'=');
    if (eq < 0)
        return {part.trimmed().toUpper(), QString()};
    return {part.left(eq).trimmed().toUpper(), part.mid(eq + 1).trimmed()};
}

const QString DashLine = QString(43, u'-') + u' ';

} // namespace

bool ConnectionStringParser::ParseConnectionString(const QString &text, const QString &dbType,
                                                   ParsedConnection &parts)
{
    const QStringList pieces = text.split(u';');
    const QString type = dbType.toUpper();

    if (type == QLatin1String("SQL")) {
        parts.ServerDBMSName = QStringLiteral("Microsoft SQL Server");
        if (pieces.size() < 5)
            return false;
        for (const QString &piece : pieces) {
            const Part p = split(piece);
            if (p.key == QLatin1String("DATA SOURCE"))
                parts.ServerDBHost = p.value;
            if (p.key == QLatin1String("INITIAL CATALOG"))
                parts.ServerDBName = p.value;
            if (p.key == QLatin1String("USER ID"))
                parts.ServerDBUser = p.value;
            if (p.key == QLatin1String("PASSWORD"))
                parts.ServerDBPassword = p.value;
        }
        return true;
    }
    if (type == QLatin1String("ORACLE")) {
        parts.ServerDBMSName = QStringLiteral("Oracle");
        if (pieces.size() < 4)
            return false;
        for (const QString &piece : pieces) {
            const Part p = split(piece);
            if (p.key == QLatin1String("USER ID"))
                parts.ServerDBUser = p.value;
            if (p.key == QLatin1String("PASSWORD"))
                parts.ServerDBPassword = p.value;
            if (p.key == QLatin1String("DATA SOURCE")) {
                parts.ServerDBHost = OracleDescriptorPart(piece, 1);
                parts.ServerDBService = OracleDescriptorPart(piece, 2);
                parts.ServerDBPort = OracleDescriptorPart(piece, 3);
                parts.ServerDBProtocol = OracleDescriptorPart(piece, 4);
            }
        }
        return true;
    }
    if (type == QLatin1String("MYSQL")) {
        parts.ServerDBMSName = QStringLiteral("MySQL");
        if (pieces.size() < 7)
            return false;
        for (qsizetype i = 1; i < pieces.size(); ++i) { // the driver part is skipped
            const Part p = split(pieces.at(i));
            if (p.key == QLatin1String("SERVER"))
                parts.ServerDBHost = p.value;
            if (p.key == QLatin1String("DATABASE"))
                parts.ServerDBName = p.value;
            if (p.key == QLatin1String("UID"))
                parts.ServerDBUser = p.value;
            if (p.key == QLatin1String("PWD"))
                parts.ServerDBPassword = p.value;
            if (p.key == QLatin1String("PORT"))
                parts.ServerDBPort = p.value;
        }
        return true;
    }
    return true;
}

QString ConnectionStringParser::OracleDescriptorPart(const QString &descriptor, int part)
{
    static const char *const keys[] = {"HOST=", "SERVICE_NAME=", "PORT=", "PROTOCOL="};
    if (part < 1 || part > 4)
        return QString();
    const QString key = QString::fromLatin1(keys[part - 1]);
    const qsizetype at = descriptor.indexOf(key, 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    const qsizetype start = at + key.size();
    const qsizetype end = descriptor.indexOf(u')', start);
    if (end < 0)
        return QString();
    const QString value = descriptor.mid(start, end - start);
    return part == 4 ? OracleProtocolName(value) : value;
}

QString ConnectionStringParser::OracleProtocolName(const QString &text)
{
    static const char *const names[] = {"TCP", "TCP/IP with SSL", "Named Pipes", "IPC"};
    for (const char *name : names) {
        if (text == QLatin1String(name))
            return text;
    }
    return QString();
}

QString ConnectionStringParser::DatabaseInfoText(const QString &dbType, const ParsedConnection &parts)
{
    const QString type = dbType.toUpper();
    QStringList lines;
    if (type == QLatin1String("SQL")) {
        lines = {QStringLiteral("Current database information"), DashLine,
                 QStringLiteral("Type : ") + parts.ServerDBMSName, QStringLiteral("Server : ") + parts.ServerDBHost,
                 QStringLiteral("Database : ") + parts.ServerDBName, QStringLiteral("User : ") + parts.ServerDBUser,
                 DashLine};
    } else if (type == QLatin1String("ORACLE")) {
        lines = {QStringLiteral("Current database information"), DashLine,
                 QStringLiteral("Type : ") + parts.ServerDBMSName, QStringLiteral("User : ") + parts.ServerDBUser,
                 QStringLiteral("Host name : ") + parts.ServerDBHost,
                 QStringLiteral("Service name : ") + parts.ServerDBService,
                 QStringLiteral("Port : ") + parts.ServerDBPort,
                 QStringLiteral("Protocol : ") + parts.ServerDBProtocol, DashLine};
    } else if (type == QLatin1String("MYSQL")) {
        lines = {QStringLiteral("Current database information"), DashLine,
                 QStringLiteral("Type : ") + parts.ServerDBMSName, QStringLiteral("Server : ") + parts.ServerDBHost,
                 QStringLiteral("Port : ") + parts.ServerDBPort, QStringLiteral("Database : ") + parts.ServerDBName,
                 QStringLiteral("User : ") + parts.ServerDBUser, DashLine};
    }
    return lines.join(QStringLiteral("\r\n"));
}
