#include "datafetch/MessageFileParser.h"

#include "common/TextFile.h"
#include "datafetch/JobReaders.h"
#include "util/TextReaders.h"

#include <QStringList>
#include <QTime>

using TextReaders::readsAsNumber;
using TextReaders::trimBlanks;

namespace {

constexpr qint32 TypeMismatch = 13;

enum class Key { None, To, Message, SenderAddress, Flash, Unicode, AckRequired, CustomId, DestTon, DestNpi, Scheduled };

Key keyOf(const QString &name)
{
    static const QHash<QString, Key> keys = {
        {QStringLiteral("to"), Key::To},
        {QStringLiteral("message"), Key::Message},
        {QStringLiteral("sender_address"), Key::SenderAddress},
        {QStringLiteral("flash"), Key::Flash},
        {QStringLiteral("unicode"), Key::Unicode},
        {QStringLiteral("ackrequired"), Key::AckRequired},
        {QStringLiteral("customid"), Key::CustomId},
        {QStringLiteral("destton"), Key::DestTon},
        {QStringLiteral("destnpi"), Key::DestNpi},
        {QStringLiteral("scheduleddatetime"), Key::Scheduled},
    };
    return keys.value(name, Key::None);
}

struct NotNumeric {
    QString key;
    QString text;
};

// The number a flag or custom id text reads as; a text that is no number is
// an error, not a rejection.
double valueOf(const QString &key, const QString &text)
{
    if (!readsAsNumber(text))
        throw NotNumeric{key, text};
    return trimBlanks(text).toDouble();
}

bool validCompactDateTime(const QString &text)
{
    const QString formatted = JobReaders::FormatCompactDateTime(text);
    if (formatted.isEmpty())
        return false;
    // Date and time checked apart: a local time in a clock change is still a time.
    return QDate(text.mid(0, 4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt()).isValid()
        && QTime::isValid(text.mid(8, 2).toInt(), text.mid(10, 2).toInt(), text.mid(12, 2).toInt());
}

} // namespace

MessageFileParser::Outcome MessageFileParser::parse(const QByteArray &bytes, const QString &fileName,
                                                    const QDateTime &created, const Defaults &defaults)
{
    Outcome out;
    auto reject = [&](const char *reason) {
        out.kind = Outcome::Kind::Rejected;
        out.logLine = QStringLiteral("Message Rejected (") + fileName + QString::fromLatin1(reason);
        return out;
    };

    QString to, message, sender, customId, destTon, destNpi, scheduled;
    QString flash = QStringLiteral("0"), unicode = QStringLiteral("0"), ack = QStringLiteral("0");
    bool hasCustomId = false, hasTon = false, hasNpi = false, hasSchedule = false;
    Key last = Key::None;

    try {
        for (const QString &line : TextFile::splitLines(TextFile::decode(bytes))) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq < 0) {
                if (last == Key::Message) {
                    message += u'\r' + line;
                    if (message.size() > 450)
                        return reject("). Message too long.");
                }
                continue;
            }
            const Key key = keyOf(line.left(eq).toLower());
            if (key == Key::None)
                continue;
            last = key;
            const qsizetype eq2 = line.indexOf(u'=', eq + 1);
            const QString value = eq2 < 0 ? line.mid(eq + 1) : line.mid(eq + 1, eq2 - eq - 1);
            switch (key) {
            case Key::To:
                to += value;
                if (!readsAsNumber(to))
                    return reject("). Recipient number not numeric.");
                if (trimBlanks(to).size() > 20)
                    return reject("). Recipient number too long.");
                break;
            case Key::Message:
                message += value;
                if (message.size() > 450)
                    return reject("). Message too long.");
                break;
            case Key::Scheduled:
                scheduled += value;
                hasSchedule = true;
                if (!validCompactDateTime(scheduled))
                    return reject("). Invalid Scheduled date/time format.");
                break;
            case Key::Flash: {
                flash += value;
                const double v = valueOf(QStringLiteral("flash"), flash);
                if (v != 0 && v != 1)
                    return reject("). Flash not 0 or 1.");
                break;
            }
            case Key::Unicode: {
                unicode += value;
                const double v = valueOf(QStringLiteral("unicode"), unicode);
                if (v != 0 && v != 1)
                    return reject("). Unicode not 0 or 1.");
                break;
            }
            case Key::AckRequired: {
                ack += value;
                const double v = valueOf(QStringLiteral("ackrequired"), ack);
                if (v != 0 && v != 1)
                    return reject("). AckRequired not 0 or 1.");
                break;
            }
            case Key::DestTon:
                destTon += value;
                hasTon = true;
                if (!JobReaders::isWholeNumberInRange(destTon, 0, 255))
                    return reject("). DestTON not numeric.");
                break;
            case Key::DestNpi:
                destNpi += value;
                hasNpi = true;
                if (!JobReaders::isWholeNumberInRange(destNpi, 0, 255))
                    return reject("). DestNPI not numeric.");
                break;
            case Key::CustomId:
                customId += value;
                hasCustomId = true;
                if (!(valueOf(QStringLiteral("customid"), customId) > 0))
                    return reject("). Custom id should be greater than 0.");
                if (customId.size() > 20)
                    return reject("). Custom id too long.");
                break;
            case Key::SenderAddress:
                sender += value;
                if (readsAsNumber(sender)) {
                    if (sender.size() > 21)
                        return reject("). Numeric sender address cannot contain more than 21 characters.");
                } else if (sender.size() > 11) {
                    return reject("). Alpha numeric sender address cannot contain more than 11 characters.");
                }
                break;
            case Key::None:
                break;
            }
        }

