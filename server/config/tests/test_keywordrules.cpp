#include "server/config/KeywordProcessorForm.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(KeywordProcessorForm, AddKeywordChecks)
{
    const auto owner = [](const QString &keyword) -> std::optional<QString> {
        if (keyword.toUpper() == QStringLiteral("TAKEN"))
            return QStringLiteral("Other's");
        return std::nullopt;
    };
    struct Case {
        const char *what;
        QString typed;
        QStringList listed;
        QString message; // empty: added
        QString added;
    };
    const QStringList five{"A", "B", "C", "D", "E"};
    const QList<Case> cases{
        {"blank", "   ", {}, "Please enter the keyword to be added.", ""},
        {"lower case with a leading blank", " hello", {}, "", "HELLO"},
        {"two words", "TWO WORDS", {}, "A keyword must be a single word.", ""},
        {"apostrophe", "it's", {}, "The keyword contains some invalid characters [e.g. '].", ""},
        {"listed in other case", "Hello", {"HELLO"}, "This keyword is already added to the list.", ""},
        {"another processor's", "taken", {}, "This keyword is already defined for the keyword processor 'Other's'.", ""},
        {"a sixth", "F", five, "A single keyword processor can process a maximum of 5 keywords.", ""},
    };
    for (const Case &c : cases) {
        QString added;
        const ValidationResult r = KeywordProcessorForm::checkKeyword(c.typed, c.listed, owner, &added);
        EXPECT_EQ(r.message, c.message) << c.what;
        EXPECT_EQ(r.ok, c.message.isEmpty()) << c.what;
        EXPECT_EQ(r.focus, c.message.isEmpty() ? QString() : QStringLiteral("txtCommand")) << c.what;
        EXPECT_EQ(added, c.added) << c.what;
    }
}

TEST(KeywordProcessorForm, OkChecksInOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto file = [&](const QString &relative) {
        const QString path = dir.path() + u'/' + relative;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    };
    const QString library = file(QStringLiteral("libreply.so"));
    const QString versioned = file(QStringLiteral("libreply.so.1"));
    const QString dll = file(QStringLiteral("reply.dll"));
    const QString sox = file(QStringLiteral("libreply.sox"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("lib.so.d")));
    const QString inFolder = file(QStringLiteral("lib.so.d/reply"));

    KeywordProcessorForm valid;
    valid.txtServiceName = QStringLiteral("Replies");
    valid.txtLocation = library;
    valid.txtProgId = QStringLiteral("TestAgent.CAgent");
    valid.keywords = {QStringLiteral("HELLO")};
    valid.acceptingIds = {1};
    QStringList looked;
    const KeywordProcessorForm::Lookups lookups{[&](const QString &name) {
        looked << name;
        return name == QStringLiteral("Taken");
    }};

    struct Case {
        const char *what;
        std::function<void(KeywordProcessorForm &)> change;
        QString message;
        QString focus;
    };
    const QList<Case> cases{
        {"valid", [](auto &) {}, "", ""},
        {"versioned library", [&](auto &f) { f.txtLocation = versioned; }, "", ""},
        {"no name", [](auto &f) { f.txtServiceName = " "; }, "Please enter the keyword processor name.", "txtServiceName"},
        {"no path", [](auto &f) { f.txtLocation = ""; }, "Please enter the path to the DLL file.", "txtLocation"},
        {"a dll", [&](auto &f) { f.txtLocation = dll; }, "Please select a DLL file.", "txtLocation"},
        {"sox", [&](auto &f) { f.txtLocation = sox; }, "Please select a DLL file.", "txtLocation"},
        {".so only in a folder", [&](auto &f) { f.txtLocation = inFolder; }, "Please select a DLL file.", "txtLocation"},
        {"missing file", [&](auto &f) { f.txtLocation = dir.path() + "/libnone.so"; },
         "The file was not found at the specified location.", "txtLocation"},
        {"no ProgID", [](auto &f) { f.txtProgId = " "; }, KeywordProcessorForm::progIdNote(), "txtProgId"},
        {"no keywords", [](auto &f) { f.keywords.clear(); },
         "Please enter the keywords that this keyword processor will process.", ""},
        {"no accepting connection", [](auto &f) { f.acceptingIds.clear(); },
         "You must select some Connections on which the keywords will be accepted.", "lvwInAccount"},
        {"a live name", [](auto &f) { f.txtServiceName = " Taken "; },
         "A keyword processor already exists in this name, please select a different name.", "txtServiceName"},
    };
    for (const Case &c : cases) {
        KeywordProcessorForm f = valid;
        c.change(f);
        const ValidationResult r = f.Data_is_Valid(QString(), lookups);
        EXPECT_EQ(r.message, c.message) << c.what;
        EXPECT_EQ(r.focus, c.focus) << c.what;
    }
    looked.clear();
    KeywordProcessorForm renamed = valid;
    renamed.txtServiceName = QStringLiteral("REPLIES");
    EXPECT_TRUE(renamed.Data_is_Valid(QStringLiteral("Replies"), lookups).ok);
    EXPECT_TRUE(looked.isEmpty()) << "a change of letter case looks nothing up";
    EXPECT_TRUE(KeywordProcessorForm::progIdNote().startsWith(
        QStringLiteral("Please enter the ProgId for the keyword processor.\r\n\r\nNote : \r\nProgId is")));
}
