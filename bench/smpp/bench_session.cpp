// Submits per second through one session against the SMSC peer; prints, asserts nothing.
//
//   bench_smpp_session [count] [--window N] [--receipts] [--receipt-delay MS] [--log]
//
// count: submits (5000). --window: at most N outstanding submits, the rest of
// the time the event loop reads responses (default SendWindow; 0: no bound,
// responses read every 100 submits). --receipts: transceiver bind,
// registered_delivery 1, the peer sends a receipt for each accepted submit;
// the run ends with the last receipt; --receipt-delay holds each receipt
// back, so Sent records pile up in the session's store. --log: the session log on (a file in a
// temporary folder). The peer runs quiet, so the process's CPU is the
// session's own; the figures are CPU seconds per 1,000 submits (user +
// system of this process) and its peak resident memory.
#include "common/CallerIdentity.h"
#include "common/SendWindow.h"
#include "smpp/session/CSession.h"
#include "testing/smsc/SmscPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long peakResidentKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int count = 5000;
    int window = SendWindow;
    bool receipts = false;
    bool sessionLog = false;
    int receiptDelayMs = 0;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--window" && i + 1 < args.size())
            window = args[++i].toInt();
        else if (args[i] == u"--receipts")
            receipts = true;
        else if (args[i] == u"--receipt-delay" && i + 1 < args.size())
            receiptDelayMs = args[++i].toInt();
        else if (args[i] == u"--log")
            sessionLog = true;
        else
            count = args[i].toInt();
    }
    if (!SmscPeer::available()) {
        std::printf("SMSC peer unavailable: %s\n", qPrintable(SmscPeer::unavailableReason()));
        return 0;
    }
    QTemporaryDir home;
    qputenv("QOVA_HOME", home.path().toUtf8());
    SmscPeer peer;
    if (!peer.start()) {
        std::printf("SMSC peer did not start: %s\n", qPrintable(peer.errorString()));
        return 1;
    }
    QJsonObject knobs{{QStringLiteral("quiet"), true}};
    if (receipts)
        knobs.insert(QStringLiteral("auto_receipt"), QJsonObject{{QStringLiteral("delay_ms"), receiptDelayMs}});
    if (!peer.set(knobs)) {
        std::printf("SMSC peer refused the benchmark settings\n");
        return 1;
    }

    CSession session;
    session.setCallerID(callerIdentity());
    if (sessionLog)
        session.setLogFileName(home.filePath(QStringLiteral("session.log")));
    int answered = 0;
    int delivered = 0;
    QObject::connect(&session, &CSession::OnMessageStateChanged, [&](const CMessagePtr &m) {
        if (m->State == MessageStates::Delivered)
            ++delivered;
        else if (m->State != MessageStates::SendPending)
            ++answered;
    });
    const BindModes mode = receipts ? BindModes::Tranceiver : BindModes::Transmitter;
    session.CreateSession(QStringLiteral("127.0.0.1"), QString::number(peer.port()), QStringLiteral("bench"),
                          QStringLiteral("pw"), QString(), mode, InterfaceVersions::SMPP34,
                          NumberTons::tonUNKNOWN, NumericPlanIndicators::npiUnknown, QString(), sessionLog);
    if (session.SessionState() != SMSCSessionStates::SessionBOUND_TX
        && session.SessionState() != SMSCSessionStates::SessionBOUND_TRX) {
        std::printf("bind failed\n");
        return 1;
    }
    const RegisteredDelivery registered =
        receipts ? RegisteredDelivery::AckRequired : RegisteredDelivery::AckNotRequired;
    auto done = [&] { return answered >= count && (!receipts || delivered >= count); };

    // Wakes the blocking waits below now and then, should the peer fall silent.
    QTimer tick;
    tick.start(100);
    auto waitForEvents = [] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); };

    const double cpuStart = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    int sent = 0;
    while (sent < count && clock.elapsed() < 120000) {
        if (window > 0 && sent - answered >= window) {
            waitForEvents();
            continue;
        }
        const int16_t written = session.SendMessage(
            QString::number(sent), QString(), 0, QString(), QString(), NumberTons::tonInternational,
            NumericPlanIndicators::npiISDN, QStringLiteral("4911"), NumberTons::tonInternational,
            NumericPlanIndicators::npiISDN, QStringLiteral("4917%1").arg(sent), Priority::Level0, QString(),
            registered, DataCodingTypes::SMSCDefaultAlphabet, 0, QStringLiteral("benchmark text"), 0);
        if (written != 1) {
            std::printf("submit %d not written\n", sent);
            break;
        }
        ++sent;
        if (window == 0 ? sent % 100 == 0 : sent % 16 == 0)
            QCoreApplication::processEvents();
    }
    while (!done() && clock.elapsed() < 120000)
        waitForEvents();
    const double seconds = clock.elapsed() / 1000.0;
    const double cpu = cpuSeconds() - cpuStart;
    std::printf("%d submits written, %d answered", sent, answered);
    if (receipts)
        std::printf(", %d receipts", delivered);
    std::printf(" in %.2f s (window %d): %.0f submits/s, %.3f CPU s per 1,000, peak RSS %ld MB, %d left in store\n",
                seconds, window, seconds > 0 ? answered / seconds : 0.0, answered > 0 ? cpu * 1000.0 / answered : 0.0,
                peakResidentKb() / 1024, int(session.MessagesInStore()));
    session.CloseSession();
    return 0;
}
