#include "smpp/pdu/ReceiptParser.h"

#include "smpp/pdu/Trap.h"

#include <array>

namespace {

[[noreturn]] void unreadable()
{
    SmppTrap::fail(13, QStringLiteral("Type mismatch"));
}

bool allDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

int32_t number(const QString &value)
{
    bool ok = false;
    const int32_t v = value.toInt(&ok);
    if (!ok)
        unreadable();
    return v;
}

void readDate(QString value, const QDateTime &now, QDate &date, QString &time)
{
    value.remove(QChar(0));
    const qsizetype n = value.size();
    int yearDigits = 0;
    if (n == 10 || n == 16)
        yearDigits = 2;
    else if (n == 12 || n == 18)
        yearDigits = 4;
    if (yearDigits == 0) {
        date = now.date();
        time = now.toString(QStringLiteral("HH:mm"));
        return;
    }
    const QStringView v(value);
    const QStringView used = v.left(yearDigits + 8);
    if (!allDigits(used))
        unreadable();
    int year = used.left(yearDigits).toInt();
    if (yearDigits == 2)
        year += year <= 29 ? 2000 : 1900;
    const int month = used.mid(yearDigits, 2).toInt();
    const int day = used.mid(yearDigits + 2, 2).toInt();
    const QDate read(year, month, day);
    if (!read.isValid()) {
        // A number that is no calendar date says nothing of the day; the
        // state still counts.
        date = now.date();
        time = now.toString(QStringLiteral("HH:mm"));
        return;
    }
    date = read;
    time = used.mid(yearDigits + 4, 2).toString() + u':' + used.mid(yearDigits + 6, 2).toString();
}

MessageStates stateOf(QString word)
{
    word.remove(QChar(0));
    static const std::array<std::pair<const char16_t *, MessageStates>, 7> table = {{
        {u"DELIVRD", Delivered},
        {u"EXPIRED", Expired},
        {u"DELETED", Deleted},
        {u"UNDELIV", Undeliverable},
        {u"ACCEPTD", Accepted},
        {u"UNKNOWN", Unknown},
        {u"REJECTD", Rejected},
    }};
    for (const auto &[text, state] : table) {
        if (word == QStringView(text))
            return state;
    }
    return Unknown;
}

} // namespace

std::optional<DeliveryReceipt> ParseReceipt(const QString &text, const QDateTime &now)
{
    using Result = std::optional<DeliveryReceipt>;
    return SmppTrap::run(QStringLiteral("ParseReceipt"), Result(), [&]() -> Result {
        static const std::array<QString, 8> keys = {
            QStringLiteral("id:"),           QStringLiteral("sub:"),
            QStringLiteral("dlvrd:"),        QStringLiteral("submit date:"),
            QStringLiteral("done date:"),    QStringLiteral("stat:"),
            QStringLiteral("err:"),          QStringLiteral("text:"),
        };
        std::array<qsizetype, 8> at{};
        for (size_t i = 0; i < keys.size(); ++i) {
            at[i] = text.indexOf(keys[i], 0, Qt::CaseInsensitive);
            if (at[i] < 0 || (i > 0 && at[i] < at[i - 1] + keys[i - 1].size()))
                unreadable();
        }
        auto value = [&](size_t i) {
            const qsizetype from = at[i] + keys[i].size();
            const qsizetype to = i + 1 < keys.size() ? at[i + 1] : text.size();
            return text.mid(from, to - from).trimmed();
        };
        DeliveryReceipt r;
        r.MessageID = value(0);
        r.MessagesSubmitted = number(value(1));
        r.MessagesDelivered = number(value(2));
        readDate(value(3), now, r.SubmittedDate, r.SubmittedTime);
        readDate(value(4), now, r.DoneDate, r.DoneTime);
        r.MessageState = stateOf(value(5));
        r.NetworkErrCode = value(6);
        r.MessageText = value(7);
        return r;
    });
}
