#pragma once

#include "platform/com/Apartment.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <memory>
#include <vector>

// One server program ("QOVASMPP34ThreadMGR", ...) inside the process: it owns
// the apartments of that server's objects. Its id, from GetProcessID, stands
// for the server process id: ending the host by that id stops its objects and
// joins their threads. Ids are unique within the process, never reused, and
// have nothing to do with operating-system process ids; no signal is ever sent.
class ServerHost
{
public:
    static std::shared_ptr<ServerHost> create(const QString &programName);
    // The program's running host in this process, created anew when there is
    // none yet or the last one has ended (one per program name).
    static std::shared_ptr<ServerHost> running(const QString &programName);
    ~ServerHost(); // end()

    ServerHost(const ServerHost &) = delete;
    ServerHost &operator=(const ServerHost &) = delete;

    QString programName() const { return m_programName; }
    qint32 GetProcessID() const { return m_id; }

    // A new object of this server on its own thread. Null once the host has
    // ended; an apartment whose factory failed is returned (not running, with
    // its error) but not kept.
    std::shared_ptr<Apartment> createApartment(Apartment::Factory factory, const QString &name = QString());
    // Stops one object and forgets it; false when it is not one of this host's.
    bool releaseApartment(const std::shared_ptr<Apartment> &apartment);
    QList<std::shared_ptr<Apartment>> apartments() const;

    // Stops every object of the host and joins its threads; the host then
    // leaves the lookup by id. Idempotent.
    void end();
    bool isEnded() const;

    // The running host with this id, or null.
    static std::shared_ptr<ServerHost> find(qint32 processId);
    // Ends the host with this id; false when no running host has it.
    static bool endProcess(qint32 processId);

private:
    ServerHost(const QString &programName, qint32 id);

    const QString m_programName;
    const qint32 m_id;
    mutable QMutex m_mutex;
    QMutex m_endMutex; // a second end() returns only once the first has joined
    std::vector<std::shared_ptr<Apartment>> m_apartments;
    bool m_ended = false;
};
