// Submits per second through one session against the SMSC peer; prints, asserts nothing.
#include "common/CallerIdentity.h"
#include "smpp/session/CSession.h"
#include "testing/smsc/SmscPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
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
    CSession session;
    session.setCallerID(callerIdentity());
    int answered = 0;
    QObject::connect(&session, &CSession::OnMessageStateChanged, [&](const CMessagePtr &m) {
        if (m->State != MessageStates::SendPending)
            ++answered;
    });
    session.CreateSession(QStringLiteral("127.0.0.1"), QString::number(peer.port()), QStringLiteral("bench"),
                          QStringLiteral("pw"), QString(), BindModes::Transmitter, InterfaceVersions::SMPP34,
                          NumberTons::tonUNKNOWN, NumericPlanIndicators::npiUnknown, QString(), false);
    if (session.SessionState() != SMSCSessionStates::SessionBOUND_TX) {
        std::printf("bind failed\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    int sent = 0;
    for (int i = 0; i < count; ++i) {
        sent += session.SendMessage(QString::number(i), QString(), 0, QString(), QString(), NumberTons::tonInternational,
                                    NumericPlanIndicators::npiISDN, QStringLiteral("4911"), NumberTons::tonInternational,
                                    NumericPlanIndicators::npiISDN, QStringLiteral("4917%1").arg(i),
                                    Priority::Level0, QString(), RegisteredDelivery::AckNotRequired,
                                    DataCodingTypes::SMSCDefaultAlphabet, 0, QStringLiteral("benchmark text"), 0);
        if (i % 100 == 0)
            QCoreApplication::processEvents();
    }
    QElapsedTimer wait;
    wait.start();
    while (answered < sent && wait.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double seconds = clock.elapsed() / 1000.0;
    std::printf("%d submits written, %d answered in %.2f s: %.0f submits/s\n", sent, answered, seconds,
                seconds > 0 ? answered / seconds : 0.0);
    session.CloseSession();
    return 0;
}
