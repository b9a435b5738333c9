#include "testing/db/SqlScript.h"

#include <QFile>
#include <QRegularExpression>

namespace {

bool onlyBlanks(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

} // namespace

QStringList SqlScript::split(const QString &script)
{
    static const QRegularExpression delimiterLine(
        QStringLiteral("^[ \\t]*DELIMITER[ \\t]+(\\S+)[ \\t]*$"),
        QRegularExpression::CaseInsensitiveOption);

    QStringList statements;
    QString delimiter = QStringLiteral(";");
    QString current;
    const qsizetype n = script.size();
    qsizetype i = 0;
    bool lineStart = true;

    auto finish = [&]() {
        const QString statement = current.trimmed();
        if (!statement.isEmpty())
            statements << statement;
        current.clear();
    };

    while (i < n) {
        if (lineStart && onlyBlanks(current)) {
            qsizetype end = script.indexOf(QLatin1Char('\n'), i);
            if (end < 0)
                end = n;
            const QString line = script.mid(i, end - i).trimmed();
            const auto match = delimiterLine.match(line);
            if (match.hasMatch()) {
                delimiter = match.captured(1);
                current.clear();
                i = end + 1;
                continue;
            }
        }
        lineStart = false;
        const QChar c = script.at(i);
        const QChar next = i + 1 < n ? script.at(i + 1) : QChar();

        if (c == QLatin1Char('\n')) {
            current += c;
            lineStart = true;
            ++i;
            continue;
        }
        // "-- " comments need a blank after the dashes, as in MariaDB.
        const bool dashComment = c == QLatin1Char('-') && next == QLatin1Char('-')
            && (i + 2 >= n || script.at(i + 2).isSpace());
        if (dashComment || c == QLatin1Char('#')) {
            while (i < n && script.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            current += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            // Quoted text or name: doubled quotes, and backslash escapes in texts.
            current += c;
            ++i;
            while (i < n) {
                const QChar q = script.at(i);
                current += q;
                ++i;
                if (q == QLatin1Char('\\') && c != QLatin1Char('`') && i < n) {
                    current += script.at(i);
                    ++i;
                } else if (q == c) {
                    if (i < n && script.at(i) == c) {
                        current += c;
                        ++i;
                    } else {
                        break;
                    }
                }
            }
            continue;
        }
        if (script.mid(i, delimiter.size()) == delimiter) {
            finish();
            i += delimiter.size();
            continue;
        }
        current += c;
        ++i;
    }
    finish();
    return statements;
}

QStringList SqlScript::readFile(const QString &path, QString *errorText)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (errorText)
            *errorText = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return {};
    }
    return split(QString::fromUtf8(file.readAll()));
}
