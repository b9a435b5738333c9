#pragma once

#include "server/console/ConsoleWindows.h"

#include <QDialog>
#include <QStringList>
#include <QTimer>

// An editor stand-in registered under the console's form names: it records
// its form name and each record-naming property in the order they are set,
// then closes as soon as its modal loop runs.
class RecordingForm : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString UserId READ last WRITE setUserId)
    Q_PROPERTY(QString AccountID READ last WRITE setAccountID)
    Q_PROPERTY(QString serviceid READ last WRITE setserviceid)
    Q_PROPERTY(QString Job_id READ last WRITE setJob_id)
    Q_PROPERTY(QString EventCode READ last WRITE setEventCode)
    Q_PROPERTY(QString TaskCode READ last WRITE setTaskCode)

public:
    explicit RecordingForm(const QString &formName, QStringList &journal) : m_journal(journal)
    {
        m_journal << formName;
        QTimer::singleShot(0, this, &QDialog::reject);
    }

    QString last() const { return m_journal.last(); }
    void setUserId(const QString &v) { record("UserId", v); }
    void setAccountID(const QString &v) { record("AccountID", v); }
    void setserviceid(const QString &v) { record("serviceid", v); }
    void setJob_id(const QString &v) { record("Job_id", v); }
    void setEventCode(const QString &v) { record("EventCode", v); }
    void setTaskCode(const QString &v) { record("TaskCode", v); }

    static const QStringList &formNames()
    {
        static const QStringList names{"frmUser", "frmAccount", "frmService", "frmJob", "frmMessageProcessor",
                                       "frmRemoteEvent", "frmRemoteEventTask"};
        return names;
    }
    static void registerAll(QStringList &journal)
    {
        for (const QString &name : formNames())
            ConsoleWindows::registerWindow(name, [name, &journal](ConsoleRefresh &) {
                return std::make_unique<RecordingForm>(name, journal);
            });
    }
    static void unregisterAll()
    {
        for (const QString &name : formNames())
            ConsoleWindows::unregisterWindow(name);
    }

private:
    void record(const char *name, const QString &value)
    {
        m_journal.last() += QStringLiteral(" %1=%2").arg(QLatin1String(name), value);
    }
    QStringList &m_journal;
};
