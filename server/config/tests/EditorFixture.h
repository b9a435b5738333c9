#pragma once

#include "../../console/tests/CommandsFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVariant>

// An editor test: the console command surroundings with a database, a
// SYSTEM user of id 1 and the console on a node type.
class EditorFixture : public CommandsFixture
{
protected:
    void SetUp() override
    {
        CommandsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().exec(QStringLiteral("INSERT INTO SMS_USERS (ID, NAME, FULLNAME, PASSWORD, ADMIN) VALUES "
                                 "(1, 'SYSTEM', 'System user', 'x', 1)"));
    }

    void onNode(const QString &type, const QString &id = QString())
    {
        state().CurrentNodeType = type;
        state().CurrentNodeID = id;
        console.addNode(type, type);
    }

    template <class T = QWidget>
    static T *control(QWidget &form, const char *name)
    {
        T *found = form.findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    static void type(QWidget &form, const char *box, const QString &text)
    {
        control<QLineEdit>(form, box)->setText(text);
    }
    static void click(QWidget &form, const char *button) { control<QAbstractButton>(form, button)->click(); }

    QVariant scalar(const QString &sql, const QVariantList &values = {}) { return db().scalar(sql, values); }
    QStringList column(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q = db().exec(sql, values);
        QStringList out;
        while (q.next())
            out << (q.value(0).isNull() ? QStringLiteral("NULL") : q.value(0).toString());
        return out;
    }
    // A trigger that refuses grant rows of this user id.
    void failGrantsOf(int userId)
    {
        db().exec(QStringLiteral("CREATE TRIGGER TR_TEST_FAIL_GRANT BEFORE INSERT ON SMS_USERACCOUNT FOR EACH ROW "
                                 "BEGIN IF NEW.USER_ID = %1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                                 "'grant refused'; END IF; END")
                      .arg(userId));
    }
    static QStringList checkedKeys(const QTreeWidget &list)
    {
        QStringList out;
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            if (list.topLevelItem(i)->checkState(0) == Qt::Checked)
                out << list.topLevelItem(i)->data(0, Qt::UserRole).toString();
        }
        return out;
    }
    static QStringList keys(const QTreeWidget &list)
    {
        QStringList out;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            out << list.topLevelItem(i)->data(0, Qt::UserRole).toString();
        return out;
    }
};
