#pragma once

#include "report/ReportProgram.h"
#include "testing/db/TestDatabase.h"

#include <QString>
#include <QTemporaryDir>

// A program folder and registry file of the test's own (QOVA_HOME,
// QOVA_REGISTRY), given back when the object goes.
class ReportHome
{
public:
    ReportHome();
    ~ReportHome();

    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    // Writes the server key's connection string and dialect word.
    void writeServerKey(const QString &connectionString, const QString &dbType) const;
    // The lines of a file in the folder, without their line ends.
    QStringList lines(const QString &name) const;
    // True when the rotated log, where error blocks and notes go, holds the text.
    bool errorLogHolds(const QString &text) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome, m_oldRegistry;
};

// Users 1 "admin" and 2 "ann" (3 deleted); connections 3 SMPP, 5 GSM, 7 HTTP
// (8 deleted); shared contacts "Ann" (44 + 7700900123) and "Bob" (no
// country code, 5550001); outgoing rows 1-11 with each state 0-10 once and
// row 12 failed; incoming rows 1-3.
void fillReportFixture(const TestDatabase &db);

// The program state the start procedure would set, on the test's database
// and program folder.
void useProgram(ReportProgram &program, const TestDatabase &db, const ReportHome &home);

// ReportInstance::raiseRunning waits on its thread, so it runs on another
// while this one serves the channel.
bool raiseFromAnotherThread(const QString &programFolder);
