#pragma once

#include "EditorFixture.h"

#include <memory>

// A job editor test: the server database with three connections (a sending
// one, a receiver and a soft-deleted sender) and a second database on the
// same server as the source of database jobs, with a table OUTBOX.
class JobFixture : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        sender = account(QStringLiteral("Gateway"), QStringLiteral("Transmitter"));
        receiver = account(QStringLiteral("Inbox"), QStringLiteral("Receiver"));
        deletedSender = account(QStringLiteral("Old"), QStringLiteral("Transceiver"), 1);
        source = std::make_unique<TestDatabase>(TestDatabase::Contents::Empty);
        ASSERT_TRUE(source->isValid()) << source->errorText().toStdString();
        source->exec(QStringLiteral("CREATE TABLE OUTBOX (ID int(11) NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                                    "FETCHED int(11) NOT NULL DEFAULT 0, MOBILE varchar(20), BODY varchar(160), "
                                    "AMOUNT decimal(10,2), U int(10) unsigned, B bigint(20), P point, "
                                    "V varchar(10))"));
    }

    qint32 account(const QString &name, const QString &bindMode, int deleted = 0)
    {
        db().exec(QStringLiteral("INSERT INTO SMS_ACCOUNT (NAME, TYPE, BIND_MODE, DELETED) VALUES (?, 'S', ?, ?)"),
                  {name, bindMode, deleted});
        return scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_ACCOUNT")).toInt();
    }

    // The editor's MySQL form of the source database.
    QString sourceString(const QString &password = QString()) const
    {
        return QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};SERVER=%1;port=%2;DATABASE=%3;UID=%4;PWD=%5;"
                              "OPTION=18475")
            .arg(source->host())
            .arg(source->port())
            .arg(source->name(), source->user(), password.isNull() ? source->password() : password);
    }

    // A failing write of SMS_JOBS.
    void failJobWrites()
    {
        for (const char *when : {"INSERT", "UPDATE"})
            db().exec(QStringLiteral("CREATE TRIGGER TR_TEST_FAIL_JOB_%1 BEFORE %1 ON SMS_JOBS FOR EACH ROW "
                                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'job write refused'")
                          .arg(QString::fromLatin1(when)));
    }

    std::unique_ptr<TestDatabase> source;
    qint32 sender = 0;
    qint32 receiver = 0;
    qint32 deletedSender = 0;
};
