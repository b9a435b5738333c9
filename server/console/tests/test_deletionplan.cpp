// What deleting each kind of console record takes, as a golden table.
#include "server/console/DeletionPlan.h"

#include "common/ErrorRecord.h"

#include <gtest/gtest.h>

namespace {

using Check = DeletionPlan::Check;
using Ask = DeletionPlan::Ask;
using Statement = DeletionPlan::Statement;

Statement text(const char *sql, qint32 n)
{
    return Statement{QString::fromLatin1(sql), {n}};
}

struct Golden {
    const char *type;
    const char *id;
    QList<DeletionPlan::Refusal> refusals;
    QList<DeletionPlan::Question> questions;
    QList<Statement> statements;
};

const QString loggedIn = QStringLiteral("The user you are trying to delete is currently logged in.");

const QList<Golden> goldens{
    {"US", "7",
     {{Check::SystemUser, QStringLiteral("Cannot delete the SYSTEM user.")},
      {Check::CurrentUser, loggedIn},
      {Check::LoggedInFlag, loggedIn}},
     {{Ask::Always, QStringLiteral("Delete this User?")}},
     {text("UPDATE SMS_USERS SET DELETED = 1 WHERE ID = ?", 7)}},
    {"AC", " 12 ",
     {{Check::Running, QStringLiteral("ORVANTE Notification Server has detected that this Connection is currently in a "
                                      "running state. Please stop this Connection first in order to delete it from "
                                      "the system.")}},
     {{Ask::Always, QStringLiteral("Delete this Account?")}},
     {text("UPDATE SMS_ACCOUNT SET DELETED = 1 WHERE ID = ?", 12),
      text("DELETE FROM SMS_USERACCOUNT WHERE ACCOUNT_ID = ?", 12),
      text("DELETE FROM SMS_SERVICEACCOUNT WHERE ACCOUNT_ID = ?", 12)}},
    {"SV", "3", {}, {{Ask::Always, QStringLiteral("Delete this Service?")}},
     {text("UPDATE SMS_SERVICE SET DELETED = 1 WHERE ID = ?", 3)}},
    {"RU", "4", {}, {{Ask::Always, QStringLiteral("Delete this Rule?")}},
     {text("UPDATE SMS_RULES SET DELETED = 1 WHERE ID = ?", 4)}},
    {"JB", "2147483647",
     {{Check::Running, QStringLiteral("ORVANTE XUB has detected that this Job is currently in a Running State. Please "
                                      "stop this Job first in order to delete it from the system.")}},
     {{Ask::Always, QStringLiteral("Delete this Job?")}},
     {text("DELETE FROM SMS_JOBS WHERE ID = ?", 2147483647)}},
    {"RE", "EVT-1",
     {{Check::Always, QStringLiteral("Remote Events are pre-configured by the Software Vendor. Cannot delete Remote "
                                     "Events.")}},
     {},
     {}},
    {"RT", "9",
     {},
     {{Ask::Always, QStringLiteral("Delete this Task?")},
      {Ask::WhenAllocated, QStringLiteral("Current task is allocated to few sites. Are you still sure to delete?")}},
     {Statement{QStringLiteral("DB_PKG_NOTIFICATION.PROCESS_RECCURENCE_TASKS"), {9, 1}, true, true},
      text("DELETE FROM KVS$TASK_FILTER_MULTIPLE WHERE KVS$TASK_FILTER_CODE IN (SELECT CODE FROM KVS$TASK_FILTER WHERE "
           "KVS$TASKS_CODE = ?)",
           9),
      text("DELETE FROM KVS$TASK_FILTER WHERE KVS$TASKS_CODE = ?", 9),
      text("DELETE FROM KVS$TASK_RECIPIENTS WHERE KVS$TASKS_CODE = ?", 9),
      text("DELETE FROM KVS$POSTASKS_ALLOC WHERE KVS$TASKS_CODE = ?", 9),
      text("DELETE FROM KVS$POSTASKS WHERE KVS$TASKS_CODE = ?", 9),
      text("DELETE FROM KVS$TASKS WHERE CODE = ?", 9)}},
};

TEST(DeletionPlan, GoldenTableOfEveryNodeType)
{
    for (const Golden &g : goldens) {
        SCOPED_TRACE(g.type);
        const DeletionPlan plan(QString::fromLatin1(g.type), QString::fromLatin1(g.id));
        EXPECT_TRUE(plan.handled());
        EXPECT_EQ(plan.refusals, g.refusals);
        EXPECT_EQ(plan.questions, g.questions);
        ASSERT_EQ(plan.statements.size(), g.statements.size());
        for (int i = 0; i < g.statements.size(); ++i) {
            EXPECT_EQ(plan.statements.at(i).sql.toStdString(), g.statements.at(i).sql.toStdString());
            EXPECT_EQ(plan.statements.at(i), g.statements.at(i)) << i;
        }
    }
}

TEST(DeletionPlan, ReadsBindTheId)
{
    EXPECT_EQ(DeletionPlan::loggedInStatement(), QStringLiteral("SELECT LOGGEDIN FROM SMS_USERS WHERE ID = ?"));
    EXPECT_EQ(DeletionPlan::allocationStatement(),
              QStringLiteral("SELECT * FROM KVS$POSTASKS_ALLOC WHERE KVS$TASKS_CODE = ?"));
    EXPECT_EQ(DeletionPlan::taskStatement(),
              QStringLiteral("SELECT B.*, A.NAME EVENT_NAME, A.SCHEDULE_TYPE FROM KVS$EVENTS A, KVS$TASKS B WHERE "
                             "A.CODE = B.KVS$EVENTS_CODE AND B.CODE = ?"));
}

TEST(DeletionPlan, AnIdThatIsNoWholeNumberFailsBeforeAnythingIsPlanned)
{
    for (const char *type : {"US", "AC", "SV", "RU", "JB", "RT"}) {
        for (const char *id : {"", "1 OR 1=1", "5; DROP TABLE SMS_USERS", "2147483648", "1.5"}) {
            SCOPED_TRACE(std::string(type) + " '" + id + "'");
            try {
                DeletionPlan(QString::fromLatin1(type), QString::fromLatin1(id));
                ADD_FAILURE() << "no error";
            } catch (const ErrorException &e) {
                EXPECT_EQ(e.record().number, 13);
            }
        }
    }
}

TEST(DeletionPlan, OtherNodeTypesAreIgnored)
{
    for (const char *type : {"MP", "CN", "FO", "GR", "TM", "RC", "RM", "us", ""}) {
        const DeletionPlan plan(QString::fromLatin1(type), QStringLiteral("x"));
        EXPECT_FALSE(plan.handled()) << type;
        EXPECT_TRUE(plan.refusals.isEmpty() && plan.questions.isEmpty() && plan.statements.isEmpty());
    }
}

} // namespace
