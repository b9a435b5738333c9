#pragma once

#include "server/events/TaskForm.h"
#include "testing/db/TestDatabase.h"

#include "TableRows.h"

#include <QStringList>

#include <gtest/gtest.h>

// A database of the test's own with the server schema and the ERP stand-in,
// and readers of the rows a save left.
class ErpFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QOVA_REQUIRE_TEST_DB();
        m_db = std::make_unique<TestDatabase>();
        ASSERT_TRUE(m_db->isValid()) << m_db->errorText().toStdString();
        db().exec("INSERT INTO SMS_ABGROUPS (ID, NAME) VALUES (3, 'Staff')");
    }

    TestDatabase &db() { return *m_db; }
    QString connection() const { return m_db->connectionString(); }

    QStringList rows(const QString &sql, const QVariantList &values = {}) { return tableRows(db(), sql, values); }
    QStringList calls()
    {
        QStringList out;
        for (const auto &call : db().notificationCalls())
            out << call.procedure + QLatin1Char(':') + call.arguments;
        return out;
    }

    static FilterCondition condition(const QString &seq, const QString &join, const QString &variable,
                                     const QString &op, const QString &value)
    {
        FilterCondition c;
        c.SEQ = seq;
        c.JOIN_CONDITION = join;
        c.KVS$EVENT_VARS_NAME = variable;
        c.OPERATOR = op;
        c.VALUE = value;
        return c;
    }

private:
    std::unique_ptr<TestDatabase> m_db;
};
