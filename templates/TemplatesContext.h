#pragma once

#include "common/ErrorRecord.h"
#include "util/clsUtility.h"

#include <QString>
#include <QtGlobal>

#include <exception>
#include <memory>

class DbConnection;

namespace templates {

class TemplateRepository;

// Values of the component's two enumerations, as callers pass them.
enum CalledFrom : qint16 { ServerApp = 0, ClientApp = 1 };
enum LoadFor : qint16 { Selection = 0, Management = 1 };

// The component's state, one copy per thread, shared by every Manager and
// window of that thread. It lives from the thread's first Manager to its
// last; windows look it up at each use, so a window that outlives the last
// Manager finds a fresh, uninitialised state rather than a dangling one.
class TemplatesContext
{
public:
    TemplatesContext();
    ~TemplatesContext();
    TemplatesContext(const TemplatesContext &) = delete;
    TemplatesContext &operator=(const TemplatesContext &) = delete;

    // This thread's state, made on first use.
    static TemplatesContext &current();
    // Held by each Manager; the last release drops the state with its
    // connection and commands.
    static void acquire();
    static void release();

    clsUtility gUtility;
    QString gLogFile;
    QString gDBString;
    QString gDBType;
    qint16 gCalledFrom = ServerApp;
    QString gUserID;
    qint16 gLoadFor = Selection;
    qint32 gIsAdmin = 0;
    qint16 gInitDone = 0;
    QString gSelectedTemplate;
    std::unique_ptr<DbConnection> gConnection;
    std::unique_ptr<TemplateRepository> gCommands;

    bool isAdmin() const { return gIsAdmin != 0; }

    // The log in use: gLogFile, or Template.log of the program folder while
    // Init has not set one.
    QString logFile() const;
    static QString defaultLogFile();
    void writeLog(const QString &line, bool timeStamp = true) const;
    // The error block of `error` under `text`, after a warning box with the
    // text when showBox.
    void logError(const ErrorRecord &error, const QString &text, bool showBox) const;
    int showMessage(const QString &text, int style) const;

    // The prepared commands; throws while Init has not made them.
    TemplateRepository &commands() const;
    // Reads gIsAdmin for gUserID; throws on a user id that is not a number,
    // a NULL ADMIN or a database failure. A user without a row has no rights.
    void readRights();

    // Replaces the connection and the commands: false (with *error) when the
    // connection does not open. Prepare failures are the caller's to read
    // from the repository.
    bool openConnection(const QString &connectionString, QString *error);
    void closeConnection();
};

// Runs body; any exception ends in the error block of `text` (with a warning
// box when showBox) and false. Nothing escapes.
template <class Body>
bool trapped(const QString &text, bool showBox, Body body)
{
    try {
        body();
        return true;
    } catch (...) {
        const ErrorRecord error = currentErrorRecord(-1, QStringLiteral("QOVAMsgTemplates"));
        try {
            TemplatesContext::current().logError(error, text, showBox);
        } catch (...) {
        }
        return false;
    }
}

} // namespace templates
