#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class QSerialPort;

// The serial port of one modem session, used synchronously on the session's
// thread: opens and prepares the port for the AT dialogue in PDU mode, writes
// commands and PDUs as bytes, and reads whatever has arrived after a fixed
// delay. Reads never wait for an answer; the session's loops gather replies.
class PortHandler
{
public:
    PortHandler();
    ~PortHandler();
    PortHandler(const PortHandler &) = delete;
    PortHandler &operator=(const PortHandler &) = delete;

    // Opens the port (a name such as "ttyUSB0" or a device path), sets
    // 9600 8N1, PDU mode and the message storage; the port's descriptor, or 0
    // on any failure (the port is then closed).
    int32_t OpenPort(const QString &strPort);
    // 0 closed, -1 the close failed, nothing when no port was open.
    std::optional<int32_t> ClosePort();
    // Nonzero when every byte was written.
    int32_t WriteToPort(const QByteArray &SendBuffer);
    // What has arrived after the read delay; "" when nothing; "ERROR" when
    // the port's state cannot be read (no port open included).
    QString ReadFromPort();

    static QByteArray StringToByteArray(const QString &strString, uint8_t TerminationChar);
    static QString ByteArrayToString(const QByteArray &BArray, int32_t BytesToRead);
    static QString GetSystemMessage(int32_t lngErrorCode);
    // Nonzero when both buffers were discarded.
    int32_t FlushPort();

    // Reads and discards whatever is waiting, so that a late answer to an
    // earlier command is never taken for the answer to the next one.
    void DiscardInput();

    bool isOpen() const;
    // Whether the last ReadFromPort found the port's state unreadable.
    bool lastReadFailed() const { return m_readFailed; }
    QString portName() const { return m_portName; }

    QString LogName;
    bool LogEnabled = false;
    int16_t ReadDelay = 0;

private:
    int32_t openAndPrepare(const QString &strPort);
    bool command(const QString &text);
    bool failOpen(const QString &failureText, int systemError);
    void closeQuietly();
    void PortErrorLog(const QString &failureText, int systemError);
    void log(const QString &line) const;

    std::unique_ptr<QSerialPort> m_port;
    QString m_portName;
    bool m_readFailed = false;
};
