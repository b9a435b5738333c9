#include "server/config/GrantLists.h"

#include "platform/db/DbResultSet.h"
#include "server/config/ConfigSql.h"

#include <cmath>

QList<GrantLists::Item> GrantLists::offeredAccounts(DbResultSet accounts)
{
    QList<Item> items;
    for (accounts.moveFirst(); !accounts.isEof(); accounts.moveNext()) {
        if (accounts.isNull(QStringLiteral("BIND_MODE"))
            || accounts.text(QStringLiteral("BIND_MODE")).toUpper() == QStringLiteral("RECEIVER"))
            continue;
        items.append({QStringLiteral("AC") + accounts.text(QStringLiteral("ID")), accounts.text(QStringLiteral("NAME")),
                      QString()});
    }
    return items;
}

QList<GrantLists::Item> GrantLists::offeredUsers(DbResultSet users, qint32 systemUserId)
{
    QList<Item> items;
    for (users.moveFirst(); !users.isEof(); users.moveNext()) {
        if (users.toLongLong(QStringLiteral("ID")) == systemUserId)
            continue;
        items.append({QStringLiteral("US") + users.text(QStringLiteral("ID")), users.text(QStringLiteral("NAME")),
                      users.toInt(QStringLiteral("ADMIN")) == 1 ? QStringLiteral("Yes") : QStringLiteral("No")});
    }
    return items;
}

namespace {

QStringList keys(DbResultSet rows, const QString &prefix, const QString &column)
{
    QStringList out;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext())
        out << prefix + rows.text(column);
    return out;
}

} // namespace

QStringList GrantLists::accountMarks(DbConnection &connection, qint32 userId)
{
    return keys(ConfigSql::query(connection,
                                 QStringLiteral("SELECT * FROM SMS_USERACCOUNT WHERE USER_ID = ? AND ACCOUNT_ID NOT IN "
                                                "(SELECT ID FROM SMS_ACCOUNT WHERE BIND_MODE = 'RECEIVER')"),
                                 {userId}),
                QStringLiteral("AC"), QStringLiteral("ACCOUNT_ID"));
}

QStringList GrantLists::userMarks(DbConnection &connection, qint32 accountId, qint32 systemUserId)
{
    return keys(ConfigSql::query(connection,
                                 QStringLiteral("SELECT * FROM SMS_USERACCOUNT WHERE USER_ID <> ? AND ACCOUNT_ID = ?"),
                                 {systemUserId, accountId}),
                QStringLiteral("US"), QStringLiteral("USER_ID"));
}

void GrantLists::rewriteUserGrants(DbConnection &connection, qint32 userId, const QList<qint32> &accountIds)
{
    ConfigSql::execute(connection, QStringLiteral("DELETE FROM SMS_USERACCOUNT WHERE USER_ID = ?"), {userId});
    for (qint32 accountId : accountIds)
        ConfigSql::execute(connection, QStringLiteral("INSERT INTO SMS_USERACCOUNT (USER_ID, ACCOUNT_ID) VALUES (?, ?)"),
                           {userId, accountId});
}

void GrantLists::rewriteConnectionGrants(DbConnection &connection, qint32 accountId, qint32 systemUserId,
                                         const QList<qint32> &userIds)
{
    ConfigSql::execute(connection, QStringLiteral("DELETE FROM SMS_USERACCOUNT WHERE ACCOUNT_ID = ?"), {accountId});
    ConfigSql::execute(connection, QStringLiteral("INSERT INTO SMS_USERACCOUNT (USER_ID, ACCOUNT_ID) VALUES (?, ?)"),
                       {systemUserId, accountId});
    for (qint32 userId : userIds) {
        if (userId == systemUserId)
            continue;
        ConfigSql::execute(connection,
                           QStringLiteral("INSERT INTO SMS_USERACCOUNT (ACCOUNT_ID , USER_ID) VALUES (?, ?)"),
                           {accountId, userId});
    }
}

GrantLists::SnapIn GrantLists::SnapIn::centred(int screenWidth)
{
    SnapIn s;
    s.wideLeft = int(std::lround((screenWidth - WideWidth) / 2.0));
    s.normalLeft = int(std::lround((screenWidth - NormalWidth) / 2.0));
    s.left = s.normalLeft;
    return s;
}

bool GrantLists::SnapIn::tick()
{
    if (widening) {
        if (width < WideWidth) {
            width += Step;
            left -= Step / 2;
            return true;
        }
        width = WideWidth;
        left = wideLeft;
        return false;
    }
    if (width > NormalWidth) {
        width -= Step;
        left += Step / 2;
        return true;
    }
    width = NormalWidth;
    left = normalLeft;
    return false;
}
