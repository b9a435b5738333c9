#include "server/runtime/LoginCheck.h"

#include "common/ErrorRecord.h"
#include "platform/db/DbConnection.h"
#include "platform/sink/MessageSink.h"
#include "server/runtime/RuntimeState.h"
#include "server/runtime/Service.h"
#include "server/runtime/UserPassword.h"
#include "util/TextReaders.h"

QString LoginCheck::messageOf(Outcome outcome)
{
    switch (outcome) {
    case Outcome::NoUserName: return QStringLiteral("Please enter the User Name.");
    case Outcome::NoPassword: return QStringLiteral("Please enter the Password.");
    case Outcome::InvalidUser: return QStringLiteral("Invalid User Name.");
    case Outcome::InvalidPassword: return QStringLiteral("Invalid Password.");
    case Outcome::NoAccess: return QStringLiteral("You do not have access to the Server Management Console.");
    case Outcome::Error: return QStringLiteral("Error occured while checking the login. Sub: cmdOK_Click");
    case Outcome::LoggedIn: break;
    }
    return QString();
}

int LoginCheck::styleOf(Outcome outcome)
{
    return outcome == Outcome::NoAccess || outcome == Outcome::Error ? MessageSink::Exclamation
                                                                      : MessageSink::Information;
}

LoginCheck::Outcome LoginCheck::check(const QString &userName, const QString &password)
{
    RuntimeState &s = RuntimeState::instance();
    s.LoggedIn = false;
    auto refuse = [](Outcome o) {
        Service::ShowServerMessage(messageOf(o), styleOf(o));
        return o;
    };
    if (userName.isEmpty())
        return refuse(Outcome::NoUserName);
    if (password.isEmpty())
        return refuse(Outcome::NoPassword);

    try {
        DbConnection db;
        if (!db.open(s.ServerDBString))
            throw ErrorException(-2147467259, db.lastError(), QStringLiteral("FrmLogin.cmdOK_Click"));
        std::optional<DbResultSet> users =
            db.query(QStringLiteral("SELECT * FROM SMS_USERS WHERE DELETED = 0 AND UPPER(NAME) = ? ORDER BY ID"),
                     {TextReaders::trimBlanks(userName).toUpper()});
        if (!users)
            throw ErrorException(-2147217900, db.lastError(), QStringLiteral("FrmLogin.cmdOK_Click"));
        if (users->isEof())
            return refuse(Outcome::InvalidUser);

        const QString stored = users->text(QStringLiteral("PASSWORD"));
        if (!UserPassword::verify(password, stored)) {
            if (UserPassword::isMalformedHash(stored))
                Service::LogLine(QStringLiteral("The stored password of user ") + users->text(QStringLiteral("NAME"))
                                 + QStringLiteral(" is malformed."));
            return refuse(Outcome::InvalidPassword);
        }
        if (users->toInt(QStringLiteral("Admin"), 0) == 0 || users->toInt(QStringLiteral("Disabled"), 0) == 1)
            return refuse(Outcome::NoAccess);

        const qint32 id = users->toInt(QStringLiteral("ID"));
        if (!UserPassword::isHash(stored)) {
            // The older form gives way to a hash; the login stands either way.
            try {
                if (!db.execute(QStringLiteral("UPDATE SMS_USERS SET PASSWORD = ? WHERE ID = ?"),
                                {UserPassword::hash(password), id}))
                    throw ErrorException(-2147217900, db.lastError(), QStringLiteral("FrmLogin.cmdOK_Click"));
            } catch (...) {
                Service::LogErrorDetails(QStringLiteral("Error occured while updating the password. Sub: cmdOK_Click"),
                                         false);
            }
        }
        s.CurrentUserID = id;
        s.CurrentUserFullName = users->text(QStringLiteral("FULLNAME"));
        s.LoggedIn = true;
        return Outcome::LoggedIn;
    } catch (...) {
        Service::LogErrorDetails(messageOf(Outcome::Error), true);
        return Outcome::Error;
    }
}
