#pragma once

#include "platform/db/DbConnection.h"
#include "testing/db/TestDatabase.h"

#include <QFile>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Rows and files the import/export tests set up and read back.
namespace ImpExpDb {

inline int addFolder(const TestDatabase &db, const QString &name, int userId = 0)
{
    db.exec(QStringLiteral("INSERT INTO SMS_ABFOLDERS (NAME, USER_ID) VALUES (?, ?)"), {name, userId});
    return db.scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_ABFOLDERS")).toInt();
}

inline int addGroup(const TestDatabase &db, const QString &name, int folderId, int userId = 0)
{
    db.exec(QStringLiteral("INSERT INTO SMS_ABGROUPS (NAME, FOLDER_ID, USER_ID) VALUES (?, ?, ?)"),
            {name, folderId, userId});
    return db.scalar(QStringLiteral("SELECT MAX(ID) FROM SMS_ABGROUPS")).toInt();
}

inline void addUser(const TestDatabase &db, int id, const QVariant &admin, int disabled = 0, int deleted = 0)
{
    db.exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, ADMIN, DISABLED, DELETED) VALUES (?, ?, ?, ?, ?)"),
            {id, QStringLiteral("user%1").arg(id), admin, disabled, deleted});
}

inline void addContact(const TestDatabase &db, int userId, const QVariantList &eight)
{
    QVariantList values = {userId};
    values << eight;
    db.exec(QStringLiteral("INSERT INTO SMS_ABCONTACTS (USER_ID, FNAME, MNAME, LNAME, EMAIL, ADDRESS, MOBILENO, "
                           "ORGANISATION, SEX) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            values);
}

// One text per contact: the named columns joined by "|", in ID order.
inline QStringList contacts(const TestDatabase &db, const QString &columns, const QString &where = QStringLiteral("1=1"))
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM SMS_ABCONTACTS WHERE ") + where
                          + QStringLiteral(" ORDER BY ID"));
    QStringList out;
    while (q.next()) {
        QStringList parts;
        for (int i = 0; i < q.record().count(); ++i)
            parts << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        out << parts.join(u'|');
    }
    return out;
}

inline QString readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(f.readAll());
}

inline QStringList readLines(const QString &path)
{
    QStringList lines = readFile(path).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace ImpExpDb
