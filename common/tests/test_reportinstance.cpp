#include "common/FolderHash.h"
#include "common/ReportInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// A running report program's end of the socket, on a thread of its own (the
// caller blocks while it waits): takes one connection, reads one line and
// answers with `answer`, or with nothing, holding the connection open.
class Listener
{
public:
    Listener(const QString &name, std::optional<QByteArray> answer)
    {
        m_thread.reset(QThread::create([this, name, answer] {
            QLocalServer server;
            server.setSocketOptions(QLocalServer::UserAccessOption);
            const bool listening = server.listen(name);
            m_ready.release();
            if (!listening || !server.waitForNewConnection(10000))
                return;
            QLocalSocket *socket = server.nextPendingConnection();
            while (!socket->canReadLine() && socket->waitForReadyRead(5000)) {
            }
            m_received = socket->readLine();
            if (answer) {
                socket->write(*answer);
                socket->waitForBytesWritten(5000);
            }
            // Stays connected until the caller lets go.
            if (socket->state() == QLocalSocket::ConnectedState)
                socket->waitForDisconnected(10000);
        }));
        m_thread->start();
        m_ready.acquire();
    }
    ~Listener() { m_thread->wait(); }

    QByteArray received()
    {
        m_thread->wait();
        return m_received;
    }

private:
    std::unique_ptr<QThread> m_thread;
    QSemaphore m_ready;
    QByteArray m_received;
};

TEST(ReportInstance, NameFollowsTheFolderHash)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = ReportInstance::serverName(dir.path());
    EXPECT_EQ(name, QStringLiteral("QOVAMessageReport-") + folderHash(dir.path()));
    EXPECT_EQ(folderHash(dir.path()).size(), 24);
    // Another spelling of the same folder, and another folder.
    EXPECT_EQ(ReportInstance::serverName(dir.path() + QStringLiteral("/./")), name);
    QTemporaryDir other;
    EXPECT_NE(ReportInstance::serverName(other.path()), name);
}

TEST(ReportInstance, RaisedOnlyWhenTheRunningCopyAnswersOk)
{
    struct Case {
        const char *what;
        std::optional<QByteArray> answer;
        bool raised;
    };
    const Case cases[] = {
        {"ok", QByteArray("ok\n"), true},
        {"another answer", QByteArray("busy\n"), false},
        {"ok without its line end", QByteArray("ok"), false},
        {"no answer", std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        Listener listener(ReportInstance::serverName(folder.path()), c.answer);
        EXPECT_EQ(ReportInstance::raiseRunning(folder.path()), c.raised);
        EXPECT_EQ(listener.received(), QByteArray("raise\n"));
    }

    // No running copy.
    QTemporaryDir none;
    EXPECT_FALSE(ReportInstance::raiseRunning(none.path()));
}

} // namespace
