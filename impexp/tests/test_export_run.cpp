#include "ImpExpDb.h"

#include "impexp/ExportRunner.h"
#include "impexp/ImportRunner.h"
#include "impexp/ImportSource.h"
#include "impexp/PreviewBuilder.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace impexp;
using namespace ImpExpDb;

class ExportRunTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

TEST_F(ExportRunTest, LinesQuoteEveryNonEmptyValueAndTheLogTellsTheCount)
{
    QOVA_TEST_DATABASE(db);
    addContact(db, 0, {"Ann", QVariant(), "Lee", "", QVariant(), QVariant(), "", QVariant()});
    addContact(db, 3, {"Bo \"B\"", "   ", "Ng", "b@x.org", "12, High St", "98", "Org", "M"});
    DbConnection connection;
    ASSERT_TRUE(connection.open(db.connectionString()));
    const QString destination = path("out.csv");
    ExportRunner::AppendLine(destination, "stale"); // emptied when the export starts
    int lastProgress = -1;
    const ExportOutcome outcome = ExportRunner::run(connection, false, 1, destination, path("Export.log"),
                                                    [&](int v, int) { lastProgress = v; });
    EXPECT_FALSE(outcome.errors);
    EXPECT_EQ(outcome.exported, 2);
    EXPECT_EQ(lastProgress, 2);
    EXPECT_EQ(outcome.message(destination),
              "Contacts successfully exported to '" + destination + "'.\r\nPlease view Export Log for details.");
    EXPECT_EQ(readFile(destination), "\"Ann\",,\"Lee\",,,,,\r\n"
                                     "\"Bo \"\"B\"\"\",\"   \",\"Ng\",\"b@x.org\",\"12, High St\",\"98\",\"Org\",\"M\"\r\n");
    static const QRegularExpression stamp("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d");
    QStringList log = readLines(path("Export[01].log"));
    for (QString &line : log)
        line.replace(stamp, "<now>");
    EXPECT_EQ(log, QStringList({QString(50, '='), "QOVAImpExp: Export Destination :" + destination,
                                "QOVAImpExp: Export started at  :<now>", "QOVAImpExp: 2 records exported successfully.",
                                "QOVAImpExp: Export completed at  :<now>", QString(50, '='), ""}));
}

TEST_F(ExportRunTest, ClientExportsOnlyTheUsersContactsAndNoneLeavesTheFileEmpty)
{
    QOVA_TEST_DATABASE(db);
    addContact(db, 3, {"Mine", "", "", "", "", "1", "", ""});
    addContact(db, 4, {"Theirs", "", "", "", "", "2", "", ""});
    DbConnection connection;
    ASSERT_TRUE(connection.open(db.connectionString()));
    ASSERT_EQ(ExportRunner::run(connection, true, 3, path("mine.csv"), path("Export.log")).exported, 1);
    EXPECT_EQ(readFile(path("mine.csv")), "\"Mine\",,,,,\"1\",,\r\n");

    ExportRunner::AppendLine(path("none.csv"), "stale");
    const ExportOutcome none = ExportRunner::run(connection, true, 9, path("none.csv"), path("None.log"));
    EXPECT_TRUE(none.noContacts);
    EXPECT_EQ(none.message(path("none.csv")), "No Contacts to Export.");
    EXPECT_EQ(readFile(path("none.csv")), "");
    EXPECT_FALSE(QFileInfo::exists(path("None[01].log")));
}

TEST_F(ExportRunTest, AnExportedFileImportsBackColumnForColumn)
{
    QOVA_TEST_DATABASE(db);
    const QVariantList original = {QString::fromUtf8("Zoë"), "a \"b\"", "Lee, Jr", "z@x.org", "1, Rue d'Été",
                                   "4477", QString::fromUtf8("Ünïon"), "F"};
    addContact(db, 0, original);
    const int folder = addFolder(db, "Back");
    DbConnection connection;
    ASSERT_TRUE(connection.open(db.connectionString()));
    ASSERT_FALSE(ExportRunner::run(connection, false, 0, path("rt.csv"), path("Export.log")).errors);

    ImportSource source;
    ASSERT_TRUE(source.load(path("rt.csv")));
    ImportJob job;
    job.rows = PreviewBuilder::build(source.lines(), 1, u',').rows;
    job.targetId = QString::number(folder);
    job.logFile = path("Import.log");
    job.badFile = ImportRunner::badFileFor(path("rt.csv"));
    ColumnMappingRows mapping;
    ColumnMapping::Reset(mapping);
    const ImportOutcome outcome = ImportRunner::run(connection, job, mapping);
    ASSERT_EQ(outcome.imported, 1) << readFile(path("Import[01].log")).toStdString();
    const QString columns = "FNAME,MNAME,LNAME,EMAIL,ADDRESS,MOBILENO,ORGANISATION,SEX";
    const QStringList back = contacts(db, columns, QStringLiteral("FOLDER_ID = %1").arg(folder));
    ASSERT_EQ(back.size(), 1);
    QStringList expected;
    for (const QVariant &v : original)
        expected << v.toString();
    EXPECT_EQ(back.first(), expected.join('|'));
}

} // namespace
