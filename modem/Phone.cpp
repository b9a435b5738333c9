#include "modem/Phone.h"

#include "common/CallerIdentity.h"
#include "common/ProgramFolder.h"
#include "modem/CHelper.h"
#include "modem/MessageList.h"
#include "modem/ModemLog.h"
#include "modem/ModemReply.h"
#include "modem/ModemTrap.h"
#include "modem/PDUToString.h"
#include "modem/PortHandler.h"
#include "modem/StringToPDU.h"
#include "platform/com/ComRegistry.h"
#include "platform/serial/SerialPortList.h"
#include "platform/sink/MessageSink.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

namespace {

const ComRegistry::Registration registration(Phone::ProgID, [] { return std::make_unique<Phone>(); });

const QString RefusalText = QStringLiteral("Invalid CallerID. Please set CallerID before calling any method.");
const QString NoPhoneText = QStringLiteral("Error reading Port. No Phone connected.");
const QString NoError = QStringLiteral("No Error");

// Busy from the start to the end of an exchange, on every path.
class BusyScope
{
public:
    explicit BusyScope(bool &busy) : m_busy(busy) { m_busy = true; }
    ~BusyScope() { m_busy = false; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool &m_busy;
};

QString timeOfDay()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

struct InfoCommand {
    const char *command;
    bool stripCpms;
};

const InfoCommand *infoCommand(Phone::PHONE_INFO type)
{
    static const InfoCommand commands[] = {
        {"AT+CGMI", false}, {"AT+CGMM", false}, {"AT+CGMR", false},
        {"AT+CGSN", false}, {"AT+CPMS=?", true}, {"AT+CPMS?", true},
    };
    const int i = int(type);
    return i >= 1 && i <= 6 ? &commands[i - 1] : nullptr;
}

} // namespace

Phone::Phone(QObject *parent) : QObject(parent) {}

Phone::~Phone() = default;

bool Phone::refused() const
{
    if (isCallerIdentity(m_callerId))
        return false;
    // Through the sink: never a box that blocks a worker thread.
    MessageSink::instance().show(RefusalText, MessageSink::OkOnly, QStringLiteral("QOVAPDU"));
    return true;
}

PortHandler &Phone::port()
{
    if (!m_port)
        m_port = std::make_unique<PortHandler>();
    return *m_port;
}

void Phone::log(const QString &line) const
{
    if (m_sessionLog)
        ModemLog::writeLine(ModemLog::logFileName(), line);
}

bool Phone::writeCommand(const QString &text)
{
    port().DiscardInput();
    return port().WriteToPort(PortHandler::StringToByteArray(text, 13)) != 0;
}

bool Phone::waitForFinalAnswer(QString &reply)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const QString piece = port().ReadFromPort();
        if (port().lastReadFailed()) {
            reply += piece;
            return false;
        }
        reply += piece;
        switch (ModemReply::finalResult(reply)) {
        case ModemReply::Final::Ok:
            return true;
        case ModemReply::Final::Error:
            return false;
        case ModemReply::Final::None:
            break;
        }
        if (clock.elapsed() > m_answerTimeLimitMs)
            return false;
    }
}

QString Phone::CreateSession(const QString &PortType, const QString &PortName, bool SessionLog, bool PortTest,
                             const QString &Device_IMEI, int16_t ReadDelay)
{
    if (refused())
        return {};
    return ModemTrap::run("CreateSession", QString(), [&]() -> QString {
        m_portType = PortType;
        m_portName = PortName;
        m_sessionLog = SessionLog;
        m_readDelay = ReadDelay;
        ModemLog::setErrorLogging(SessionLog);

        QString logFile = ModemLog::logFileName();
        if (logFile.trimmed().isEmpty())
            logFile = programFilePath(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"))
                                      + QStringLiteral("log.txt"));
        else if (!logFile.contains(u'/'))
            logFile = programFilePath(logFile);
        ModemLog::setLogFileName(logFile);

        PortHandler &handler = port();
        handler.LogName = logFile;
        handler.LogEnabled = SessionLog;
        handler.ReadDelay = ReadDelay;

        if (SessionLog) {
            if (!PortTest)
                log(QString());
            const QString stars(100, u'*');
            const QDateTime now = QDateTime::currentDateTime();
            log(stars);
            log(QStringLiteral("Session start at : ") + now.toString(QStringLiteral("dd/MM/yyyy")) + u' '
                + now.toString(QStringLiteral("HH:mm:ss")));
            log(stars);
        }

        if (m_portOpen) {
            log(QStringLiteral("Already CONNECTED to Phone."));
            return {};
        }

        QString accepted;
        if (PortType == QLatin1String("V")) {
            for (const SerialPortEntry &entry : SerialPortList::ports()) {
                if (!SerialPortList::isSearchCandidate(entry))
                    continue;
                if (probe(entry.portName, Device_IMEI, true)) {
                    accepted = entry.portName;
                    break;
                }
            }
        } else if (probe(PortName, Device_IMEI, false)) {
            accepted = PortName;
        }
        m_portOpen = !accepted.isEmpty();

        if (PortTest)
            return accepted;
        emit OnSessionEstablished(m_portOpen, ESME::ESME_ROK, NoError);
        return accepted;
    });
}

