// The context menu's items per selection, over the menus the console offers.
#include "server/console/MenuRules.h"

#include <gtest/gtest.h>

namespace {

QStringList items(const char *spaced)
{
    return QString::fromLatin1(spaced).split(u' ', Qt::SkipEmptyParts);
}

struct Row {
    const char *type;
    bool idEmpty;
    const char *tag;
    bool running;
    const char *shown;
    const char *caption;
};

// Each row starts from a menu that last showed everything with "&New".
const Row rows[] = {
    {"US", false, "", false, "mnuNew mnuSep mnuEdit mnuDelete mnuSep1 mnuRefresh", "&New User..."},
    {"RU", false, "", false, "mnuNew mnuSep mnuEdit mnuDelete mnuSep1 mnuRefresh", "&New Rule..."},
    {"RT", false, "", false, "mnuNew mnuSep mnuEdit mnuDelete mnuSep1 mnuRefresh", "&New Task..."},
    {"AC", false, "", false,
     "mnuNew mnuSep mnuEdit mnuDelete mnuSep1 mnuStart mnuStop mnuSep4 mnuRefresh", "&New Connection..."},
    {"JB", false, "", true,
     "mnuNew mnuSep mnuEdit mnuDelete mnuSep1 mnuStart mnuStop mnuSep4 mnuRefresh", "&New Job..."},
    {"SV", false, "I", false,
     "mnuNew mnuSep mnuEdit mnuDelete mnuSep1 mnuProperties mnuSep3 mnuRefresh", "&New Service..."},
    {"SV", false, "E", false, "mnuNew mnuSep mnuEdit mnuDelete mnuSep1 mnuRefresh", "&New Service..."},
    {"US", true, "", false, "mnuNew mnuSep mnuRefresh", "&New User..."},
    {"AC", true, "", false, "mnuNew mnuSep mnuRefresh", "&New Connection..."},
    {"SV", true, "I", false, "mnuNew mnuSep mnuRefresh", "&New Service..."},
    {"RU", true, "", false, "mnuNew mnuSep mnuRefresh", "&New Rule..."},
    {"JB", true, "", false, "mnuNew mnuSep mnuRefresh", "&New Job..."},
    {"RT", true, "", false, "mnuNew mnuSep mnuRefresh", "&New Task..."},
    {"RE", false, "", false, "mnuNew mnuSep mnuRefresh", "&New Task..."},
    {"CN", true, "", false, "mnuAddressBook mnuSep1 mnuImportContacts mnuExportContacts mnuSep2 mnuRefresh", "&New"},
    {"FO", false, "", false, "mnuAddressBook mnuSep1 mnuImportContacts mnuExportContacts mnuSep2 mnuRefresh", "&New"},
    {"GR", false, "", false, "mnuAddressBook mnuSep1 mnuImportContacts mnuExportContacts mnuSep2 mnuRefresh", "&New"},
    {"TM", true, "", false, "mnuManageTemplates mnuSep2 mnuRefresh", "&New"},
    {"TM", false, "", false, "mnuManageTemplates mnuSep2 mnuRefresh", "&New"},
    {"RC", false, "", false, "mnuRefresh", "&New"},
    {"MP", true, "", false, "mnuRefresh", "&New"},
    {"RM", false, "", false, "mnuRefresh", "&New"},
    {"RE", true, "", false, "mnuRefresh", "&New"},
};

TEST(MenuRules, ItemsPerSelection)
{
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.type) + (r.idEmpty ? " top" : " record") + " tag " + r.tag);
        const MenuRules rules(QString::fromLatin1(r.type), r.idEmpty, QString::fromLatin1(r.tag), r.running, {});
        EXPECT_EQ(rules.shown().join(u' ').toStdString(), r.shown);
        EXPECT_EQ(rules.newCaption.toStdString(), r.caption);
        EXPECT_EQ(rules.visible.size(), MenuRules::itemNames().size());
    }
}

TEST(MenuRules, StartAndStopFollowTheRunningStateOfConnectionAndJobRecordsOnly)
{
    for (const char *type : {"AC", "JB"}) {
        EXPECT_TRUE(MenuRules::asksRunning(QString::fromLatin1(type), false));
        EXPECT_FALSE(MenuRules::asksRunning(QString::fromLatin1(type), true));
        for (const bool running : {false, true}) {
            const MenuRules rules(QString::fromLatin1(type), false, QString(), running, {});
            EXPECT_EQ(rules.enabled.value(QStringLiteral("mnuStart")), !running) << type;
            EXPECT_EQ(rules.enabled.value(QStringLiteral("mnuStop")), running) << type;
        }
    }
    for (const char *type : {"MP", "SV", "US", "RT"}) {
        EXPECT_FALSE(MenuRules::asksRunning(QString::fromLatin1(type), false)) << type;
        EXPECT_TRUE(MenuRules(QString::fromLatin1(type), false, QString(), true, {}).enabled.isEmpty()) << type;
    }
}

TEST(MenuRules, NewEditDeleteAndTheCaptionCarryOverOnlyWhereANodeTypeLeavesThem)
{
    const MenuRules folder(QStringLiteral("FO"), false, QString(), false, {});
    const MenuRules::Carried afterFolder = folder.carried();
    EXPECT_EQ(afterFolder, (MenuRules::Carried{false, false, false, QStringLiteral("&New")}));

    // The address-book items show the same whatever came before.
    const MenuRules::Carried afterUser = MenuRules(QStringLiteral("US"), false, QString(), false, {}).carried();
    EXPECT_EQ(MenuRules(QStringLiteral("GR"), false, QString(), false, afterUser).shown(), folder.shown());

    // The message processor keeps the caption of the last typed node.
    EXPECT_EQ(MenuRules(QStringLiteral("MP"), true, QString(), false, afterUser).newCaption,
              QStringLiteral("&New User..."));

    // A node type without a rule shows what the last popup left of New, Edit
    // and Delete, with the other items hidden.
    EXPECT_EQ(MenuRules(QStringLiteral("XX"), false, QString(), false, afterUser).shown(),
              items("mnuNew mnuEdit mnuDelete mnuRefresh"));
    EXPECT_EQ(MenuRules(QStringLiteral("XX"), false, QString(), false, afterFolder).shown(), items("mnuRefresh"));
}

} // namespace
