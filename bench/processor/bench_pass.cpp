// Rows per second of the message processor's processing pass on the test
// MariaDB server: passes of 25 received rows (the poll batch of the default
// 5-second interval) against 20 active rules of every condition kind, with
// distribution, reply and alert actions. The processor is started by
// StartManager; its timer is held, and each pass is run on its thread by
// raising the poll tick. Needs QOVA_TEST_DB (or QOVA_DB_HOST and the others).
#include "common/CTimeout.h"
#include "common/CallerIdentity.h"
#include "platform/com/Apartment.h"
#include "processor/CManager.h"
#include "processor/ProcessorEngine.h"
#include "processor/tests/ProcessorTestBed.h"
#include "testing/db/TestDatabase.h"
#include "testing/plugins/AgentTestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using QOVAMessageProcessor::ProcessorEngine;

namespace {

constexpr int Rows = 25;
constexpr int RuleCount = 20;
constexpr int Passes = 20;

QString sender(int i)
{
    return QStringLiteral("44770090%1").arg(i % 10, 3, 10, QLatin1Char('0'));
}

// Twenty rules: the condition kind turns over every rule, the action every
// third, so that each row matches some rules and fails others.
void addRules(ProcessorTestBed &bed, int in1, int in2, int out, const QList<int> &users)
{
    const QString outId = QString::number(out);
    for (int k = 0; k < RuleCount; ++k) {
        StoredRule rule;
        switch (k % 5) {
        case 0:
            rule.people = StoredRule::Condition{false, true, false, {sender(k), sender(k + 1), sender(k + 2)}};
            break;
        case 1:
            rule.words = StoredRule::Condition{k % 2 == 0, true, false, {QStringLiteral("BAL"), QStringLiteral("ORDER")}};
            break;
        case 2:
            rule.words = StoredRule::Condition{false, k % 2 == 0, true, {QStringLiteral("STAT"), QStringLiteral("MORE")}};
            break;
        case 3:
            rule.accounts = StoredRule::Condition{false, true, false, {QString::number(k % 2 == 0 ? in1 : in2)}};
            break;
        default: {
            const QDateTime start = QDateTime(QDate(2024, 3, 1), QTime(k % 2 == 0 ? 0 : 11, 0));
            rule.dateWindow = StoredRule::DateWindow{start, start.addSecs(3600 * 11)};
            break;
        }
        }
        switch (k % 3) {
        case 0:
            rule.distUsers = QStringList{QString::number(users.at(k % users.size())),
                                         QString::number(users.at((k + 1) % users.size()))};
            break;
        case 1:
            rule.reply = StoredRule::Reply{QStringLiteral("Thank you, your request %1 is noted").arg(k), outId};
            break;
        default:
            rule.alert = StoredRule::Alert{QStringLiteral("@@SENDER@@ wrote: @@SMS@@"), outId,
                                           {QStringLiteral("447700900100"), QStringLiteral("+447700900101")}};
            break;
        }
        bed.addRule(QStringLiteral("Bench %1").arg(k + 1), k + 1, rule);
    }
}

void addRows(ProcessorTestBed &bed, int in1, int in2)
{
    static const char *const texts[] = {"BAL please", "STAT", "ORDER 12 URGENT", "hello there", "stat more"};
    for (int i = 0; i < Rows; ++i)
        bed.addReceived(i % 2 == 0 ? in1 : in2, sender(i), QString::fromLatin1(texts[i % 5]));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!TestDatabase::available()) {
        std::printf("skipped: %s\n", qPrintable(TestDatabase::unavailableReason()));
        return 0;
    }
    AgentTestEnvironment env(1000); // real timer periods: the poll tick is held anyway
    TestDatabase db;
    if (!env.isValid() || !db.isValid() || !env.setServerDatabase(db.connectionString())) {
        std::printf("no database: %s\n", qPrintable(db.errorText()));
        return 1;
    }
    ProcessorTestBed bed(db);
    const int systemUser = bed.addUser(QStringLiteral("SYSTEM"));
    QList<int> users;
    for (int i = 1; i <= 4; ++i)
        users << bed.addUser(QStringLiteral("user%1").arg(i));
    for (int i = 0; i < 10; i += 2)
        bed.addContact(sender(i), QStringLiteral("Contact %1").arg(i));
    const int in1 = bed.addAccount(QStringLiteral("in1"));
    const int in2 = bed.addAccount(QStringLiteral("in2"));
    const int out = bed.addAccount(QStringLiteral("out"), QStringLiteral("5555"), 1, 1);
    addRules(bed, in1, in2, out, users);

    QOVAMessageProcessor::CManager manager;
    if (manager.StartManager(QString::number(systemUser), callerIdentity(), QStringLiteral("MYSQL"),
                             db.connectionString(), env.home() + QStringLiteral("/QOVAMessageProcessor.log")) != 1) {
        std::printf("the processor did not start\n");
        return 1;
    }
    Apartment &apartment = *manager.apartment();
    const int loaded = apartment.call<ProcessorEngine>([](ProcessorEngine &engine) {
        engine.pollTimer().StopTimer();
        return int(engine.ruleParser().RuleCount());
    });
    std::printf("set-up: MariaDB %s:%d, %d rules loaded, %d passes of %d received rows, no keyword processors\n",
                qPrintable(db.host()), db.port(), loaded, Passes, Rows);

    // One pass on the processor's thread, timed there; the timer that the
    // pass restarts is held again before the next.
    std::vector<double> seconds;
    for (int p = 0; p < Passes; ++p) {
        addRows(bed, in1, in2);
        seconds.push_back(apartment.call<ProcessorEngine>([](ProcessorEngine &engine) {
            QElapsedTimer timer;
            timer.start();
            emit engine.pollTimer().Timeout();
            const double elapsed = double(timer.nsecsElapsed()) / 1e9;
            engine.pollTimer().StopTimer();
            return elapsed;
        }));
    }
    manager.StopManager();

    const int waiting = bed.count(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL_IN WHERE RULESTAT = 0 OR AGENTSTAT = 0"));
    const int failed = bed.count(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL_IN WHERE RULESTAT = -1"));
    const int matched = bed.count(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL_IN WHERE RULESTAT = 2"));
    const int inbox = bed.count(QStringLiteral("SELECT COUNT(*) FROM SMS_USERMESSAGE"));
    const int queued = bed.count(QStringLiteral("SELECT COUNT(*) FROM SMS_MESSAGE_POOL"));
    std::printf("work per pass: %d of %d rows matched a rule, %d inbox rows, %d queued replies and alerts\n",
                matched / Passes, Rows, inbox / Passes, queued / Passes);

    std::sort(seconds.begin(), seconds.end());
    double total = 0;
    for (double s : seconds)
        total += s;
    const double median = seconds[seconds.size() / 2];
    std::printf("processing pass, %d rows against %d rules: median %.1f ms per pass, %.0f rows/s "
                "(mean %.0f rows/s, best %.0f rows/s)\n",
                Rows, loaded, median * 1e3, Rows / median, Rows * Passes / total, Rows / seconds.front());
    return loaded == RuleCount && waiting == 0 && failed == 0 ? 0 : 1;
}
