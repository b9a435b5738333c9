#include "platform/db/DbConnection.h"

#include "common/SecretMask.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbCommand.h"
#include "platform/db/SqlText.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtDebug>

#include <atomic>

namespace {

QString nextConnectionName()
{
    static std::atomic<quint64> counter{0};
    return QStringLiteral("QovaDb-%1").arg(++counter);
}

} // namespace

DbConnection::DbConnection() = default;

DbConnection::~DbConnection()
{
    close();
    // commands that outlive their connection only fail from now on
    const auto commands = m_commands;
    for (DbCommand *command : commands)
        command->connectionGone();
}

bool DbConnection::checkThread(const char *what) const
{
    if (!m_owner || m_owner == QThread::currentThread())
        return true;
    Q_ASSERT_X(false, what, "a database connection is used only by the thread that opened it");
    qWarning("DbConnection %s: %s called from a thread that does not own the connection",
             qPrintable(m_name), what);
    return false;
}

bool DbConnection::fail(const QString &error)
{
    m_lastError = maskText(error);
    return false;
}

QString DbConnection::maskText(const QString &text) const
{
    QString out = maskSecrets(text);
    if (!m_secret.isEmpty())
        out.replace(m_secret, QLatin1String("***"));
    return out;
}

bool DbConnection::isOpen() const
{
    return !m_name.isEmpty() && m_db.isOpen();
}

bool DbConnection::open(const QString &connectionString, const QString &user, const QString &password)
{
    if (!checkThread("open"))
        return false;
    close();
    m_lastError.clear();

    const ConnectionString given(connectionString);
    const ConnectionString cs = given.withCredentials(user, password);
    m_maskedText = given.maskedText();
    m_dialect = cs.dialect();
    const SqlConnectionSettings settings = cs.translate(m_connectTimeout, QString(), m_readWriteTimeout);
    m_secret = cs.contains(QStringLiteral("PWD")) ? cs.value(QStringLiteral("PWD")) : cs.value(QStringLiteral("Password"));
    if (!settings.isValid())
        return fail(settings.error);
    if (!QSqlDatabase::isDriverAvailable(settings.driver))
        return fail(QStringLiteral("The Qt SQL driver %1 is not installed").arg(settings.driver));

    const QString name = nextConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(settings.driver, name);
        db.setDatabaseName(settings.databaseName);
        if (!settings.hostName.isEmpty())
            db.setHostName(settings.hostName);
        if (settings.port >= 0)
            db.setPort(settings.port);
        db.setUserName(settings.userName);
        db.setPassword(settings.password);
        db.setConnectOptions(settings.connectOptions);
        if (!db.open()) {
            const QString error = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            return fail(QStringLiteral("Cannot open the database connection \"%1\": %2").arg(m_maskedText, error));
        }
        m_db = db;
    }
    m_name = name;
    m_owner = QThread::currentThread();

    for (const QString &statement : settings.initStatements) {
        QString error;
        {
            QSqlQuery q(m_db);
            if (!q.exec(statement))
                error = q.lastError().text();
        } // the query ends before a close below
        if (!error.isEmpty()) {
            close();
            return fail(QStringLiteral("Cannot set up the database connection \"%1\": %2").arg(m_maskedText, error));
        }
    }
    return true;
}

void DbConnection::close()
{
    if (m_name.isEmpty())
        return;
    if (!checkThread("close"))
        qWarning("DbConnection %s: closed anyway, to release it", qPrintable(m_name));
    if (m_inTransaction && m_db.isOpen())
        m_db.rollback();
    m_inTransaction = false;
    // Qt: every query must be gone before its connection is removed
    for (DbCommand *command : std::as_const(m_commands))
        command->connectionClosing();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
    m_name.clear();
    m_owner = nullptr;
}

bool DbConnection::beginTransaction()
{
    if (!checkThread("beginTransaction"))
        return false;
    if (!isOpen())
        return fail(QStringLiteral("The database connection is not open"));
    if (m_inTransaction)
        return fail(QStringLiteral("A transaction is already running on this connection"));
    if (!m_db.transaction())
        return fail(QStringLiteral("Cannot begin a transaction: %1").arg(m_db.lastError().text()));
    m_inTransaction = true;
    return true;
}

bool DbConnection::commit()
{
    if (!checkThread("commit"))
        return false;
    if (!isOpen() || !m_inTransaction)
        return fail(QStringLiteral("No transaction is running on this connection"));
    m_inTransaction = false;
    if (!m_db.commit())
        return fail(QStringLiteral("Cannot commit the transaction: %1").arg(m_db.lastError().text()));
    return true;
}

bool DbConnection::rollback()
{
    if (!checkThread("rollback"))
        return false;
    if (!isOpen() || !m_inTransaction)
        return fail(QStringLiteral("No transaction is running on this connection"));
    m_inTransaction = false;
    if (!m_db.rollback())
        return fail(QStringLiteral("Cannot roll the transaction back: %1").arg(m_db.lastError().text()));
    return true;
}

bool DbConnection::execute(const QString &sql, const QVariantList &parameters, qint64 *rowsAffected)
{
    if (!checkThread("execute"))
        return false;
    DbCommand command(*this);
    if (!command.prepare(sql) || !command.execute(parameters))
        return fail(command.lastError());
    if (rowsAffected)
        *rowsAffected = command.rowsAffected();
    return true;
}

std::optional<DbResultSet> DbConnection::query(const QString &sql, const QVariantList &parameters,
                                               const DbFetchOptions &options)
{
    if (!checkThread("query"))
        return std::nullopt;
    DbCommand command(*this);
    if (!command.prepare(sql)) {
        fail(command.lastError());
        return std::nullopt;
    }
    auto rows = command.executeQuery(parameters, options);
    if (!rows)
        fail(command.lastError());
    return rows;
}

bool DbConnection::callProcedure(const QString &name, const QVariantList &arguments)
{
    if (!checkThread("callProcedure"))
        return false;
    if (!SqlText::isIdentifier(name))
        return fail(QStringLiteral("\"%1\" is not a valid procedure name").arg(name));
    const QString text = SqlText::procedureCall(m_dialect, name, int(arguments.size()));
    if (text.isEmpty())
        return fail(QStringLiteral("Stored procedures cannot be called in this database dialect"));
    return execute(text, arguments);
}

bool DbConnection::prepareCommandsAgain(QString *error)
{
    if (!checkThread("prepareCommandsAgain"))
        return false;
    const auto commands = m_commands;
    for (DbCommand *command : commands) {
        if (!command->m_preparedWhenClosed)
            continue;
        // prepare() starts a command afresh; its outputs are part of what it was.
        const QList<int> outputs = command->m_outputs;
        const bool prepared = command->prepare(command->sql());
        command->m_outputs = outputs;
        if (!prepared) {
            command->m_preparedWhenClosed = true; // still due at the next reopen
            if (error)
                *error = command->lastError();
            return fail(command->lastError());
        }
    }
    return true;
}

void DbConnection::attach(DbCommand *command)
{
    m_commands.append(command);
}

void DbConnection::detach(DbCommand *command)
{
    m_commands.removeOne(command);
}
