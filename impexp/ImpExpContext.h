#pragma once

#include "common/ErrorRecord.h"
#include "impexp/ColumnMapping.h"
#include "impexp/ImpExpEnums.h"
#include "util/clsUtility.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class DbConnection;

namespace impexp {

// The component's state, one copy per thread, shared by every Manager and
// window of that thread. It lives from the thread's first Manager to its
// last; windows look it up at each use.
class ImpExpContext
{
public:
    ImpExpContext();
    ~ImpExpContext();
    ImpExpContext(const ImpExpContext &) = delete;
    ImpExpContext &operator=(const ImpExpContext &) = delete;

    static ImpExpContext &current();
    static void acquire();
    static void release();

    clsUtility gUtility;
    QString gLogFile;
    QString gRemoteDBString;
    QString gClientDBString;
    std::unique_ptr<DbConnection> gRemoteConnection;
    std::unique_ptr<DbConnection> gLocalConnection;
    qint32 gRunFor = RuntAtClient;
    qint32 gUserID = 0;
    qint32 gIsAdmin = GeneralUser;
    bool gInitDone = false;
    qint32 gImportTo = SharedFolder;
    QString gImportToID = QStringLiteral("0");
    ColumnMappingRows gColumnMapping;

    bool atClient() const { return gRunFor == RuntAtClient; }
    static QString defaultLogFile();
    // The log in use: gLogFile, or the default while Init has not set one.
    QString logFile() const;

    void writeLog(const QString &line, bool timeStamp = false) const;
    void logError(const ErrorRecord &error, const QString &text, bool showBox = false) const;
    int showMessage(const QString &text, int style) const;

    // Opens the server connection, and at a client the local one, where they
    // are closed; throws ErrorException with the driver's reason.
    void openConnections();
    void closeConnections();
    // The connection of a target: local for the local kinds.
    DbConnection &connectionFor(qint32 importTo) const;

    // The open windows, closed when the last Manager goes.
    void addWindow(QWidget *window);
    void closeWindows();

private:
    QList<QPointer<QWidget>> m_windows;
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
        const ErrorRecord error = currentErrorRecord(-1, QStringLiteral("QOVAImpExp"));
        try {
            ImpExpContext::current().logError(error, text, showBox);
        } catch (...) {
        }
        return false;
    }
}

} // namespace impexp
