#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class DbConnection;
class DbResultSet;

// Who may send through which connection (SMS_USERACCOUNT), as the user and
// connection editors offer, mark and rewrite it, and the connection editor's
// user list sorting and widening.
class GrantLists
{
public:
    struct Item {
        QString key;  // "AC" or "US" followed by the id
        QString text; // NAME
        QString administrator; // users only: "Yes" or "No"
    };

    // The live connections a user may be granted: every bind mode but
    // receiver (any case) and none.
    static QList<Item> offeredAccounts(DbResultSet accounts);
    // The live users but the SYSTEM user, whom every save grants.
    static QList<Item> offeredUsers(DbResultSet users, qint32 systemUserId);

    // Item keys of the grants to mark.
    static QStringList accountMarks(DbConnection &connection, qint32 userId);
    static QStringList userMarks(DbConnection &connection, qint32 accountId, qint32 systemUserId);

    // Delete-then-insert, on the caller's connection and transaction.
    static void rewriteUserGrants(DbConnection &connection, qint32 userId, const QList<qint32> &accountIds);
    // The SYSTEM user first, then each other checked user.
    static void rewriteConnectionGrants(DbConnection &connection, qint32 accountId, qint32 systemUserId,
                                        const QList<qint32> &userIds);

    // The user list's sort: a click makes the column the sort column and
    // flips the order, the first click to descending.
    struct Sort {
        int column = 0;
        bool descending = false;
        void click(int clicked)
        {
            column = clicked;
            descending = !descending;
        }
    };

    // The connection editor's width in twips and its left edge, moved one
    // timer tick at a time between the normal and the widened width.
    struct SnapIn {
        static constexpr int NormalWidth = 11190;
        static constexpr int WideWidth = 14800;
        static constexpr int Step = 100;

        int width = NormalWidth;
        int left = 0;
        int wideLeft = 0;   // (screen width - 14800) / 2
        int normalLeft = 0; // (screen width - 11190) / 2
        bool widening = true;

        static SnapIn centred(int screenWidth);
        // A click of "Manage User Rights": widen unless already wide.
        void start() { widening = width != WideWidth; }
        // One tick; false when the move has ended (the timer stops).
        bool tick();
    };
};
