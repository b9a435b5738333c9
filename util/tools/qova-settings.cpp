// Writes the database settings of a fresh installation into the registry
// file. Secrets are read from standard input, never from the command line, and
// never printed.
#include "util/Substitution.h"
#include "util/clsUtility.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {

int fail(const QString &reason)
{
    std::fprintf(stderr, "qova-settings: %s\n", qUtf8Printable(reason));
    return 1;
}

int usage()
{
    return fail(QStringLiteral("usage: qova-settings erp <user> <data source> <dbtype> | "
                               "server <dbtype> | system-password | encode (secrets on standard input)"));
}

// One line of standard input without its line end; echo off on a terminal.
bool readSecretLine(QString *line)
{
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal && tcgetattr(STDIN_FILENO, &saved) == 0) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string text;
    const bool ok = static_cast<bool>(std::getline(std::cin, text)) || !text.empty();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputc('\n', stderr);
    }
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    *line = QString::fromStdString(text);
    return ok;
}

// Encode drops these characters, and ";" separates the parts.
bool storable(const QString &part)
{
    return Substitution::keepsAll(part) && !part.contains(u';');
}

int writeErp(const QStringList &args)
{
    if (args.size() != 3)
        return usage();
    const QString &user = args.at(0);
    const QString &dataSource = args.at(1);
    const QString &dbType = args.at(2);
    QString password;
    if (!readSecretLine(&password))
        return fail(QStringLiteral("no password on standard input"));
    if (!storable(user))
        return fail(QStringLiteral("the user holds a character that cannot be stored"));
    if (!storable(password))
        return fail(QStringLiteral("the password holds a character that cannot be stored"));
    if (!storable(dataSource))
        return fail(QStringLiteral("the data source holds a character that cannot be stored"));
    const clsUtility util;
    const QString stored = util.Encode(user + u';' + password + u';' + dataSource);
    if (!util.WriteRegistry_ORVANTE(QStringLiteral("ConParam"), stored, false)
        || !util.WriteRegistry_ORVANTE(QStringLiteral("DBType"), dbType, false))
        return fail(QStringLiteral("the registry file could not be written"));
    return 0;
}

int writeServer(const QStringList &args)
{
    if (args.size() != 1)
        return usage();
    QString connectionString;
    if (!readSecretLine(&connectionString) || connectionString.isEmpty())
        return fail(QStringLiteral("no connection string on standard input"));
    const clsUtility util;
    if (!util.WriteRegistry_QOVA(QStringLiteral("ConParam"), connectionString, true)
        || !util.WriteRegistry_QOVA(QStringLiteral("DBType"), args.at(0), false))
        return fail(QStringLiteral("the registry file could not be written"));
    return 0;
}

// The SYSTEM user's first password: the server hashes it when it creates
// that user, and never reads it again afterwards.
int writeSystemPassword(const QStringList &args)
{
    if (!args.isEmpty())
        return usage();
    QString password;
    if (!readSecretLine(&password) || password.isEmpty())
        return fail(QStringLiteral("no password on standard input"));
    if (!clsUtility().WriteRegistry_QOVA(QStringLiteral("InitialSystemPassword"), password, false))
        return fail(QStringLiteral("the registry file could not be written"));
    return 0;
}

int encode(const QStringList &args)
{
    if (!args.isEmpty())
        return usage();
    QString text;
    if (!readSecretLine(&text))
        return fail(QStringLiteral("no text on standard input"));
    std::printf("%s\n", qUtf8Printable(clsUtility().Encode(text)));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (command == QLatin1String("erp"))
        return writeErp(args);
    if (command == QLatin1String("server"))
        return writeServer(args);
    if (command == QLatin1String("system-password"))
        return writeSystemPassword(args);
    if (command == QLatin1String("encode"))
        return encode(args);
    return usage();
}
