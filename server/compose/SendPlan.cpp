#include "server/compose/SendPlan.h"

#include "common/DBType.h"
#include "server/compose/ComposerLimits.h"
#include "util/TextReaders.h"

namespace SendPlan {

namespace {

bool applies(Check check, const CheckState &state)
{
    switch (check) {
    case Check::NoAccount:
        return !state.accountChosen;
    case Check::SenderAlphaTooLong:
        return !state.senderAddress.trimmed().isEmpty() && !TextReaders::readsAsNumber(state.senderAddress)
            && state.senderAddress.size() > 11;
    case Check::SenderNumericTooLong:
        return !state.senderAddress.trimmed().isEmpty() && TextReaders::readsAsNumber(state.senderAddress)
            && state.senderAddress.size() > 21;
    case Check::NotRunning:
        return TextReaders::valLeading(state.accountState) != 1.0;
    case Check::NoRecipient:
        return state.recipientCount <= 0;
    case Check::EmptyBody:
        return state.messageText.trimmed().isEmpty();
    case Check::None:
        break;
    }
    return false;
}

} // namespace

Check firstFailingCheck(const CheckState &state, Check after)
{
    static constexpr Check order[] = {Check::NoAccount, Check::SenderAlphaTooLong, Check::SenderNumericTooLong,
                                      Check::NotRunning, Check::NoRecipient, Check::EmptyBody};
    bool started = after == Check::None;
    for (const Check check : order) {
        if (started && applies(check, state))
            return check;
        if (check == after)
            started = true;
    }
    return Check::None;
}

QString checkText(Check check)
{
    switch (check) {
    case Check::NoAccount:
        return QStringLiteral("Please select the Account from which the SMS will be sent.");
    case Check::SenderAlphaTooLong:
        return QStringLiteral("Alpha Numeric Sender Address cannot contain more than 11 characters.");
    case Check::SenderNumericTooLong:
        return QStringLiteral("Numeric Sender Address cannot contain more than 21 numbers.");
    case Check::NotRunning:
        return QStringLiteral("The Account which you have selected is not in a running state currently.\n"
                              "The message will be delivered only when the account is started. Are you sure?");
    case Check::NoRecipient:
        return QStringLiteral("No Recipient has been selected.");
    case Check::EmptyBody:
        return QStringLiteral("This message contains no body. Select OK to send anyway.");
    case Check::None:
        break;
    }
    return {};
}

int basePieceLength(bool unicodeFlag, int connLength)
{
    return unicodeFlag ? ComposerLimits::UnicodeLength : connLength;
}

bool needsChoice(bool unicodeFlag, int connLength, int textUnits, bool longBox)
{
    return !longBox && textUnits > basePieceLength(unicodeFlag, connLength);
}

int pieceLength(bool unicodeFlag, int connLength, int textUnits, bool longBox, bool longChosen)
{
    const int base = basePieceLength(unicodeFlag, connLength);
    if (textUnits <= base || !(longBox || longChosen))
        return base;
    return unicodeFlag ? ComposerLimits::LongUnicodeLength : ComposerLimits::LongLength;
}

QStringList splitPieces(const QString &text, int pieceLength)
{
    if (text.isEmpty())
        return {QStringLiteral(" ")};
    QStringList pieces;
    QString rest = text;
    while (!rest.isEmpty()) {
        QString piece = ComposerLimits::fitHead(rest, pieceLength);
        if (piece.isEmpty()) // a length too short for one character: take it whole
            piece = rest.left(rest.at(0).isHighSurrogate() ? 2 : 1);
        rest.remove(0, piece.size());
        pieces << piece;
    }
    return pieces;
}

QString insertSql(const QString &dbType, bool scheduled)
{
    const bool oracle = DBType::dialectOf(dbType) == DBType::Dialect::Oracle;
    const QString date = oracle ? QStringLiteral("TO_DATE(?, 'YYYYMMDD')") : QStringLiteral("?");
    if (!scheduled)
        return QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (USER_ID,ACCOUNT_ID,MESSAGE_TO,MESSAGE_TEXT,CREATE_DATE,"
                              "CREATE_TIME,MESSAGE_STATUS,UNICODE,ADDR_TON,ADDR_NPI,PRIORITY,ACKREQD,FLASH,AGENT_ID,"
                              "CUSTOM_ID,SENDER_ADDRESS) VALUES (?,?,?,?,%1,?,?,?,?,?,?,?,?,?,?,?)")
            .arg(date);
    return QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (USER_ID,ACCOUNT_ID,MESSAGE_TO,MESSAGE_TEXT,CREATE_DATE,"
                          "CREATE_TIME,MESSAGE_STATUS,UNICODE,ADDR_TON,ADDR_NPI,PRIORITY,ACKREQD,FLASH,SCHEDULED_DATE,"
                          "SCHEDULED_TIME,AGENT_ID,CUSTOM_ID,SENDER_ADDRESS) "
                          "VALUES (?,?,?,?,%1,?,?,?,?,?,?,?,?,%1,?,?,?,?)")
        .arg(date);
}

QVariantList rowParams(const RowValues &values, const QString &number, const QString &piece, const QDateTime &now)
{
    QVariantList row{values.userId,
                     values.accountId,
                     number,
                     piece.isEmpty() ? QStringLiteral(" ") : piece,
                     now.date().toString(QStringLiteral("yyyyMMdd")),
                     now.time().toString(QStringLiteral("HH:mm:ss")),
                     0,
                     values.unicode,
                     values.ton,
                     values.npi,
                     0,
                     values.ackReqd,
                     values.flash};
    if (values.scheduleDate)
        row << values.scheduleDate->toString(QStringLiteral("yyyyMMdd")) << values.scheduleTime;
    // An empty sender is written as empty text, never as NULL.
    row << ComposerAgentId << QStringLiteral("0")
        << (values.senderAddress.isNull() ? QStringLiteral("") : values.senderAddress);
    return row;
}

} // namespace SendPlan
