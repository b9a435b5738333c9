// The old-message clean-up window on the test MariaDB server: 100,000
// outgoing rows listed in the background (time to the first rows, to the
// end, memory), then 10,000 of them marked and deleted in one go.
// Needs QOVA_TEST_DB (or QOVA_DB_HOST and the others).
#include "platform/sink/MessageSink.h"
#include "platform/sink/TestMessageSink.h"
#include "server/compose/MessageGrid.h"
#include "server/compose/MessageSelection.h"
#include "server/compose/frmPurgeOld.h"
#include "server/runtime/RuntimeState.h"
#include "testing/db/TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Rows = 100000;
constexpr int Marked = 10000;

bool fill(TestDatabase &db)
{
    for (int start = 0; start < Rows; start += 1000) {
        QStringList rows;
        QVariantList values;
        for (int i = start; i < start + 1000; ++i) {
            rows << QStringLiteral("(3, 1, 9999, ?, ?, '100', '2024-03-01', '08:00:00')");
            values << QStringLiteral("4917%1").arg(i, 7, 10, QLatin1Char('0')) << QStringLiteral("Old message %1").arg(i);
        }
        QSqlQuery q = db.exec(QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (ACCOUNT_ID, USER_ID, AGENT_ID, MESSAGE_TO, "
                                             "MESSAGE_TEXT, SENDER_ADDRESS, CREATE_DATE, CREATE_TIME) VALUES ")
                                  + rows.join(u','),
                              values);
        if (q.lastError().isValid())
            return false;
    }
    return true;
}

// Resident memory in kB.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!TestDatabase::available()) {
        std::printf("skipped: %s\n", qPrintable(TestDatabase::unavailableReason()));
        return 0;
    }
    TestDatabase db(TestDatabase::Contents::ServerOnly);
    if (!db.isValid() || !fill(db)) {
        std::printf("no database: %s\n", qPrintable(db.errorText()));
        return 1;
    }
    QTemporaryDir home;
    auto sink = std::make_shared<TestMessageSink>();
    MessageSink::setInstance(sink);
    RuntimeState &state = RuntimeState::instance();
    state.ServerLogFile = home.path() + QStringLiteral("/QOVA.log");
    state.ServerDBString = db.connectionString();
    state.ServerDBType = QStringLiteral("MYSQL");
    std::printf("set-up: MariaDB %s:%d, %d outgoing rows, %d marked for deletion\n", qPrintable(db.host()), db.port(), Rows,
                Marked);

    MessageSelection::Choices choices;
    choices.dbType = QStringLiteral("MYSQL");
    const auto statements = MessageSelection::build(choices);
    frmPurgeOld form;
    form.setProperty("FinalSQL", statements.listSql);
    form.setProperty("countSQL", statements.countSql);
    form.setProperty("Values", statements.values);
    form.show();
    form.tmrFetchData.stop();
    const long before = residentKb();

    QElapsedTimer timer;
    timer.start();
    form.FetchMessages();
    MessageRows &shown = form.grid().shown();
    while (shown.rowCount() == 0 && form.grid().isListing())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double first = timer.nsecsElapsed() / 1e9;
    while (form.grid().isListing())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double complete = timer.nsecsElapsed() / 1e9;
    if (shown.rowCount() != Rows) {
        std::printf("the listing gave %d rows\n", shown.rowCount());
        return 1;
    }
    std::printf("listing: first rows after %.3f s, complete after %.3f s, %+ld kB resident\n", first, complete,
                residentKb() - before);

    for (int row = 0; row < Marked; ++row)
        shown.setMarked(row * (Rows / Marked), true);
    sink->enqueueResult(MessageSink::Yes);
    timer.restart();
    form.cmdDelete->click();
    const double deleted = timer.nsecsElapsed() / 1e9;
    const int left = db.scalar(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL")).toInt();
    if (left != Rows - Marked || shown.rowCount() != Rows - Marked) {
        std::printf("after the delete: %d rows in the table, %d in the grid\n", left, shown.rowCount());
        return 1;
    }
    std::printf("delete of %d marked rows in one transaction: %.3f s\n", Marked, deleted);
    MessageSink::setInstance(nullptr);
    return 0;
}