        if (trimBlanks(to).isEmpty())
            return reject("). Message recipient cannot be blank.");
        if (trimBlanks(message).isEmpty())
            return reject("). Message text cannot be blank.");
        const int flashValue = int(valueOf(QStringLiteral("flash"), flash));
        const int unicodeValue = int(valueOf(QStringLiteral("unicode"), unicode));
        if (flashValue == 1) {
            if (message.size() > 70)
                return reject("). Message Text too long. Limit for FLASH messages - 70 characters.");
        } else if (unicodeValue == 1) {
            if (message.size() > 196)
                return reject("). Message Text too long. Limit for UNICODE messages - 196 characters.");
        } else if (message.size() > 450) {
            return reject("). Message Text too long. Limit for NORMAL messages - 450 characters.");
        }

        QueueRow &row = out.row;
        row.messageText = message;
        row.messageTo = trimBlanks(to);
        row.senderAddress = sender.isEmpty() ? defaults.sourceAddr : sender;
        row.createDate = created.date().toString(QStringLiteral("yyyyMMdd"));
        row.createTime = created.time().toString(QStringLiteral("HH:mm:ss"));
        if (hasSchedule) {
            row.scheduledDate = scheduled.left(8);
            row.scheduledTime = scheduled.mid(8, 2) + u':' + scheduled.mid(10, 2) + u':' + scheduled.mid(12, 2);
        } else {
            row.scheduledDate = QVariant(QMetaType::fromType<QString>());
            row.scheduledTime = QVariant(QMetaType::fromType<QString>());
        }
        row.unicode = unicodeValue;
        row.flash = flashValue;
        row.ackReqd = int(valueOf(QStringLiteral("ackrequired"), ack));
        const QString ton = hasTon ? destTon : defaults.destAddrTon;
        const QString npi = hasNpi ? destNpi : defaults.destAddrNpi;
        if (!JobReaders::isWholeNumberInRange(ton, 0, 255) || !JobReaders::isWholeNumberInRange(npi, 0, 255))
            throw NotNumeric{QStringLiteral("destton/destnpi"), ton + u'/' + npi};
        row.addrTon = int(trimBlanks(ton).toDouble());
        row.addrNpi = int(trimBlanks(npi).toDouble());
        row.customId = hasCustomId ? customId : QString(QStringLiteral(""));
        out.kind = Outcome::Kind::Accepted;
        return out;
    } catch (const NotNumeric &e) {
        out.kind = Outcome::Kind::Error;
        out.error = ErrorRecord{TypeMismatch, QStringLiteral("Type mismatch: %1 \"%2\"").arg(e.key, e.text), 0,
                                QStringLiteral("ProcessMessageFile")};
        return out;
    }
}
