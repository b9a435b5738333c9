#include "server/console/ConsoleKeys.h"
#include "server/console/ToolbarRules.h"

#include <gtest/gtest.h>

namespace {

// One letter per button for add, edit, delete, start, stop: h hidden,
// e shown and enabled, d shown and disabled, . left as it was.
std::string summary(const ToolbarRules::Buttons &b)
{
    std::string out;
    for (const char *key : {"add", "edit", "delete", "start", "stop"}) {
        const QString k = QString::fromLatin1(key);
        if (!b.contains(k))
            out += '.';
        else if (!b.value(k).shown)
            out += 'h';
        else
            out += b.value(k).enabled ? 'e' : 'd';
    }
    return out;
}

struct ToolbarCase {
    const char *type;
    const char *id;
    bool treeSelected;
    bool running;
    qint16 mpStatus;
    const char *expected;
};

} // namespace

TEST(ToolbarRulesTest, ButtonsPerSelection)
{
    const ToolbarCase cases[] = {
        // nothing selected yet (the window's load), and the top nodes
        {"", "", false, false, 0, "ehhhh"},
        {"AC", "", true, false, 0, "ehhhh"},
        {"SV", "", true, false, 0, "ehhhh"},
        {"US", "", true, false, 0, "ehhhh"},
        {"RU", "", true, false, 0, "ehhhh"},
        {"JB", "", true, false, 0, "ehhhh"},
        {"RT", "", true, false, 0, "ehhhh"},
        {"AC", "  ", true, false, 0, "ehhhh"}, // a blank id is a top selection
        {"RE", "", true, false, 0, "hhhhh"},
        {"CN", "", true, false, 0, "hhhhh"},
        {"TM", "", true, false, 0, "hhhhh"},
        {"RC", "", true, false, 0, "hhhhh"},
        {"RM", "", true, false, 0, "hhhhh"},
        {"FO", "", true, false, 0, "hhhhh"},
        {"GR", "", true, false, 0, "hhhhh"},
        // the message processor by its Status; -1 (failed or refused) is not running
        {"MP", "", true, false, 1, "hhhde"},
        {"MP", "", true, false, 0, "hhhed"},
        {"MP", "", true, false, -1, "hhhed"},
        {"MP", "", false, false, 1, "hhhde"},
        // connections and jobs by their state
        {"AC", "5", true, true, 0, "eeede"},
        {"AC", "5", true, false, 0, "eeeed"},
        {"JB", "2", true, true, 0, "eeede"},
        {"JB", "2", true, false, 0, "eeeed"},
        // without a tree node Start and Stop keep their state
        {"AC", "5", false, true, 0, "eee.."},
        {"SV", "3", false, false, 0, "eee.."},
        // records without Start and Stop
        {"SV", "3", true, false, 0, "eeehh"},
        {"US", "3", true, false, 0, "eeehh"},
        {"RU", "3", true, false, 0, "eeehh"},
        {"RT", "3", true, false, 0, "eeehh"},
        {"XX", "3", true, false, 0, "eeehh"},
        // an ERP event: New adds an alert task
        {"RE", "7", true, false, 0, "ehhhh"},
        {"FO", "1", true, false, 0, "hhhhh"},
        {"GR", "1", true, false, 0, "hhhhh"},
        {"RM", "1", true, false, 0, "hhhhh"},
        {"RC", "CUSTOMER", true, false, 0, "hhhhh"},
        {"TM", "4", true, false, 0, "hhhhh"},
    };
    for (const ToolbarCase &c : cases) {
        const ToolbarRules::Buttons b = ToolbarRules::decide(QString::fromLatin1(c.type), QString::fromLatin1(c.id),
                                                             c.treeSelected, c.running, c.mpStatus);
        SCOPED_TRACE(std::string(c.type) + "|" + c.id + "|" + (c.treeSelected ? "tree" : "no tree"));
        EXPECT_EQ(summary(b), c.expected);
        EXPECT_EQ(b.value(QStringLiteral("refresh")), (ToolbarRules::Button{true, true}));
        EXPECT_EQ(b.value(QStringLiteral("sep1")), (ToolbarRules::Button{true, true}));
        EXPECT_EQ(b.value(QStringLiteral("sep2")).shown, b.value(QStringLiteral("add")).shown);
    }
}

TEST(ToolbarRulesTest, RunningStateAndStatusAreAskedOnlyWhereTheyDecide)
{
    EXPECT_TRUE(ToolbarRules::needsRunning(QStringLiteral("AC"), QStringLiteral("5"), true));
    EXPECT_TRUE(ToolbarRules::needsRunning(QStringLiteral("JB"), QStringLiteral("5"), true));
    EXPECT_FALSE(ToolbarRules::needsRunning(QStringLiteral("AC"), QStringLiteral("5"), false));
    EXPECT_FALSE(ToolbarRules::needsRunning(QStringLiteral("AC"), QStringLiteral(" "), true));
    EXPECT_FALSE(ToolbarRules::needsRunning(QStringLiteral("SV"), QStringLiteral("5"), true));
    EXPECT_TRUE(ToolbarRules::needsStatus(QStringLiteral("MP")));
    EXPECT_FALSE(ToolbarRules::needsStatus(QStringLiteral("AC")));
}

TEST(ConsoleKeysTest, AltAloneOpensTheMenusAndF5AloneRefreshes)
{
    using A = ConsoleKeys::Action;
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        A expected;
    } cases[] = {
        {Qt::Key_S, Qt::AltModifier, A::Server},
        {Qt::Key_A, Qt::AltModifier, A::Action},
        {Qt::Key_H, Qt::AltModifier, A::Help},
        {Qt::Key_S, Qt::AltModifier | Qt::KeypadModifier, A::Server},
        {Qt::Key_S, Qt::AltModifier | Qt::ControlModifier, A::None},
        {Qt::Key_A, Qt::AltModifier | Qt::ShiftModifier, A::None},
        {Qt::Key_H, Qt::AltModifier | Qt::MetaModifier, A::None},
        {Qt::Key_S, Qt::NoModifier, A::None},
        {Qt::Key_X, Qt::AltModifier, A::None},
        {Qt::Key_F5, Qt::NoModifier, A::Refresh},
        {Qt::Key_F5, Qt::ShiftModifier, A::None},
        {Qt::Key_F5, Qt::ControlModifier, A::None},
        {Qt::Key_F5, Qt::AltModifier, A::None},
        {Qt::Key_F4, Qt::NoModifier, A::None},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ConsoleKeys::keyAction(c.key, c.modifiers), c.expected);
    }
}
