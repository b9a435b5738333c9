#pragma once

#include "common/JobSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the job editor holds between its controls and the database: the
// common fields, both job types' fields and the database wizard's source
// state. The windows copy their controls in before a check or a save.
struct JobEditorState {
    enum FetchType { Database = 0, TextFiles = 1 };

    QString Job_id; // decimal id, empty for a new job
    QString LoadedJobName;
    int CurrentPage = 0;

    QString jobName;
    int fetchType = Database;
    QString interval = QStringLiteral("10");
    bool autostart = true;
    QString accountKey; // "AC" + id of the checked connection, empty for none

    // Set only by a successful connection test.
    QString SourceDBType;
    QString SourceConnectionString;
    QString tableName;
    QString statusColumn;
    QString idColumn;
    QStringList SourceColumns; // "name,type" per source column, then one empty entry
    QList<JobSettings::MappingRow> mapping; // grid order
    // The stored source was taken as it was, untested: it could not be reached
    // and its settings are unchanged, so its columns' types cannot be read.
    bool sourceKept = false;

    QString unsent;
    QString sent;
    QString error;
    bool allFiles = true;
    QString extension;
    QString maxSent = QStringLiteral("1000");
    QString maxError = QStringLiteral("1000");

    bool isNewJob() const { return Job_id.trimmed().isEmpty(); }
    qint16 typeValue() const { return fetchType == Database ? 1 : 2; }

    // The settings text of the chosen type, as the data fetching agent reads it.
    QString settingsText() const;
    // Fills the fields of the stored type from its text: 1 database, any
    // other text folders. The mapping is left to the grid.
    void readSettings(int type, const QString &text);
    // Takes the source part of a stored database job's text: kind word,
    // connection string, table, columns and the mapping of the grid's rows.
    void keepStoredSource(const QString &storedText);
};
