#include "modem/PortHandler.h"

#include "common/Windows1252.h"
#include "modem/ModemLog.h"
#include "modem/ModemReply.h"
#include "modem/ModemTrap.h"
#include "util/ErrorBlock.h"

#include <QSerialPort>
#include <QThread>

#include <cerrno>
#include <cstring>

namespace {

const QString Tab = QStringLiteral("\t");

int lastError(int fallback = EIO)
{
    return errno ? errno : fallback;
}

} // namespace

PortHandler::PortHandler() = default;
PortHandler::~PortHandler() = default;

bool PortHandler::isOpen() const
{
    return m_port && m_port->isOpen();
}

void PortHandler::log(const QString &line) const
{
    if (LogEnabled)
        ModemLog::writeLine(LogName, line);
}

int32_t PortHandler::OpenPort(const QString &strPort)
{
    bool ok = false;
    const int32_t handle = ModemTrap::run("OpenPort", int32_t(0), [&] { return openAndPrepare(strPort); }, &ok);
    if (!ok || handle == 0)
        closeQuietly();
    return ok ? handle : 0;
}

bool PortHandler::failOpen(const QString &failureText, int systemError)
{
    if (LogEnabled)
        PortErrorLog(failureText, systemError);
    closeQuietly();
    return false;
}

// One command of the open and its single read after the read delay.
bool PortHandler::command(const QString &text)
{
    DiscardInput();
    return WriteToPort(StringToByteArray(text, 13)) != 0;
}

int32_t PortHandler::openAndPrepare(const QString &strPort)
{
    const QString &port = strPort;
    m_portName = strPort;
    log(QStringLiteral("Attempting to open port...") + port);

    m_port = std::make_unique<QSerialPort>();
    m_port->setPortName(strPort);
    errno = 0;
    if (!m_port->open(QIODevice::ReadWrite)) {
        const int error = lastError(ENOENT);
        failOpen(QStringLiteral("OpenPort failed (CreateFile) on ") + port, error);
        return 0;
    }
    log(Tab + QStringLiteral("Port handle created on ") + port);

    FlushPort();

    log(Tab + QStringLiteral("Getting Port state on ") + port);
    log(Tab + QStringLiteral("Port state loaded on ") + port);

    log(Tab + QStringLiteral("Setting Port state on ") + port);
    errno = 0;
    if (!(m_port->setBaudRate(QSerialPort::Baud9600) && m_port->setDataBits(QSerialPort::Data8)
          && m_port->setParity(QSerialPort::NoParity) && m_port->setStopBits(QSerialPort::OneStop))) {
        failOpen(Tab + QStringLiteral("OpenPort failed (SetCommState) on ") + port, lastError());
        return 0;
    }
    log(Tab + QStringLiteral("Port state set on ") + port);

    // Reads never block and writes wait per byte, so there is nothing to set.
    log(Tab + QStringLiteral("Getting Port timeouts on ") + port);
    log(Tab + QStringLiteral("Port timeouts loaded on ") + port);
    log(Tab + QStringLiteral("Setting Port timeouts on ") + port);
    log(Tab + QStringLiteral("Port timeouts set on ") + port);

    log(Tab + QStringLiteral("Setting device to PDU mode on ") + port);
    if (!command(QStringLiteral("AT+CMGF=0"))) {
        failOpen(Tab + QStringLiteral("OpenPort failed (WriteFile ATCMGF) on ") + port, lastError());
        return 0;
    }
    if (ModemReply::finalResult(ReadFromPort()) != ModemReply::Final::Ok) {
        failOpen(Tab + QStringLiteral("OpenPort failed (ReadFromPort ATCMGF) on ") + port, 0);
        return 0;
    }
    log(Tab + QStringLiteral("Device set to PDU mode on ") + port);

    log(Tab + QStringLiteral("Obtaining message memory settings on ") + port);
    if (!command(QStringLiteral("AT+CPMS?"))) {
        failOpen(Tab + QStringLiteral("OpenPort failed (WriteFile ATPMS?) on ") + port, lastError());
        return 0;
    }
    const QString storageReply = ReadFromPort();
    if (ModemReply::finalResult(storageReply) != ModemReply::Final::Ok) {
        failOpen(Tab + QStringLiteral("OpenPort failed (ReadFromPort ATCPMS?) on ") + port, 0);
        return 0;
    }
    log(Tab + QStringLiteral("Obtaining message memory settings..."));

    const QString settings = ModemReply::informationText(storageReply, QStringLiteral("AT+CPMS?"), true);
    log(Tab + QStringLiteral("Message memory settings obtained as ") + settings);
    const QStringList fields = settings.split(u',');
    if (settings.isEmpty() || fields.size() < 7)
        ModemTrap::fail(9, QStringLiteral("Subscript out of range"));
    const QString storage = fields.at(6);
    log(Tab + QStringLiteral("Message Read location to be set as ") + storage);
    log(Tab + QStringLiteral("Setting device message memory location to ") + storage);

    if (!command(QStringLiteral("AT+CPMS=") + storage)) {
        failOpen(Tab + QStringLiteral("OpenPort failed (WriteFile ATCPMS=) on ") + port, lastError());
        return 0;
    }
    if (ModemReply::finalResult(ReadFromPort()) != ModemReply::Final::Ok) {
        failOpen(Tab + QStringLiteral("OpenPort failed (ReadFromPort ATCPMS=) on ") + port, 0);
        return 0;
    }
    log(Tab + QStringLiteral("Device message memory location set to ") + storage);

    log(QStringLiteral("Port opened successfully on ") + port);
    const auto descriptor = int32_t(m_port->handle());
    return descriptor > 0 ? descriptor : 1;
}

