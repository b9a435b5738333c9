#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The INI-formatted settings text of a data-fetching job (SMS_JOBS.SETTINGS).
//
// Writing: lines in the order they are added, each ended by CR LF, with no
// comments or blank lines. databaseJobText() and textJobText() give the job
// editor's two forms, defaultJobText() the runtime's default job.
//
// Reading works on the text in memory: section and key names compare without
// regard to case and the first match wins; a value is the text after the
// first "=" of its line, up to a NUL, with the blanks around it removed. A
// missing section or key reads as "". Values are never cut or unquoted.
class JobSettings
{
public:
    // One row of the editor's mapping grid: the queue column and the
    // displayed source column (empty when none is chosen).
    struct MappingRow {
        QString column;
        QString source;
    };

    struct DatabaseJob {
        QString dbType;
        QString connectionString;
        QString tableName;
        QString statusColumn;
        QString idColumn;
        QList<MappingRow> mapping;
        QString every;
    };

    struct TextJob {
        QString unsent;
        QString sent;
        QString error;
        QString ext;
        QString maxSent;
        QString maxError;
        QString every;
    };

    JobSettings() = default;
    explicit JobSettings(const QString &text) : m_text(text) {}

    // Writer: "[name]" and "key=value" lines, values as given.
    JobSettings &addSection(const QString &name);
    JobSettings &addValue(const QString &key, const QString &value);

    QString text() const { return m_text; }

    // Reader over text().
    QString value(const QString &section, const QString &key) const;
    static QString value(const QString &text, const QString &section, const QString &key);
    // The editor's forms read back. The mapping is left empty: its keys are
    // the queue's columns, which each reader names for itself.
    DatabaseJob databaseJob() const;
    TextJob textJob() const;

    // The editor's forms; a mapping line is key, "=", source column and one blank.
    static QString databaseJobText(const DatabaseJob &job);
    static QString textJobText(const TextJob &job);
    // The seventeen lines of the default job over the ERP's KVS$VALID_SMS,
    // reached through the server connection.
    static QString defaultJobText(const QString &serverDbType, const QString &serverDbString);

private:
    QString m_text;
};
