#include "server/config/ProcessorWindowModel.h"


#include <gtest/gtest.h>

TEST(ProcessorWindowModel, TheLoadedIdsAreReadBetweenTheirTagsAndOnlyWholeNumbersKept)
{
    const ProcessorWindowModel::ActiveIds ids = ProcessorWindowModel::parse(
        QStringLiteral("<USERS>1,2</USERS><ACCOUNTS> 3 , x1 ,4</ACCOUNTS><SERVICES></SERVICES><RULES>7) OR (1=1</RULES>"));
    EXPECT_EQ(ids.users, (QList<qint32>{1, 2}));
    EXPECT_EQ(ids.accounts, (QList<qint32>{3, 4}));
    EXPECT_TRUE(ids.services.isEmpty());
    EXPECT_TRUE(ids.rules.isEmpty());
    const ProcessorWindowModel::ActiveIds none = ProcessorWindowModel::parse(QStringLiteral("  "));
    EXPECT_TRUE(none.users.isEmpty() && none.accounts.isEmpty());
}

TEST(ProcessorWindowModel, TheIntervalIsAWholeNumberOfSecondsFromOneTo9999)
{
    const QList<QPair<QString, std::optional<int>>> cases{
        {"30", 30}, {"1", 1}, {"9999", 9999}, {"0", std::nullopt}, {"", std::nullopt},
        {"1.5", std::nullopt}, {"-3", std::nullopt}, {" 5", std::nullopt}, {"10000", std::nullopt}};
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(ProcessorWindowModel::interval(text), expected) << text.toStdString();
    EXPECT_EQ(ProcessorWindowModel::statusText(-1), QStringLiteral("Error"));
    EXPECT_EQ(ProcessorWindowModel::statusText(0), QStringLiteral("Stopped"));
    EXPECT_EQ(ProcessorWindowModel::statusText(1), QStringLiteral("Running"));
}
