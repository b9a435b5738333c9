#include "testing/modem/ModemSimulator.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

const QByteArray Crlf = "\r\n";

QByteArray finalLine(const QByteArray &line)
{
    return Crlf + line + Crlf;
}

QByteArray infoReply(const QByteArray &value)
{
    return Crlf + value + Crlf + Crlf + "OK" + Crlf;
}

bool isHex(const QByteArray &text)
{
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

int octetAt(const QByteArray &hex, qsizetype octet)
{
    bool ok = false;
    const int v = hex.mid(2 * octet, 2).toInt(&ok, 16);
    return ok ? v : -1;
}

} // namespace

ModemSimulator::ModemSimulator() = default;

ModemSimulator::~ModemSimulator()
{
    stop();
}

bool ModemSimulator::start()
{
    if (m_running)
        return true;
    char name[128] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Raw, so that CR, LF and 0x1A pass unchanged in both directions.
    termios tio{};
    ::tcgetattr(m_slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(m_slave, TCSANOW, &tio);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(m_master);
        ::close(m_slave);
        m_master = m_slave = -1;
        return false;
    }
    m_wakeRead = pipeFds[0];
    m_wakeWrite = pipeFds[1];
    m_slavePath = QString::fromLocal8Bit(name);
    m_running = true;
    m_thread = std::thread([this] { run(); });
    return true;
}

