#include "templates/EditorValidation.h"
#include "templates/FolderTreeBuilder.h"
#include "templates/TemplateListRules.h"
#include "templates/TemplateText.h"

#include <gtest/gtest.h>

using templates::FolderTreeBuilder;
using Folder = FolderTreeBuilder::Folder;
namespace Rules = templates::TemplateListRules;
namespace Text = templates::TemplateText;
namespace Validation = templates::EditorValidation;

namespace {

QList<qint32> ids(const QList<Folder> &folders)
{
    QList<qint32> out;
    for (const Folder &f : folders)
        out << f.id;
    return out;
}

} // namespace

TEST(FolderTreeBuilder, EveryFolderFollowsItsParentWhateverTheRowOrder)
{
    // Three levels, the deepest first and a child before its parent.
    const QList<Folder> rows = {{7, "grandchild", 5}, {5, "child", 2}, {3, "second", 0}, {2, "first", 0},
                                {8, "sibling", 5}};
    const FolderTreeBuilder::Tree tree = FolderTreeBuilder::build(rows);
    EXPECT_TRUE(tree.faults.isEmpty());
    // Depth first; siblings keep their row order.
    EXPECT_EQ(ids(tree.placed), (QList<qint32>{3, 2, 5, 7, 8}));
}

TEST(FolderTreeBuilder, FoldersThatCannotReachTheRootAreFaultsAndTheRestStands)
{
    struct Case {
        const char *name;
        QList<Folder> rows;
        QList<qint32> placed;
        QList<qint32> faults;
    };
    const QList<Case> cases = {
        {"missing parent", {{1, "a", 0}, {2, "orphan", 40}, {3, "under orphan", 2}}, {1}, {2, 3}},
        {"two-folder cycle", {{4, "x", 5}, {5, "y", 4}, {6, "z", 0}}, {6}, {4, 5}},
        {"own parent", {{9, "self", 9}}, {}, {9}},
        {"repeated id", {{1, "a", 0}, {1, "again", 0}}, {1}, {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FolderTreeBuilder::Tree tree = FolderTreeBuilder::build(c.rows);
        EXPECT_EQ(ids(tree.placed), c.placed);
        EXPECT_EQ(ids(tree.faults), c.faults);
    }
}

TEST(TemplateListRules, SortStateAfterFetchAndCaptionClicks)
{
    Rules::SortState state = Rules::sortStateAfterFetch();
    EXPECT_EQ(state, (Rules::SortState{QStringLiteral("NAME"), 1}));
    // Whatever the grid proposes, the first click on Name sorts descending,
    // the next ascending.
    for (const qint16 proposed : {qint16(1), qint16(2)}) {
        SCOPED_TRACE(proposed);
        const Rules::SortState first = Rules::nextSortState(QStringLiteral("NAME"), proposed, state);
        EXPECT_EQ(first, (Rules::SortState{QStringLiteral("NAME"), 2}));
        for (const qint16 next : {qint16(1), qint16(2)})
            EXPECT_EQ(Rules::nextSortState(QStringLiteral("NAME"), next, first).order, 1);
    }
    // Another column takes the proposal; the blank column changes nothing.
    EXPECT_EQ(Rules::nextSortState(QStringLiteral("MSG_TEXT"), 2, state), (Rules::SortState{QStringLiteral("MSG_TEXT"), 2}));
    EXPECT_EQ(Rules::nextSortState(QStringLiteral("MSG_TEXT"), 1, state), (Rules::SortState{QStringLiteral("MSG_TEXT"), 1}));
    EXPECT_EQ(Rules::nextSortState(QStringLiteral("DUMMY"), 2, state), state);
}

TEST(TemplateListRules, FindMatchesTheBeginningOfTheTextIgnoringCaseAndBlanks)
{
    const QStringList texts = {QStringLiteral("Dear customer, your meeting"), QStringLiteral("Meeting at ten"),
                               QStringLiteral("meeting again")};
    struct Case {
        const char *find;
        std::optional<int> row;
    };
    for (const Case &c : QList<Case>{{" mee", 1}, {"MEETING", 1}, {"meeting a", 1}, {"meeting ag", 2},
                                     {"dear  ", 0}, {"xyz", std::nullopt}, {"customer", std::nullopt}}) {
        SCOPED_TRACE(c.find);
        EXPECT_EQ(Rules::findTemplateRow(texts, QString::fromLatin1(c.find)), c.row);
    }
    EXPECT_EQ(Rules::findTemplateRow({}, QStringLiteral("a")), std::nullopt);
}

TEST(TemplateListRules, KeysDeletionOrder)
{
    EXPECT_EQ(Rules::folderKey(12), QStringLiteral("F12"));
    EXPECT_EQ(Rules::folderIdOf(QStringLiteral("F0")), 0);
    EXPECT_EQ(Rules::folderIdOf(QStringLiteral("F12")), 12);
    EXPECT_EQ(Rules::folderIdOf(QString()), std::nullopt);
    EXPECT_EQ(Rules::deletionOrder({2, 7, 4, 7}), (QList<int>{7, 4, 2}));
}

TEST(TemplateText, CountLabelInItsTwoForms)
{
    EXPECT_EQ(Text::countLabel(12, false), QStringLiteral("(12 Chars.)"));
    EXPECT_EQ(Text::countLabel(12, true), QStringLiteral("( 12 Chars.)"));
    EXPECT_EQ(Text::countLabel(0, false), QStringLiteral("(0 Chars.)"));
}

TEST(TemplateText, LineBreaksAreStoredAsCrLfAndCountTwice)
{
    EXPECT_EQ(Text::toStored(QStringLiteral("a\nb\n")), QStringLiteral("a\r\nb\r\n"));
    EXPECT_EQ(Text::toStored(QStringLiteral("a\r\nb")), QStringLiteral("a\r\nb"));
    EXPECT_EQ(Text::fromStored(QStringLiteral("a\r\nb\rc")), QStringLiteral("a\nb\nc"));
    EXPECT_EQ(Text::storedLength(QStringLiteral("ab\ncd")), 6);

    struct Case {
        const char *name;
        QString text;
        QString kept;
    };
    const QString full(450, u'x');
    const QList<Case> cases = {
        {"at the limit", full, full},
        {"one past", full + u'y', full},
        {"a break that no longer fits", QString(449, u'x') + u'\n', QString(449, u'x')},
        {"a break that just fits", QString(448, u'x') + u'\n', QString(448, u'x') + u'\n'},
        {"breaks count twice", QString(225, u'\n') + u'x', QString(225, u'\n')},
        {"a pair kept whole", QString(449, u'x') + QStringLiteral("\U0001F389"), QString(449, u'x')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text::capped(c.text), c.kept);
        EXPECT_LE(Text::storedLength(Text::capped(c.text)), 450);
    }
}

TEST(EditorValidation, TheFirstFailingCheckGivesItsMessageAndFocus)
{
    using Validation::Focus;
    QStringList asked;
    const Validation::NameUsed used = [&asked](const QString &name) {
        asked << name;
        return name == QLatin1String("Taken");
    };
    struct Case {
        const char *name;
        QString templateName;
        QString text;
        std::optional<Validation::Failure> failure;
    };
    const QList<Case> cases = {
        {"blank name", QStringLiteral("   "), QString(),
         Validation::Failure{QStringLiteral("Please enter the Template Name."), Focus::Name}},
        {"blank text", QStringLiteral("N"), QStringLiteral("  "),
         Validation::Failure{QStringLiteral("Please enter the Template Text."), Focus::Text}},
        {"line breaks only pass", QStringLiteral("N"), QStringLiteral("\n\n"), std::nullopt},
        {"taken, tested trimmed", QStringLiteral("  Taken  "), QStringLiteral("x"),
         Validation::Failure{
             QStringLiteral("A template with that name already exists. Please use a different template name."),
             Focus::Name}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Validation::validateTemplate(c.templateName, c.text, used), c.failure);
    }
    // Only the names past the two first checks are looked up, trimmed.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("N"), QStringLiteral("Taken")}));

    EXPECT_EQ(Validation::validateFolder(QStringLiteral(" "), used),
              (Validation::Failure{QStringLiteral("Please enter the Folder Name."), Focus::Name}));
    EXPECT_EQ(Validation::validateFolder(QStringLiteral("Taken "), used),
              (Validation::Failure{
                  QStringLiteral("A template folder with that name already exists. Please use a different folder name."),
                  Focus::Unchanged}));
    EXPECT_EQ(Validation::validateFolder(QStringLiteral("Free"), used), std::nullopt);
}
