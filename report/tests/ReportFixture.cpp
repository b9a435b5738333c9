#include "ReportFixture.h"

#include "server/console/clsData.h"
#include "util/clsUtility.h"

#include "common/ReportInstance.h"

#include <QCoreApplication>
#include <QFile>

#include <future>

ReportHome::ReportHome()
    : m_oldHome(qgetenv("QOVA_HOME")), m_oldRegistry(qgetenv("QOVA_REGISTRY"))
{
    qputenv("QOVA_HOME", m_dir.path().toUtf8());
    qputenv("QOVA_REGISTRY", m_dir.filePath(QStringLiteral("registry.reg")).toUtf8());
}

ReportHome::~ReportHome()
{
    qputenv("QOVA_HOME", m_oldHome);
    qputenv("QOVA_REGISTRY", m_oldRegistry);
}

void ReportHome::writeServerKey(const QString &connectionString, const QString &dbType) const
{
    const clsUtility utility;
    EXPECT_TRUE(utility.WriteRegistry_QOVA(QStringLiteral("ConParam"), connectionString, true));
    EXPECT_TRUE(utility.WriteRegistry_QOVA(QStringLiteral("DBType"), dbType, false));
}

QStringList ReportHome::lines(const QString &name) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    return text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
}

bool ReportHome::errorLogHolds(const QString &text) const
{
    return lines(QStringLiteral("QOVAMessageReport[01].log")).join(u'\n').contains(text);
}

void fillReportFixture(const TestDatabase &db)
{
    db.exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, FULLNAME, DELETED) VALUES "
                           "(1, 'admin', 'Administrator', 0), (2, 'ann', 'Ann Smith', 0), (3, 'gone', 'Gone', 1)"));
    db.exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (ID, NAME, TYPE, DELETED) VALUES (3, 'SMPP Gateway', 'S', 0), "
                           "(5, 'GSM Modem', 'P', 0), (7, 'Web', 'H', 0), (8, 'Old', 'S', 1)"));
    db.exec(QStringLiteral("INSERT INTO SMS_ABCONTACTS (USER_ID, FOLDER_ID, FNAME, MOBILENO, COUNTRYCODE) VALUES "
                           "(0, 0, 'Ann', '7700900123', '44'), (0, 0, 'Bob', '5550001', NULL)"));
    struct Out {
        int status, account, user;
        const char *to, *sender, *text, *date, *time;
    };
    const Out rows[] = {
        {0, 3, 1, "447700900123", "123", "PAY bill", "20240305", "10:00:00"},
        {1, 3, 1, "5550001", " 456", "Please PAY", "20240305", "12:30:00"},
        {2, 5, 2, "9", "123", "O'Neil called", "20240306", "09:00:00"},
        {3, 3, 2, "447700900123", "123", "a_b test", "20240307", "08:00:00"},
        {4, 5, 1, "10", "456", "50% off", "20240310", "00:00:00"},
        {5, 3, 1, "447700900124", "789", "Expired", "20240311", "10:00:00"},
        {6, 3, 1, "447700900124", "789", "Deleted", "20240311", "10:00:01"},
        {7, 3, 1, "447700900124", "789", "Undeliverable", "20240311", "10:00:02"},
        {8, 3, 1, "447700900124", "789", "Accepted", "20240311", "10:00:03"},
        {9, 3, 1, "447700900124", "789", "Unknown", "20240311", "10:00:04"},
        {10, 3, 1, "447700900124", "789", "Rejected", "20240311", "10:00:05"},
        {2, 3, 1, "Ann", "123", "Line one\r\nline, two", "20240312", "23:59:59"},
    };
    for (const Out &r : rows) {
        db.exec(QStringLiteral("INSERT INTO SMS_MESSAGE_POOL (ACCOUNT_ID, USER_ID, AGENT_ID, MESSAGE_TO, "
                               "SENDER_ADDRESS, MESSAGE_TEXT, CREATE_DATE, CREATE_TIME, SEND_DATE, SEND_TIME, "
                               "MESSAGE_STATUS, TRY_COUNT) VALUES (?, ?, 9999, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {r.account, r.user, QString::fromUtf8(r.to), QString::fromUtf8(r.sender), QString::fromUtf8(r.text),
                 QString::fromLatin1(r.date), QString::fromLatin1(r.time), QString::fromLatin1(r.date),
                 QString::fromLatin1(r.time), r.status, r.status == 2 ? 3 : 1});
    }
    db.exec(QStringLiteral(
        "INSERT INTO SMS_MESSAGE_POOL_IN (ACCOUNT_ID, MESSAGE_FROM, MESSAGE_TO, MESSAGE_TEXT, RECEIVE_DATE, "
        "RECEIVE_TIME, RULESTAT, AGENTSTAT, MSG_ALLRECVD) VALUES "
        "(3, '447700900123', '999', 'STATUS ok', '20240305', '10:00:00', 2, 0, 1), "
        "(5, '5550001', '999', 'hello O''Neil', '20240306', '11:00:00', -1, 3, 1), "
        "(3, '123', '998', 'PAY me', '20240307', '12:00:00', 0, 0, 1)"));
}

void useProgram(ReportProgram &program, const TestDatabase &db, const ReportHome &home)
{
    program.gLogFile = home.file(QStringLiteral("QOVAMessageReport.log"));
    program.gDBString = db.connectionString();
    program.gDBType = QStringLiteral("MYSQL");
    auto data = std::make_unique<clsData>(program.gDBString, program.gDBType);
    EXPECT_TRUE(data->isOpen()) << data->openError().toStdString();
    program.gBaseData = std::move(data);
}

bool raiseFromAnotherThread(const QString &programFolder)
{
    auto answer = std::async(
        std::launch::async, [programFolder] { return ReportInstance::raiseRunning(programFolder); });
    while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return answer.get();
}