void ModemSimulator::stop()
{
    if (!m_running)
        return;
    m_running = false;
    const char wake = 1;
    [[maybe_unused]] auto n = ::write(m_wakeWrite, &wake, 1);
    m_thread.join();
    for (int *fd : {&m_master, &m_slave, &m_wakeRead, &m_wakeWrite}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void ModemSimulator::run()
{
    while (m_running) {
        int timeout = 50;
        const auto now = Clock::now();
        if (!m_pending.empty()) {
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(m_pending.front().due - now);
            timeout = int(std::clamp<long long>(wait.count(), 0, 50));
        }
        pollfd fds[2] = {{m_master, POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
        ::poll(fds, 2, timeout);
        if (fds[0].revents & POLLIN) {
            char buffer[4096];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0)
                handleInput(QByteArray(buffer, n));
        }
        while (!m_pending.empty() && m_pending.front().due <= Clock::now()) {
            Pending &next = m_pending.front();
            const ssize_t n = ::write(m_master, next.bytes.constData(), size_t(next.bytes.size()));
            if (n < 0)
                break; // try again on the next turn
            next.bytes.remove(0, n);
            if (next.bytes.isEmpty())
                m_pending.pop_front();
        }
    }
}

void ModemSimulator::schedule(int delayMs, const QByteArray &bytes)
{
    Pending item{Clock::now() + std::chrono::milliseconds(delayMs), bytes};
    // Keep the queue in time order; equal times keep their order.
    auto it = m_pending.end();
    while (it != m_pending.begin() && std::prev(it)->due > item.due)
        --it;
    m_pending.insert(it, std::move(item));
}

ModemSimulator::Kind ModemSimulator::kindOf(const QByteArray &upper)
{
    if (upper == "AT")
        return Kind::Attention;
    if (upper.startsWith("AT+CMGF"))
        return Kind::PduMode;
    if (upper.startsWith("AT+CPMS"))
        return Kind::Storage;
    if (upper == "AT+CGMI" || upper == "AT+CGMM" || upper == "AT+CGMR" || upper == "AT+CGSN")
        return Kind::Identity;
    if (upper.startsWith("AT+CMGS"))
        return Kind::Send;
    if (upper.startsWith("AT+CMGL"))
        return Kind::List;
    if (upper.startsWith("AT+CMGD"))
        return Kind::Delete;
    return Kind::Other;
}

void ModemSimulator::reply(Kind kind, const QByteArray &text)
{
    if (m_silent || m_silentKind[int(kind)])
        return;
    int at = m_delay[int(kind)];
    if (m_pieceBytes > 0) {
        for (qsizetype i = 0; i < text.size(); i += m_pieceBytes) {
            schedule(at, text.mid(i, m_pieceBytes));
            at += m_piecePause;
        }
        at -= m_piecePause;
    } else {
        schedule(at, text);
    }
    if (m_staleOk[int(kind)] > 0)
        schedule(at + m_staleOk[int(kind)], finalLine("OK"));
}

void ModemSimulator::handleInput(const QByteArray &bytes)
{
    std::lock_guard lock(m_mutex);
    m_received += bytes;
    if (m_echo && !m_silent) {
        QByteArray echo = bytes;
        echo.replace('\x1A', QByteArray());
        if (!echo.isEmpty())
            schedule(0, echo);
    }
    for (char c : bytes) {
        if (m_inPdu) {
            if (c == '\x1A') {
                m_inPdu = false;
                handlePdu(m_pdu);
                m_pdu.clear();
            } else if (c == '\x1B') {
                m_inPdu = false; // cancelled
                m_pdu.clear();
            } else if (c != '\r' && c != '\n') {
                m_pdu.append(c);
            }
            continue;
        }
        if (c == '\r') {
            const QByteArray line = m_line;
            m_line.clear();
            handleCommand(line);
        } else if (c != '\n') {
            m_line.append(c);
        }
    }
}

void ModemSimulator::handleCommand(const QByteArray &line)
{
    const QByteArray upper = line.trimmed().toUpper();
    if (upper.isEmpty())
        return;
    m_commands.append(line);
    const Kind kind = kindOf(upper);
    const QByteArray ok = finalLine("OK");
    switch (kind) {
    case Kind::Attention:
        reply(kind, ok);
        return;
    case Kind::PduMode:
        reply(kind, upper == "AT+CMGF=0" ? ok : finalLine("ERROR"));
        return;
    case Kind::Storage:
        if (upper == "AT+CPMS?") {
            reply(kind, infoReply("+CPMS: " + m_storage));
        } else if (upper == "AT+CPMS=?") {
            reply(kind, infoReply("+CPMS: (\"SM\",\"ME\"),(\"SM\",\"ME\"),(\"SM\",\"ME\")"));
        } else if (upper.startsWith("AT+CPMS=") && upper.size() > 8) {
            m_chosenStorage = line.trimmed().mid(8);
            reply(kind, infoReply("+CPMS: 3,30,3,30,3,30"));
        } else {
            reply(kind, finalLine("ERROR"));
        }
        return;
    case Kind::Identity:
        if (upper == "AT+CGMI")
            reply(kind, infoReply(m_make));
        else if (upper == "AT+CGMM")
            reply(kind, infoReply(m_model));
        else if (upper == "AT+CGMR")
            reply(kind, infoReply(m_revision));
        else
            reply(kind, infoReply(m_imei));
        return;
    case Kind::Send: {
        bool ok = false;
        const int n = upper.mid(8).toInt(&ok);
        if (!upper.startsWith("AT+CMGS=") || !ok) {
            reply(kind, finalLine("+CMS ERROR: 304"));
            return;
        }
        m_announced = n;
        m_inPdu = true;
        m_pdu.clear();
        if (!m_silent && !m_silentKind[int(kind)])
            schedule(m_delay[int(kind)], "\r\n> ");
        return;
    }
    case Kind::List: {
        if (!m_listError.isEmpty()) {
            reply(kind, finalLine(m_listError));
            return;
        }
        bool ok = false;
        const int which = upper.mid(8).toInt(&ok);
        if (!upper.startsWith("AT+CMGL=") || !ok || which < 0 || which > 4) {
            reply(kind, finalLine("ERROR"));
            return;
        }
        QByteArray text = Crlf;
        for (const StoredMessage &m : m_messages) {
            if (which != 4 && m.status != which)
                continue;
            const int length = m.length >= 0 ? m.length : qMax(0, tpduLength(m.pdu));
            text += "+CMGL: " + QByteArray::number(m.index) + ',' + QByteArray::number(m.status) + ",,"
                    + QByteArray::number(length) + Crlf + m.pdu + Crlf;
        }
        reply(kind, text + Crlf + "OK" + Crlf);
        return;
    }
    case Kind::Delete: {
        bool ok = false;
        const int index = upper.mid(8).toInt(&ok);
        if (ok)
            m_deletes.append(index);
        if (!m_deleteError.isEmpty()) {
            reply(kind, finalLine(m_deleteError));
            return;
        }
        if (m_failDeletes > 0) {
            --m_failDeletes;
            reply(kind, finalLine(m_failDeletesError));
            return;
        }
        const auto it = std::find_if(m_messages.begin(), m_messages.end(),
                                     [&](const StoredMessage &m) { return ok && m.index == index; });
        if (it == m_messages.end()) {
            reply(kind, finalLine("ERROR"));
            return;
        }
        m_messages.erase(it);
        reply(kind, ok ? finalLine("OK") : finalLine("ERROR"));
        return;
    }
    case Kind::Other:
    case Kind::Count:
        break;
    }
    reply(Kind::Other, finalLine("ERROR"));
}

void ModemSimulator::handlePdu(const QByteArray &pdu)
{
    m_submissions.append({m_announced, pdu});
    if (!isHex(pdu) || tpduLength(pdu) != m_announced) {
        reply(Kind::Send, finalLine("+CMS ERROR: 304"));
        return;
    }
    if (m_failSends > 0) {
        --m_failSends;
        reply(Kind::Send, finalLine(m_failSendsError));
        return;
    }
    const auto failing = m_failNumbers.constFind(submitDestination(pdu));
    if (failing != m_failNumbers.constEnd()) {
        reply(Kind::Send, finalLine(*failing));
        return;
    }
    const int reference = m_nextReference;
    m_nextReference = m_nextReference % 255 + 1;
    reply(Kind::Send, Crlf + "+CMGS: " + QByteArray::number(reference) + Crlf + Crlf + "OK" + Crlf);
}

int ModemSimulator::tpduLength(const QByteArray &pdu)
{
    if (pdu.isEmpty() || pdu.size() % 2 || !isHex(pdu))
        return -1;
    const int smsc = octetAt(pdu, 0);
    return int(pdu.size() / 2) - 1 - smsc;
}

QString ModemSimulator::submitDestination(const QByteArray &pdu)
{
    if (!isHex(pdu))
        return {};
    const int smsc = octetAt(pdu, 0);
    if (smsc < 0)
        return {};
    const qsizetype at = 1 + smsc + 2; // first octet, TP-MR
    const int digits = octetAt(pdu, at);
    if (digits < 0)
        return {};
    const QByteArray semi = pdu.mid(2 * (at + 2), digits + digits % 2);
    QString number;
    for (qsizetype i = 0; i + 1 < semi.size(); i += 2) {
        number.append(QLatin1Char(semi.at(i + 1)));
        number.append(QLatin1Char(semi.at(i)));
    }
    number.remove(QLatin1Char('F'));
    return number;
}

// Knobs and records.

void ModemSimulator::setEcho(bool on) { std::lock_guard l(m_mutex); m_echo = on; }
void ModemSimulator::setSilent(bool on) { std::lock_guard l(m_mutex); m_silent = on; }
void ModemSimulator::setSilent(Kind kind, bool on) { std::lock_guard l(m_mutex); m_silentKind[int(kind)] = on; }
void ModemSimulator::setReplyDelay(Kind kind, int ms) { std::lock_guard l(m_mutex); m_delay[int(kind)] = ms; }

void ModemSimulator::setReplyDelay(int ms)
{
    std::lock_guard l(m_mutex);
    for (int &d : m_delay)
        d = ms;
}

void ModemSimulator::setReplyPieces(int bytes, int pauseMs)
{
    std::lock_guard l(m_mutex);
    m_pieceBytes = bytes;
    m_piecePause = pauseMs;
}

void ModemSimulator::failNextSends(int count, const QByteArray &errorLine)
{
    std::lock_guard l(m_mutex);
    m_failSends = count;
    m_failSendsError = errorLine;
}

void ModemSimulator::failSendsTo(const QString &number, const QByteArray &errorLine)
{
    std::lock_guard l(m_mutex);
    m_failNumbers.insert(number, errorLine);
}

void ModemSimulator::setListError(const QByteArray &e) { std::lock_guard l(m_mutex); m_listError = e; }
void ModemSimulator::setDeleteError(const QByteArray &e) { std::lock_guard l(m_mutex); m_deleteError = e; }

void ModemSimulator::failNextDeletes(int count, const QByteArray &errorLine)
{
    std::lock_guard l(m_mutex);
    m_failDeletes = count;
    m_failDeletesError = errorLine;
}

void ModemSimulator::setStaleOk(Kind kind, int ms) { std::lock_guard l(m_mutex); m_staleOk[int(kind)] = ms; }

void ModemSimulator::clearStaleOk()
{
    std::lock_guard l(m_mutex);
    for (int &s : m_staleOk)
        s = 0;
}

void ModemSimulator::setMessages(const QList<StoredMessage> &m) { std::lock_guard l(m_mutex); m_messages = m; }
void ModemSimulator::addMessage(const StoredMessage &m) { std::lock_guard l(m_mutex); m_messages.append(m); }
void ModemSimulator::setImei(const QByteArray &v) { std::lock_guard l(m_mutex); m_imei = v; }
void ModemSimulator::setMake(const QByteArray &v) { std::lock_guard l(m_mutex); m_make = v; }
void ModemSimulator::setModel(const QByteArray &v) { std::lock_guard l(m_mutex); m_model = v; }
void ModemSimulator::setRevision(const QByteArray &v) { std::lock_guard l(m_mutex); m_revision = v; }
void ModemSimulator::setStorageReply(const QByteArray &v) { std::lock_guard l(m_mutex); m_storage = v; }

QByteArray ModemSimulator::sixFieldStorage()
{
    return "\"SM\",3,30,\"SM\",3,30";
}

QList<QByteArray> ModemSimulator::commands() const { std::lock_guard l(m_mutex); return m_commands; }
QByteArray ModemSimulator::received() const { std::lock_guard l(m_mutex); return m_received; }
QList<ModemSimulator::Submission> ModemSimulator::submissions() const { std::lock_guard l(m_mutex); return m_submissions; }
QList<int> ModemSimulator::deletes() const { std::lock_guard l(m_mutex); return m_deletes; }
QList<ModemSimulator::StoredMessage> ModemSimulator::messages() const { std::lock_guard l(m_mutex); return m_messages; }
QByteArray ModemSimulator::chosenStorage() const { std::lock_guard l(m_mutex); return m_chosenStorage; }

void ModemSimulator::clearRecords()
{
    std::lock_guard l(m_mutex);
    m_commands.clear();
    m_received.clear();
    m_submissions.clear();
    m_deletes.clear();
}
