#pragma once

#include "impexp/ImpExpContext.h"

#include <QObject>
#include <QString>

namespace impexp {

// The import/export component as the console reaches it, by member name.
// Every Manager of a thread shares one state (ImpExpContext); releasing the
// last closes the component's windows. No member throws.
class Manager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString LogFile READ LogFile WRITE setLogFile)

public:
    static constexpr auto ProgID = "QOVAImpExp.Manager";

    // Makes the class creatable by its ProgID in this process.
    static void registerClass();

    explicit Manager(QObject *parent = nullptr);
    ~Manager() override;

    QString LogFile() const;
    void setLogFile(const QString &path);

    // Opens the server database, and at a client the local one, as a test
    // and closes them again; sets the ready flag when both opened.
    Q_INVOKABLE void Init(const QString &p_ClientDBString, const QString &p_RemoteDBString, qint32 p_Runfor,
                          const QString &LogFile = QString());
    // 1 when the wizard was shown, whatever the user did in it; 0 refused.
    Q_INVOKABLE qint32 ImportContacts(qint32 User_ID);
    // 1 when the export window was shown; 0 refused.
    Q_INVOKABLE qint32 ExportContacts(qint32 User_ID);

private:
    static bool initialised(const QString &logLine);
    // The user's row by the given statement; false after the refusal box and
    // log line. Takes the user's rights.
    static bool checkUser(const QString &sql, const QString &box, const QString &logLine);
};

} // namespace impexp
