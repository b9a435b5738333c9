#pragma once

#include <QList>
#include <QString>

#include <optional>

class IBaseData;
struct JobEditorState;

// SMS_JOBS for the job editor, and the connections a job may send through.
// Failures throw ErrorException.
class JobRepository
{
public:
    struct Job {
        QString name;
        int type = 0;
        bool autostart = false;
        qint32 outAccountId = 0;
        QString settings;
    };
    struct Account {
        QString key; // "AC" + id
        QString text; // NAME (BIND_MODE)
    };
    struct Saved {
        qint32 id = 0;
        bool running = false;
    };

    explicit JobRepository(const QString &connectionString) : m_connectionString(connectionString) {}

    // The row alone, whatever state its connection is in; nullopt when none has the id.
    std::optional<Job> load(qint32 id) const;
    // The live transmitting connections of the console's data object, by id.
    static QList<Account> sendingAccounts(IBaseData &data);
    bool nameInUse(const QString &trimmedName) const;

    // The row (a new one when the state has no id) and its settings text, in
    // one transaction; running is the row's STATE 1 after the write.
    Saved save(const JobEditorState &state) const;

private:
    QString m_connectionString;
};
