// A modem simulator on a pty for manual runs: prints the pty's path, then
// serves until its standard input closes.

#include "testing/modem/ModemSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("GSM modem simulator on a pseudo-terminal"));
    parser.addHelpOption();
    const QCommandLineOption imei(QStringLiteral("imei"), QStringLiteral("IMEI reply."), QStringLiteral("text"));
    const QCommandLineOption make(QStringLiteral("make"), QStringLiteral("Make reply."), QStringLiteral("text"));
    const QCommandLineOption model(QStringLiteral("model"), QStringLiteral("Model reply."), QStringLiteral("text"));
    const QCommandLineOption revision(QStringLiteral("revision"), QStringLiteral("Revision reply."), QStringLiteral("text"));
    const QCommandLineOption noEcho(QStringLiteral("no-echo"), QStringLiteral("Do not echo commands."));
    const QCommandLineOption silent(QStringLiteral("silent"), QStringLiteral("Answer nothing."));
    const QCommandLineOption delay(QStringLiteral("delay"), QStringLiteral("Reply delay in ms."), QStringLiteral("ms"));
    const QCommandLineOption pieces(QStringLiteral("pieces"), QStringLiteral("Reply in pieces: bytes,pause-ms."),
                                    QStringLiteral("n,ms"));
    const QCommandLineOption failSends(QStringLiteral("fail-sends"), QStringLiteral("Fail the next n sends."),
                                       QStringLiteral("n"));
    const QCommandLineOption sendError(QStringLiteral("send-error"), QStringLiteral("Error line of failed sends."),
                                       QStringLiteral("line"));
    const QCommandLineOption listError(QStringLiteral("list-error"), QStringLiteral("Error line for listings."),
                                       QStringLiteral("line"));
    const QCommandLineOption deleteError(QStringLiteral("delete-error"), QStringLiteral("Error line for deletes."),
                                         QStringLiteral("line"));
    const QCommandLineOption sixFields(QStringLiteral("six-field-storage"), QStringLiteral("Report two storages only."));
    const QCommandLineOption message(QStringLiteral("message"), QStringLiteral("A stored message: index,status,pdu."),
                                     QStringLiteral("i,s,pdu"));
    parser.addOptions({imei, make, model, revision, noEcho, silent, delay, pieces, failSends, sendError, listError,
                       deleteError, sixFields, message});
    parser.process(app);

    ModemSimulator sim;
    if (parser.isSet(imei)) sim.setImei(parser.value(imei).toUtf8());
    if (parser.isSet(make)) sim.setMake(parser.value(make).toUtf8());
    if (parser.isSet(model)) sim.setModel(parser.value(model).toUtf8());
    if (parser.isSet(revision)) sim.setRevision(parser.value(revision).toUtf8());
    sim.setEcho(!parser.isSet(noEcho));
    sim.setSilent(parser.isSet(silent));
    if (parser.isSet(delay)) sim.setReplyDelay(parser.value(delay).toInt());
    if (parser.isSet(pieces)) {
        const QStringList p = parser.value(pieces).split(u',');
        sim.setReplyPieces(p.value(0).toInt(), p.value(1).toInt());
    }
    if (parser.isSet(failSends))
        sim.failNextSends(parser.value(failSends).toInt(),
                          parser.isSet(sendError) ? parser.value(sendError).toUtf8() : QByteArray("ERROR"));
    if (parser.isSet(listError)) sim.setListError(parser.value(listError).toUtf8());
    if (parser.isSet(deleteError)) sim.setDeleteError(parser.value(deleteError).toUtf8());
    if (parser.isSet(sixFields)) sim.setStorageReply(ModemSimulator::sixFieldStorage());
    for (const QString &m : parser.values(message)) {
        const QStringList p = m.split(u',');
        sim.addMessage({p.value(0).toInt(), p.value(1).toInt(), p.value(2).toUtf8(), -1});
    }
    if (!sim.start()) {
        std::fprintf(stderr, "modemsim: no pty: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    std::printf("%s\n", qPrintable(sim.portPath()));
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    sim.stop();
    return 0;
}