bool Phone::probe(const QString &portName, const QString &imei, bool exact)
{
    if (port().OpenPort(portName) == 0)
        return false;
    const QString reply = readInfo(IMEI);
    const bool accepted = exact ? reply == imei
                                : !reply.isEmpty() && reply.contains(imei, Qt::CaseInsensitive);
    if (!accepted)
        port().ClosePort();
    return accepted;
}

int16_t Phone::CloseSession(bool PortTest)
{
    if (refused())
        return 1;
    return ModemTrap::run("CloseSession", int16_t(0), [&] {
        BusyScope busy(m_busy);
        const int16_t result = int16_t(port().ClosePort().value_or(0));
        m_portOpen = false;
        if (!PortTest)
            emit OnSessionClosed(result == 0, ESME(result), QString());
        return result;
    });
}

int16_t Phone::SendMessage(const QString &KavriMessageID, const QString &, int32_t, const QString &, const QString &,
                           int32_t, int16_t Latency_Adjustment_Factor, const QString &, int32_t, int32_t,
                           const QString &Dest_Number, int32_t, const QString &, int32_t, DataCodingTypes DataCoding,
                           int16_t, const QString &ShortMessage, int16_t m_sar_msg_ref_num,
                           int16_t m_sar_total_segments, int16_t m_sar_segment_seqnum)
{
    if (refused())
        return 0;
    return ModemTrap::run("SendMessage", int16_t(0), [&]() -> int16_t {
        BusyScope busy(m_busy);
        const int32_t coding = DataCoding;
        const QString pdu = StringToPDU().Convert(ShortMessage, Dest_Number, QString(), m_sar_msg_ref_num,
                                                  m_sar_total_segments, m_sar_segment_seqnum, coding);

        QString line = QStringLiteral("Sending SMS... (L=%1)").arg(Latency_Adjustment_Factor);
        if (!KavriMessageID.trimmed().isEmpty())
            line += QStringLiteral(" Message ID : ") + KavriMessageID;
        log(line);

        QString reply;
        bool sent = false;
        // An encoder failure writes nothing: the modem is never handed an
        // "AT+CMGS=-1" and an empty PDU.
        if (!pdu.isEmpty() && writeCommand(QStringLiteral("AT+CMGS=%1").arg((pdu.size() - 2) / 2))) {
            if (Latency_Adjustment_Factor > 0)
                QThread::msleep(Latency_Adjustment_Factor);
            port().WriteToPort(PortHandler::StringToByteArray(pdu, 26));
            sent = waitForFinalAnswer(reply);
        }

        const QString details = QStringLiteral(" Destination : ") + Dest_Number + QStringLiteral(" Message : ")
                                + ShortMessage;
        if (sent) {
            log(QStringLiteral("Send SUCCESS.") + details);
        } else {
            log(QStringLiteral("Send FAILED.") + details);
            log(QStringLiteral("Return string : ") + reply);
        }
        return sent ? 1 : 0;
    });
}

QVariant Phone::ReceiveSMS()
{
    if (refused())
        return {};
    ModemTrap::run("ReceiveSMS", 0, [&] {
        BusyScope busy(m_busy);
        receive();
        return 0;
    });
    return {};
}

void Phone::receive()
{
    const QPointer<Phone> self(this);
    log(QStringLiteral("Checking INBOX...") + timeOfDay());

    QString reply;
    if (!writeCommand(QStringLiteral("AT+CMGL=4"))) {
        log(QStringLiteral("Error occured while checking INBOX."));
        log(QStringLiteral("Error in sending READ command."));
    } else if (!waitForFinalAnswer(reply)) {
        log(QStringLiteral("Error occured while checking INBOX."));
        log(QStringLiteral("Return string : ") + reply);
    } else {
        const QList<MessageList::Entry> entries = MessageList::parse(reply);
        QSet<QString> listed;
        for (const MessageList::Entry &entry : entries)
            listed.insert(QString::number(entry.index) + u':' + entry.pdu);
        m_storedNotDeleted.intersect(listed); // a vanished message needs no retry

        if (!entries.isEmpty()) {
            log(QString::number(entries.size()) + QStringLiteral(" messages in INBOX"));
            log(QStringLiteral("\tProcessing messages..."));
        }

        PDUToString decoder;
        for (const MessageList::Entry &entry : entries) {
            const QString key = QString::number(entry.index) + u':' + entry.pdu;
            if (m_storedNotDeleted.contains(key)) {
                if (DeleteSMS(entry.index) == 1)
                    m_storedNotDeleted.remove(key);
                continue;
            }

            const SMS_DELIVER record = decoder.Convert(entry.pdu);
            CMessagePtr message = decoder.decodable() ? messageOf(decoder, record) : nullptr;
            if (!message) {
                // Kept, it would stop every later poll at the same place; a trace first.
                emit OnMessageUndecodable(record.SenderNumber,
                                          decoder.decodable() ? QStringLiteral("unreadable time stamp")
                                                              : QStringLiteral("undecodable PDU"),
                                          entry.pdu);
                if (!self)
                    return;
                ModemTrap::report("ReceiveSMS",
                                  {5, QStringLiteral("Undecodable message at location %1, deleted: %2")
                                          .arg(entry.index)
                                          .arg(entry.pdu),
                                   0, {}});
                DeleteSMS(entry.index);
                continue;
            }

            log(QStringLiteral("\t\tReceived SMS... From : ") + message->Source_Number + QStringLiteral(" Message : ")
                + message->ShortMessage);
            bool stored = false;
            emit OnMessageReceived(message, stored);
            if (!self)
                return;
            if (!m_portOpen && !port().isOpen()) {
                // The handler closed the session; what it stored is deleted later.
                if (stored)
                    m_storedNotDeleted.insert(key);
                return;
            }
            if (!stored)
                break; // the rest stays in the modem for the next listing
            if (DeleteSMS(entry.index) != 1)
                m_storedNotDeleted.insert(key);
        }
        if (!entries.isEmpty())
            log(QStringLiteral("\tProcessing complete ") + timeOfDay());
    }
    log(QStringLiteral("Checking INBOX complete ") + timeOfDay());
}

