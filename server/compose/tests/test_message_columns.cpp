#include "server/compose/MessageColumns.h"


#include <gtest/gtest.h>

namespace {

QStringList keys(const QList<RowSetModel::Column> &columns)
{
    QStringList out;
    for (const auto &c : columns)
        out << c.key;
    return out;
}

QStringList shown(const QList<RowSetModel::Column> &columns)
{
    QStringList out;
    for (const auto &c : columns) {
        if (!c.hidden)
            out << c.caption + QLatin1Char('/') + QString::number(c.widthTwips);
    }
    return out;
}

const QStringList OutgoingKeys{"FIXED", "ID", "ACCOUNT_ID", "ACCOUNTNAME", "USER_ID", "USERNAME", "AGENT_ID", "JOB_ID",
                               "MESSAGE_TEXT", "MESSAGE_TO", "MESSAGE_FROM", "MESSAGE_STATUSTEXT", "ERROR_CODE", "TRY_COUNT",
                               "SENDER_ADDRESS", "SENDDATETIME", "CREATEDATETIME", "SCHEDULEDDATETIME", "CUSTOM_ID", "SMSC_ID",
                               "UNICODE", "ADDR_TON", "ADDR_NPI", "PRIORITY", "ACKREQD", "FLASH", "CREDITS_USED", "MESSAGE_STATUS"};
const QStringList IncomingKeys{"FIXED", "ID", "ACCOUNT_ID", "ACCOUNTNAME", "USER_ID", "USERNAME", "MESSAGE_TEXT",
                               "MESSAGE_FROM", "MESSAGE_TO", "RECEIVEDDATETIME", "RULESTAT", "AGENTSTAT"};

} // namespace

TEST(MessageColumns, KeysCaptionsWidthsAndHiddenColumns)
{
    for (bool purge : {false, true}) {
        const auto out = purge ? MessageColumns::purge(false) : MessageColumns::cleanup(false);
        const auto in = purge ? MessageColumns::purge(true) : MessageColumns::cleanup(true);
        EXPECT_EQ(keys(out), OutgoingKeys);
        EXPECT_EQ(keys(in), IncomingKeys);
        for (int i = 1; i < out.size(); ++i)
            EXPECT_EQ(out.at(i).field, i - 1); // keyed by position over the listing
        EXPECT_EQ(out.at(0).field, -1);
        EXPECT_EQ(out.at(0).hidden, purge); // the clean-up shows its mark column
        EXPECT_EQ(out.at(18).alignment, Qt::Alignment()); // CUSTOM_ID keeps the grid's alignment
        EXPECT_EQ(out.at(1).alignment, Qt::AlignLeft | Qt::AlignVCenter);
    }
    EXPECT_EQ(shown(MessageColumns::cleanup(false)),
              (QStringList{"/300", "Id/0", "Account/2000", "User/1500", "Agent ID/800", "Message/4000", "To/1500", "From/1500",
                           "Status/1600", "Error Code/1200", "Try Count/0", "Sender Address/1500", "Send Date/Time/2000",
                           "Create Date/Time/2000", "Scheduled Date/Time/2000", "Custom ID/1200", "SMSC ID/900",
                           "Unicode/1500", "ADDR_TON/1200", "ADDR_NPI/1200", "Priority/700", "Ack Required/1500", "Flash/700"}));
    EXPECT_EQ(shown(MessageColumns::purge(false)),
              (QStringList{"Id/1000", "Account/2000", "User/1500", "Agent ID/800", "Message/4000", "To/1500", "From/1500",
                           "Status/1600", "Error Code/1200", "Try Count/0", "Sender Address/1500", "Send Date/Time/2000",
                           "Create Date/Time/2000", "Scheduled Date/Time/2000", "Custom ID/600"}));
    EXPECT_EQ(shown(MessageColumns::purge(true)),
              (QStringList{"Id/1000", "Account/1500", "User/2000", "Message/4000", "From/1200", "To/1200",
                           "Received Date/Time/2500", "Rule Status/2000", "Agent Status/2000"}));
}
