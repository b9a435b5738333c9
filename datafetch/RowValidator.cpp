#include "datafetch/RowValidator.h"

#include "datafetch/JobReaders.h"
#include "util/TextReaders.h"

using namespace JobReaders;
using TextReaders::readsAsNumber;
using TextReaders::trimBlanks;

namespace {

constexpr qint32 TypeMismatch = 13;
constexpr qint32 InvalidArgument = 5;
const QString Source = QStringLiteral("InsertData");

struct Missing {
    QString column;
};

} // namespace

QString RowValidator::RowLabel(const QString &idValue, bool hasIdColumn, const QString &messageText,
                               const QString &recipient)
{
    QString label = QStringLiteral("Message Identifier - ");
    label += hasIdColumn ? QStringLiteral(" ID : ") + idValue : QStringLiteral(" ID : N.A.");
    if (!messageText.isNull())
        label += QStringLiteral(" Message Text : ") + messageText;
    if (!recipient.isNull())
        label += QStringLiteral(" Recipient : ") + recipient;
    return label;
}

QString RowValidator::mapped(const QString &key) const
{
    return m_settings.columnMap.value(key).trimmed();
}

RowValidator::Outcome RowValidator::check(const FieldReader &field, const QDateTime &now) const
{
    Outcome out;
    auto read = [&](const QString &column) -> QVariant {
        const std::optional<QVariant> v = field(column);
        if (!v)
            throw Missing{column};
        return *v;
    };
    // A mapped value as trimmed text, Null as the default.
    auto text = [&](const QString &column, const QString &nullText) {
        return trimBlanks(NullToDefault(read(column), nullText).toString());
    };
    auto reject = [&](const QString &reason) {
        out.kind = Outcome::Kind::Rejected;
        out.logLines = {out.label + QStringLiteral("\r\n\t\t") + reason};
        return out;
    };
    auto fail = [&](qint32 number, const QString &description) {
        out.kind = Outcome::Kind::Error;
        out.error = ErrorRecord{number, description, 0, Source};
        return out;
    };

    const bool hasId = !m_settings.idColumn.trimmed().isEmpty();
    try {
        QString idValue;
        if (hasId)
            idValue = text(m_settings.idColumn.trimmed(), QString());
        out.label = RowLabel(idValue, hasId);
        QueueRow &row = out.row;

        const QString textColumn = mapped(QStringLiteral("MESSAGE_TEXT"));
        if (textColumn.isEmpty())
            return reject(QStringLiteral("MESSAGE TEXT cannot be blank."));
        row.messageText = NullToDefault(read(textColumn), QString()).toString();
        out.label = RowLabel(idValue, hasId, row.messageText);

        const QString toColumn = mapped(QStringLiteral("MESSAGE_TO"));
        if (toColumn.isEmpty())
            return reject(QStringLiteral("Recipient mobile no. not found."));
        row.messageTo = text(toColumn, QString());
        out.label = RowLabel(idValue, hasId, row.messageText, row.messageTo);
        if (!readsAsNumber(row.messageTo))
            return reject(QStringLiteral("Mobile no. must be numeric."));
        if (row.messageTo.size() > 15)
            return reject(QStringLiteral("Recipient number too long. (Limit - 15 characters."));

        const QString senderColumn = mapped(QStringLiteral("SENDER_ADDRESS"));
        if (!senderColumn.isEmpty()) {
            row.senderAddress = text(senderColumn, QString());
            const bool numeric = readsAsNumber(row.senderAddress);
            if ((numeric && row.senderAddress.size() > 21) || (!numeric && row.senderAddress.size() > 11))
                return reject(QStringLiteral("Sender address too long. Limit(Numeric-21 , Alphanumeric-11)"));
        } else {
            row.senderAddress = m_settings.defaultSourceAddr;
        }

        const QString createDateColumn = mapped(QStringLiteral("CREATE_DATE"));
        if (!createDateColumn.isEmpty()) {
            const std::optional<QDate> date = TextReaders::readDate(NullToDefault(read(createDateColumn), QString()));
            if (!date) {
                out.kind = Outcome::Kind::Rejected;
                out.logLines = {out.label, QStringLiteral("Invalid value for Create Date.")};
                return out;
            }
            row.createDate = date->toString(QStringLiteral("yyyyMMdd"));
        } else {
            row.createDate = now.date().toString(QStringLiteral("yyyyMMdd"));
        }

        const QString createTimeColumn = mapped(QStringLiteral("CREATE_TIME"));
        if (!createTimeColumn.isEmpty()) {
            const QString t = timeText(NullToDefault(read(createTimeColumn), QString()));
            if (!IsValidTime(t))
                return reject(QStringLiteral("Invalid value for Create Time."));
            row.createTime = formatTime(t);
        } else {
            row.createTime = createDateColumn.isEmpty() ? now.time().toString(QStringLiteral("HH:mm:ss"))
                                                        : QStringLiteral("00:00:00");
        }

        const QString schedDateColumn = mapped(QStringLiteral("SCHEDULED_DATE"));
        bool hasSchedule = false;
        if (!schedDateColumn.isEmpty()) {
            const QVariant v = NullToDefault(read(schedDateColumn), QString());
            if (!trimBlanks(v.toString()).isEmpty() || v.metaType().id() == QMetaType::QDate
                || v.metaType().id() == QMetaType::QDateTime) {
                const std::optional<QDate> date = TextReaders::readDate(v);
                if (!date)
                    return reject(QStringLiteral("Invalid value for scheduled Date.(Please enter valid scheduled date)."));
                row.scheduledDate = date->toString(QStringLiteral("yyyyMMdd"));
                hasSchedule = true;
            }
        }
        if (!hasSchedule)
            row.scheduledDate = QVariant(QMetaType::fromType<QString>());

        const QString schedTimeColumn = mapped(QStringLiteral("SCHEDULED_TIME"));
        QString schedTime;
        if (!schedTimeColumn.isEmpty())
            schedTime = timeText(NullToDefault(read(schedTimeColumn), QString()));
        if (!schedTime.isEmpty()) {
            schedTime = formatTime(schedTime);
            if (!IsValidTime(schedTime))
                return reject(QStringLiteral("Invalid value for Scheduled Time."));
            row.scheduledTime = schedTime;
        } else if (hasSchedule) {
            row.scheduledTime = QStringLiteral("00:00:00");
        } else {
            row.scheduledTime = QVariant(QMetaType::fromType<QString>());
        }

        // A flag is the text "0" or "1"; Null reads as "0".
        auto flag = [&](const QString &key, int &target) -> bool {
            const QString column = mapped(key);
            const QString v = column.isEmpty() ? QStringLiteral("0") : text(column, QStringLiteral("0"));
            if (v != u"0" && v != u"1")
                return false;
            target = v == u"1" ? 1 : 0;
            return true;
        };
        if (!flag(QStringLiteral("UNICODE"), row.unicode))
            return reject(QStringLiteral("Invalid value for Unicode.(Allowed values - 0, 1)."));

        const QString tonColumn = mapped(QStringLiteral("ADDR_TON"));
        const QString ton = tonColumn.isEmpty() ? m_settings.defaultDestAddrTon : text(tonColumn, QString());
        const QString npiColumn = mapped(QStringLiteral("ADDR_NPI"));
        const QString npi = npiColumn.isEmpty() ? m_settings.defaultDestAddrNpi : text(npiColumn, QString());

        if (!flag(QStringLiteral("ACKREQD"), row.ackReqd))
            return reject(QStringLiteral("Invalid value for ACKREQD.(Allowed values 0, 1)."));
        if (!flag(QStringLiteral("FLASH"), row.flash))
            return reject(QStringLiteral("Invalid value for FLASH.(Allowed values 0, 1)."));

        const QString customColumn = mapped(QStringLiteral("CUSTOM_ID"));
        row.customId = customColumn.isEmpty() ? QStringLiteral("0") : text(customColumn, QString());

        const qsizetype length = row.messageText.size();
        if (row.flash == 1) {
            if (length > 70)
                return reject(QStringLiteral("Message Text too long.(Limit for FLASH messages - 70 characters.)"));
        } else if (row.unicode == 1) {
            if (length > 196)
                return reject(QStringLiteral("Message Text too long.(Limit for UNICODE messages - 196 characters.)"));
        } else if (length > 450) {
            return reject(QStringLiteral("Message Text too long.(Limit for NORMAL messages - 450 characters.)"));
        }

        // A queued row with no id could never be marked, so it would be sent
        // again at every pass.
        if (hasId && idValue.isEmpty())
            return reject(QStringLiteral("Identifier value cannot be blank."));

        // What the columns cannot hold is refused here rather than left to the
        // driver, which may store 0 or a cut value.
        if (!isWholeNumberInRange(ton, 0, 255))
            return fail(TypeMismatch, QStringLiteral("ADDR_TON must be a whole number from 0 to 255: \"%1\".").arg(ton));
        if (!isWholeNumberInRange(npi, 0, 255))
            return fail(TypeMismatch, QStringLiteral("ADDR_NPI must be a whole number from 0 to 255: \"%1\".").arg(npi));
        if (row.customId.size() > 20)
            return fail(InvalidArgument, QStringLiteral("CUSTOM_ID is longer than 20 characters."));
        row.addrTon = int(trimBlanks(ton).toDouble());
        row.addrNpi = int(trimBlanks(npi).toDouble());

        out.kind = Outcome::Kind::Accepted;
        return out;
    } catch (const Missing &m) {
        return fail(InvalidArgument, QStringLiteral("Item cannot be found in the collection: ") + m.column);
    }
}
