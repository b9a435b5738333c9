#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtGlobal>

#include <optional>

// The rules of one press of Send that need no window: its checks, the piece
// length, the cut into pieces and the queue row.
namespace SendPlan {

enum class Check {
    None,
    NoAccount,            // refused
    SenderAlphaTooLong,   // refused
    SenderNumericTooLong, // refused
    NotRunning,           // asked, Yes goes on
    NoRecipient,          // refused
    EmptyBody,            // asked, OK goes on
};

struct CheckState {
    bool accountChosen = false;
    QString senderAddress; // as in the field, untrimmed
    QString accountState;  // the cached STATE
    int recipientCount = 0;
    QString messageText;
};

// The first check after `after` that stops or asks, in the press's order.
Check firstFailingCheck(const CheckState &state, Check after = Check::None);
QString checkText(Check check);

// The piece length before the long-or-split choice.
int basePieceLength(bool unicodeFlag, int connLength);
// Whether the operator must choose between long and split.
bool needsChoice(bool unicodeFlag, int connLength, int textUnits, bool longBox);
// The piece length; longChosen is the dialog's choice, read only when the
// long box is off and the text outgrows one message.
int pieceLength(bool unicodeFlag, int connLength, int textUnits, bool longBox, bool longChosen);

// The text cut into pieces of at most pieceLength units, never inside a
// surrogate pair; an empty text gives one blank.
QStringList splitPieces(const QString &text, int pieceLength);

// The insert of one queue row, immediate or scheduled, for a DBType word.
QString insertSql(const QString &dbType, bool scheduled);

// What a press writes into every row.
struct RowValues {
    qint32 userId = 0;
    qint32 accountId = 0;
    int unicode = 0;
    int ton = 0;
    int npi = 0;
    int ackReqd = 0;
    int flash = 0;
    std::optional<QDate> scheduleDate; // none: send at once
    QString scheduleTime;              // "hh:mm:ss"
    QString senderAddress;             // trimmed
};

inline constexpr int ComposerAgentId = 9999;

// The parameters of one row in the order of insertSql(.., scheduled).
QVariantList rowParams(const RowValues &values, const QString &number, const QString &piece,
                       const QDateTime &now);

// The progress total after a group entry of `members` members.
inline int totalAfterGroup(int total, int members) { return total + members - 1; }

} // namespace SendPlan