void PortHandler::closeQuietly()
{
    if (m_port && m_port->isOpen())
        m_port->close();
    m_port.reset();
}

std::optional<int32_t> PortHandler::ClosePort()
{
    std::optional<int32_t> result;
    ModemTrap::run("ClosePort", 0, [&] {
        log(QStringLiteral("Closing port "));
        if (m_port && m_port->isOpen()) {
            errno = 0;
            m_port->close();
            const bool failed = m_port->isOpen();
            m_port.reset();
            result = failed ? -1 : 0;
            if (failed && LogEnabled)
                PortErrorLog(QStringLiteral("ClosePort failed (CloseHandle) "), lastError());
        } else {
            m_port.reset();
        }
        log(QStringLiteral("Port closed "));
        return 0;
    });
    return result;
}

int32_t PortHandler::WriteToPort(const QByteArray &SendBuffer)
{
    return ModemTrap::run("WriteToPort", int32_t(0), [&]() -> int32_t {
        errno = 0;
        bool written = false;
        if (isOpen() && m_port->write(SendBuffer) == SendBuffer.size()) {
            const int limit = qMax(50, int(50 * SendBuffer.size()));
            while (m_port->bytesToWrite() > 0)
                if (!m_port->waitForBytesWritten(limit))
                    break;
            written = m_port->bytesToWrite() == 0;
        }
        if (!written) {
            if (LogEnabled)
                PortErrorLog(QStringLiteral("WriteToPort failed (WritePort) on ") + m_portName,
                             isOpen() ? lastError() : EBADF);
            return 0;
        }
        return 1;
    });
}

QString PortHandler::ReadFromPort()
{
    m_readFailed = false;
    return ModemTrap::run("ReadFromPort", QString(), [&] {
        QThread::msleep(ReadDelay == 0 ? 50 : qMax<int16_t>(ReadDelay, 0));
        errno = 0;
        if (!isOpen()) {
            if (LogEnabled)
                PortErrorLog(QStringLiteral("ReadFromPort failed (ClearCommError) on ") + m_portName, EBADF);
            m_readFailed = true;
            return QStringLiteral("ERROR");
        }
        m_port->clearError();
        m_port->waitForReadyRead(0);
        const QSerialPort::SerialPortError error = m_port->error();
        if (error != QSerialPort::NoError && error != QSerialPort::TimeoutError) {
            if (LogEnabled)
                PortErrorLog(QStringLiteral("ReadFromPort failed (ClearCommError) on ") + m_portName, lastError());
            m_readFailed = true;
            return QStringLiteral("ERROR");
        }
        const qint64 waiting = m_port->bytesAvailable();
        if (waiting <= 0)
            return QString();
        const QByteArray bytes = m_port->read(waiting);
        if (bytes.size() != waiting) {
            if (LogEnabled)
                PortErrorLog(QStringLiteral("ReadFromPort failed (ReadFile) on ") + m_portName, lastError());
            return QString();
        }
        return ByteArrayToString(bytes, int32_t(bytes.size()));
    });
}

QByteArray PortHandler::StringToByteArray(const QString &strString, uint8_t TerminationChar)
{
    return ModemTrap::run("StringToByteArray", QByteArray(), [&] {
        QByteArray bytes = Windows1252::fromUnicode(strString);
        bytes.append(char(TerminationChar));
        return bytes;
    });
}

QString PortHandler::ByteArrayToString(const QByteArray &BArray, int32_t BytesToRead)
{
    return ModemTrap::run("ByteArrayToString", QString(), [&] {
        return Windows1252::toUnicode(BArray.left(qMax(0, BytesToRead)));
    });
}

QString PortHandler::GetSystemMessage(int32_t lngErrorCode)
{
    return ModemTrap::run("GetSystemMessage", QString(), [&] {
        return QString::fromLocal8Bit(std::strerror(lngErrorCode)).left(255).trimmed();
    });
}

int32_t PortHandler::FlushPort()
{
    return ModemTrap::run("FlushPort", int32_t(0), [&]() -> int32_t {
        if (LogEnabled)
            log(Tab + QStringLiteral("Flushing buffers..."));
        errno = 0;
        const bool flushed = isOpen() && m_port->clear(QSerialPort::AllDirections);
        if (!flushed && LogEnabled)
            PortErrorLog(Tab + QStringLiteral("Flushing buffers failed (PurgeComm)"), isOpen() ? lastError() : EBADF);
        log(Tab + QStringLiteral("Buffers flushed "));
        return flushed ? 1 : 0;
    });
}

void PortHandler::DiscardInput()
{
    if (!isOpen())
        return;
    m_port->waitForReadyRead(0);
    m_port->readAll();
    m_port->clear(QSerialPort::Input);
    m_port->clearError();
}

void PortHandler::PortErrorLog(const QString &failureText, int systemError)
{
    try {
        QString message = GetSystemMessage(systemError);
        message.remove(u'\n');
        message.remove(u'\r');
        const QString rule(50, u'*');
        QStringList lines{rule, QStringLiteral("PORT ERROR"), rule};
        if (!failureText.trimmed().isEmpty())
            lines.append(failureText);
        lines << ErrorBlock::NumberLabel + u'0' << ErrorBlock::DescriptionLabel
              << QStringLiteral("LastDLLError      : ") + QString::number(systemError)
              << QStringLiteral("GetLastError      : ") + QString::number(systemError)
              << QStringLiteral("FormatMessage     : ") + message << rule;
        ModemLog::writeLines(LogName, lines);
    } catch (...) {
        // A log writer never raises.
    }
}
