#include "listing/RowSetModel.h"
#include "platform/db/DbResultSet.h"
#include "testing/db/TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Rows (ID, NAME, TYPE) as the server returns them.
DbResultSet rowsOf(const TestDatabase &db, const QString &select)
{
    QSqlQuery query = db.exec(select);
    auto rows = DbResultSet::fromQuery(query);
    EXPECT_TRUE(rows);
    return rows ? *rows : DbResultSet();
}

QList<RowSetModel::Column> layout()
{
    // key, field, caption, hidden, width, alignment
    return {
        {QStringLiteral("FIXED"), -1, QString(), true, 0, {}},
        {QStringLiteral("ID"), 0, QString(), true, 0, {}},
        {QStringLiteral("NAME"), 1, QStringLiteral("Name"), false, 3000, Qt::AlignLeft | Qt::AlignVCenter},
        {QString(), -1, QString(), false, 0, {}},
    };
}

QStringList column(const RowSetModel &model, int c)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.text(r, c);
    return out;
}

} // namespace

TEST(RowSetModel, ColumnsByPositionCaptionsAndChunks)
{
    QOVA_TEST_DATABASE(db);
    RowSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.setColumns(layout());
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.columnOf(QStringLiteral("NAME")), 2);
    EXPECT_EQ(model.columnOf(QStringLiteral("MOBILENO")), -1);
    EXPECT_EQ(model.key(0), QStringLiteral("FIXED"));
    EXPECT_TRUE(model.isHidden(1));
    EXPECT_FALSE(model.isHidden(2));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), QString());

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.appendRows(rowsOf(db, QStringLiteral("SELECT 7 AS ID, 'b' AS NAME, 'SCN' AS TYPE UNION ALL "
                                               "SELECT 8, NULL, 'SGR'")));
    model.appendRows(rowsOf(db, QStringLiteral("SELECT 9 AS ID, 'a' AS NAME, 'RCN' AS TYPE")));
    model.appendRows(DbResultSet());
    EXPECT_EQ(inserted.count(), 2);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(column(model, 1), (QStringList{"7", "8", "9"}));
    EXPECT_EQ(column(model, 2), (QStringList{"b", "", "a"})); // Null shows empty
    EXPECT_EQ(column(model, 3), (QStringList{"", "", ""}));   // a column without a field
    EXPECT_EQ(model.fieldValue(2, 2).toString(), QStringLiteral("RCN")); // fields not shown stay readable
    EXPECT_EQ(model.data(model.index(0, 2), Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));

    // the icon role carries the chosen field's value on every cell of the row
    EXPECT_FALSE(model.data(model.index(0, 2), RowSetModel::RowIconRole).isValid());
    model.setIconField(2);
    EXPECT_EQ(model.data(model.index(1, 3), RowSetModel::RowIconRole).toString(), QStringLiteral("SGR"));

    // clear keeps the columns
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 4);
    model.setColumns({});
    EXPECT_EQ(model.columnCount(), 0);
}

TEST(RowSetModel, MarkColumnAndTextSort)
{
    QOVA_TEST_DATABASE(db);
    RowSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.setColumns(layout());
    model.appendRows(rowsOf(db, QStringLiteral("SELECT 1 AS ID, 'beta' AS NAME UNION ALL SELECT 2, 'Alpha' UNION ALL "
                                               "SELECT 10, 'alpha' UNION ALL SELECT 3, NULL UNION ALL SELECT 4, 'Gamma'")));
    const QModelIndex mark = model.index(1, 0);
    // not checkable: the mark is only text
    EXPECT_FALSE(model.flags(mark) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model.data(mark, Qt::CheckStateRole).isValid());
    EXPECT_TRUE(model.setData(mark, QStringLiteral("-1")));
    EXPECT_EQ(model.markText(1), QStringLiteral("-1"));
    EXPECT_EQ(model.data(mark).toString(), QStringLiteral("-1"));
    EXPECT_FALSE(model.setData(model.index(1, 2), QStringLiteral("x"))); // only the mark is editable

    model.setMarkCheckable(true);
    EXPECT_TRUE(model.flags(mark) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(model.data(mark, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(model.data(mark).toString(), QString());
    EXPECT_TRUE(model.setData(model.index(4, 0), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_TRUE(model.setData(mark, int(Qt::Unchecked), Qt::CheckStateRole));
    EXPECT_EQ(model.markText(1), QString());
    EXPECT_EQ(model.markText(4), QStringLiteral("-1"));

    // text order without regard to case, equal texts keep their order; the
    // id column sorts as text ("10" before "2"); marks move with their rows
    model.sort(2, Qt::AscendingOrder);
    EXPECT_EQ(column(model, 2), (QStringList{"", "Alpha", "alpha", "beta", "Gamma"}));
    EXPECT_EQ(column(model, 0), (QStringList{"", "", "", "", "-1"}));
    model.sort(2, Qt::DescendingOrder);
    EXPECT_EQ(column(model, 2), (QStringList{"Gamma", "beta", "Alpha", "alpha", ""}));
    model.sort(1, Qt::AscendingOrder);
    EXPECT_EQ(column(model, 1), (QStringList{"1", "10", "2", "3", "4"}));
    EXPECT_EQ(model.markText(4), QStringLiteral("-1"));
}

TEST(RowSetModel, ColumnSortRuleAndWrittenFields)
{
    QOVA_TEST_DATABASE(db);
    RowSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QList<RowSetModel::Column> columns = layout();
    // the id column by number, longer texts first for the name
    columns[1].compare = [](const QString &a, const QString &b) { return a.toInt() - b.toInt(); };
    columns[2].compare = [](const QString &a, const QString &b) { return int(b.size() - a.size()); };
    model.setColumns(columns);
    model.appendRows(rowsOf(db, QStringLiteral("SELECT 10 AS ID, 'bb' AS NAME UNION ALL SELECT 9, 'a' "
                                               "UNION ALL SELECT 100, 'ccc'")));
    model.sort(1, Qt::AscendingOrder);
    EXPECT_EQ(column(model, 1), (QStringList{"9", "10", "100"}));
    model.sort(2, Qt::AscendingOrder);
    EXPECT_EQ(column(model, 2), (QStringList{"ccc", "bb", "a"}));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setFieldValue(1, 1, QStringLiteral("b2"));
    EXPECT_EQ(model.text(1, 2), QStringLiteral("b2"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex(), model.index(1, 2));
    model.setFieldValue(7, 1, QStringLiteral("x")); // outside the rows: nothing
    model.setFieldValue(0, 5, QStringLiteral("x"));
    EXPECT_EQ(changed.count(), 1);
}

TEST(RowSetModel, RowsKeptInStepByHand)
{
    QOVA_TEST_DATABASE(db);
    RowSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setColumns(layout());
    model.appendRows(rowsOf(db, QStringLiteral("SELECT 1 AS ID, 'a' AS NAME UNION ALL SELECT 2, 'b' UNION ALL "
                                               "SELECT 3, 'c'")));
    model.appendRow({4, QStringLiteral("d")});
    EXPECT_EQ(column(model, 1), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(column(model, 2), (QStringList{"a", "b", "c", "d"}));

    // highest first, as a multi-row delete removes them
    EXPECT_TRUE(model.removeRow(2));
    EXPECT_TRUE(model.removeRow(0));
    EXPECT_FALSE(model.removeRows(1, 5));
    EXPECT_EQ(column(model, 1), (QStringList{"2", "4"}));
}