CMessagePtr Phone::messageOf(const PDUToString &decoder, const SMS_DELIVER &record) const
{
    const int twoDigitYear = record.META_Year.toInt();
    const QDate submitDate(twoDigitYear < 30 ? 2000 + twoDigitYear : 1900 + twoDigitYear,
                           record.META_Month.toInt(), record.META_Day.toInt());
    if (!submitDate.isValid() || record.DataCodingScheme.isEmpty())
        return nullptr;

    auto message = std::make_shared<CMessage>();
    message->Source_Number = record.SenderNumber;
    message->Dest_Number = QStringLiteral("0");
    message->ShortMessage = record.UserData;
    message->DataCoding = static_cast<::DataCodingTypes>(QOVAPDU::CHelper::HexToDecimal(record.DataCodingScheme));
    message->SubmitDate = submitDate;
    message->SubmitTime = record.META_Hour + u'/' + record.META_Minute + u'/' + record.META_Second;
    message->FinalStateDate = QDate::currentDate();
    message->FinalStateTime = QTime::currentTime().toString(QStringLiteral("hhmm"));
    message->State = MessageStates::Received;
    message->concat_msg_ref_num = decoder.UDH_msg_ref_num();
    message->concat_total_segments = decoder.UDH_total_segments();
    message->concat_segment_seqnum = decoder.UDH_segment_seqnum();
    return message;
}

int Phone::DeleteSMS(int index)
{
    return ModemTrap::run("DeleteSMS", 0, [&] {
        const QString start = QStringLiteral("\tDeleting message at location %1").arg(index);
        log(start);
        QString reply;
        const int result = writeCommand(QStringLiteral("AT+CMGD=%1").arg(index)) && waitForFinalAnswer(reply) ? 1 : 0;
        log(start + (result ? QStringLiteral(" completed successfully") : QStringLiteral(" completed with ERROR")));
        return result;
    });
}

QString Phone::GetInfo(PHONE_INFO InfoType)
{
    if (refused())
        return {};
    return ModemTrap::run("GetInfo", QString(), [&] { return readInfo(InfoType); });
}

QString Phone::readInfo(PHONE_INFO InfoType)
{
    BusyScope busy(m_busy);
    const InfoCommand *info = infoCommand(InfoType);
    if (!info)
        return {};
    const QString command = QString::fromLatin1(info->command);
    if (!writeCommand(command))
        return {};
    // One read, no waiting loop: the answer must come within the read delay.
    return ModemReply::informationText(port().ReadFromPort(), command, info->stripCpms);
}

bool Phone::SendEnquireLink()
{
    if (refused())
        return false;
    return ModemTrap::run("SendEnquireLink", false, [&] {
        BusyScope busy(m_busy);
        log(QStringLiteral("Checking connection to phone..."));
        QString reply;
        if (writeCommand(QStringLiteral("AT")) && waitForFinalAnswer(reply)) {
            log(QStringLiteral("Connection OK."));
            return true;
        }
        emit OnSessionError(ESME::ESME_ROK, NoPhoneText);
        log(NoPhoneText);
        return false;
    });
}

QString Phone::LogFileName() const
{
    return ModemTrap::run("Get_LogFileName", QString(), [] { return ModemLog::logFileName(); });
}

void Phone::setLogFileName(const QString &vNewValue)
{
    ModemTrap::run("Let_LogFileName", 0, [&] {
        ModemLog::setLogFileName(vNewValue);
        return 0;
    });
}

int16_t Phone::ConnectionTimeout() const
{
    return m_connectionTimeout;
}

void Phone::setConnectionTimeout(int16_t vNewValue)
{
    m_connectionTimeout = vNewValue > 999 ? int16_t(15) : vNewValue;
}

bool Phone::Busy() const
{
    return m_busy;
}

void Phone::setCallerID(const QString &vNewValue)
{
    m_callerId = vNewValue;
}
