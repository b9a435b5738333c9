#include "impexp/ExportRunner.h"

#include "impexp/ExportLineFormatter.h"
#include "platform/db/DbConnection.h"
#include "util/clsUtility.h"

#include <QDateTime>
#include <QFile>

namespace impexp {

namespace {

const QString Rule = QString(50, u'=');

QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString errorLine(const QString &built, qint32 number, const QString &description)
{
    return built + QStringLiteral("\tQOVAImpExp: Error No :") + QString::number(number)
        + QStringLiteral("\tQOVAImpExp: Error Desc :") + description;
}

} // namespace

QString ExportOutcome::message(const QString &destination) const
{
    if (noContacts)
        return QStringLiteral("No Contacts to Export.");
    if (errors)
        return QStringLiteral("Contacts export has completed with errors.\r\nPlease view Export Log for details.");
    return QStringLiteral("Contacts successfully exported to '") + destination
        + QStringLiteral("'.\r\nPlease view Export Log for details.");
}

bool ExportRunner::AppendLine(const QString &path, const QString &text, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)
        || file.write((text + QStringLiteral("\r\n")).toUtf8()) < 0) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

ExportOutcome ExportRunner::run(DbConnection &connection, bool atClient, qint32 userId, const QString &destination,
                                const QString &logFile, const Progress &progress)
{
    ExportOutcome outcome;
    const clsUtility utility;
    const auto log = [&](const QString &line) { utility.WriteLog(logFile, line, false, true); };
    QFile(destination).open(QIODevice::WriteOnly | QIODevice::Truncate);

    const std::optional<DbResultSet> rows = atClient
        ? connection.query(QStringLiteral("SELECT FNAME,MNAME,LNAME,EMAIL,ADDRESS,MOBILENO,ORGANISATION , SEX FROM "
                                          " SMS_ABCONTACTS WHERE USER_ID=?"),
                           {userId})
        : connection.query(QStringLiteral("SELECT FNAME,MNAME,LNAME,EMAIL,ADDRESS,MOBILENO,ORGANISATION ,SEX FROM "
                                          " SMS_ABCONTACTS "));
    if (rows && rows->isEmpty()) {
        outcome.noContacts = true;
        return outcome;
    }
    if (!rows) {
        outcome.errors = true;
        log(errorLine(QString(), -2147217900, connection.lastError()));
    } else {
        const int total = rows->recordCount();
        if (progress)
            progress(0, total);
        log(Rule);
        log(QStringLiteral("QOVAImpExp: Export Destination :") + destination);
        log(QStringLiteral("QOVAImpExp: Export started at  :") + now());
        DbResultSet set = *rows;
        int done = 0;
        for (set.moveFirst(); !set.isEof(); set.moveNext()) {
            QVariantList values;
            for (int field = 0; field < set.fieldCount(); ++field)
                values << set.value(field);
            const QString line = ExportLineFormatter::line(values);
            QString error;
            if (AppendLine(destination, line, &error)) {
                ++outcome.exported;
            } else {
                outcome.errors = true;
                log(errorLine(line, 75, error));
            }
            if (progress)
                progress(++done, total);
        }
    }
    log(QStringLiteral("QOVAImpExp: ") + QString::number(outcome.exported) + QStringLiteral(" records exported successfully."));
    log(QStringLiteral("QOVAImpExp: Export completed at  :") + now());
    log(Rule);
    log(QString());
    return outcome;
}

} // namespace impexp
