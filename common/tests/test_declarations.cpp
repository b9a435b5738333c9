#include "common/DBType.h"
#include "common/MessageStates.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageStates, QueueTextsOfEveryStatus)
{
    struct Case {
        qint32 status;
        const char *text; // "" where the queue has no name for it
    };
    const Case cases[] = {
        {Unsent, "Unsent"},           {SendPending, "Ack Pending"},  {SendFailed, "Failed"},
        {Sent, "Successful"},         {Delivered, "Delivered"},      {Expired, "Expired"},
        {Deleted, "Deleted"},         {Undeliverable, "Undeliverable"}, {Accepted, "Accepted"},
        {Unknown, "Unknown"},         {Rejected, "Rejected"},
        {Received, ""}, // received message records never reach the queue
        {-1, ""},                     {12, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(messageStatusText(c.status), QString::fromLatin1(c.text)) << c.status;
    // The numbers are stored in MESSAGE_STATUS and must not move.
    EXPECT_EQ(int(SendPending), 1);
    EXPECT_EQ(int(Rejected), 10);
    EXPECT_EQ(int(Received), 11);
}

TEST(DBTypeWords, ClassifiedUpperCasedAndOtherwiseExact)
{
    using D = DBType::Dialect;
    const struct {
        const char *word;
        D dialect;
    } cases[] = {
        {"SQL", D::SqlServer}, {"sql", D::SqlServer},   {"ORACLE", D::Oracle}, {"Oracle", D::Oracle},
        {"MYSQL", D::MySql},   {"MySql", D::MySql},     {"", D::Other},        {" MYSQL", D::Other},
        {"MYSQL ", D::Other},  {"MSSQL", D::Other},     {"FOXPRO", D::Other},  {"00530051004C", D::Other},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DBType::dialectOf(QString::fromLatin1(c.word)), c.dialect) << '"' << c.word << '"';
}

} // namespace
