// Rows per second of an address-book folder listing on the test MariaDB
// server: 50,000 shared contacts in one folder, listed through GridListing
// into the grid's RowSetModel, as both address-book windows fill their grid.
// Needs QOVA_TEST_DB (or QOVA_DB_HOST and the others).
#include "addressbook/AddressBookData.h"
#include "listing/GridListing.h"
#include "listing/RowSetModel.h"
#include "platform/db/DbConnection.h"
#include "testing/db/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Contacts = 50000;
constexpr int Runs = 5;

bool fill(TestDatabase &db, int folder)
{
    for (int start = 0; start < Contacts; start += 1000) {
        QStringList rows;
        QVariantList values;
        for (int i = start; i < start + 1000; ++i) {
            rows << QStringLiteral("(?, ?, ?, ?, ?)");
            values << folder << QStringLiteral("First%1").arg(i) << QStringLiteral("Last%1").arg(i % 977)
                   << QStringLiteral("+44") << QStringLiteral("4477%1").arg(i, 8, 10, QLatin1Char('0'));
        }
        QSqlQuery q = db.exec(QStringLiteral("INSERT INTO SMS_ABCONTACTS (FOLDER_ID, FNAME, LNAME, COUNTRYCODE, MOBILENO) "
                                             "VALUES ")
                                  + rows.join(u','),
                              values);
        if (q.lastError().isValid())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!TestDatabase::available()) {
        std::printf("skipped: %s\n", qPrintable(TestDatabase::unavailableReason()));
        return 0;
    }
    TestDatabase db;
    if (!db.isValid()) {
        std::printf("no database: %s\n", qPrintable(db.errorText()));
        return 1;
    }
    DbConnection connection;
    if (!connection.open(db.connectionString())) {
        std::printf("no connection: %s\n", qPrintable(connection.lastError()));
        return 1;
    }
    AddressBookData data(connection, QStringLiteral("MYSQL"));
    const int folder = data.insertFolder(QStringLiteral("Bench"));
    if (!fill(db, folder)) {
        std::printf("the contacts could not be written\n");
        return 1;
    }
    const AddressBookNode node = AddressBookNode::sharedFolder(folder);
    std::printf("set-up: MariaDB %s:%d, %d contacts in one shared folder, %d listings\n", qPrintable(db.host()),
                db.port(), Contacts, Runs);

    std::vector<double> seconds;
    for (int run = 0; run < Runs; ++run) {
        GridListing listing;
        RowSetModel model;
        int reports = 0;
        QObject::connect(&listing, &GridListing::rowsArrived, &model, [&](const DbResultSet &rows) { model.appendRows(rows); });
        QObject::connect(&listing, &GridListing::progress, &model, [&] { ++reports; });
        QElapsedTimer timer;
        timer.start();
        listing.setMaximum(data.expectedCount(node));
        listing.start(db.connectionString(), AddressBookData::entrySql(node, QStringLiteral("MYSQL")),
                      AddressBookData::entryValues(node));
        listing.runSynchronously();
        seconds.push_back(timer.nsecsElapsed() / 1e9);
        if (model.rowCount() != Contacts) {
            std::printf("listing %d gave %d rows\n", run + 1, model.rowCount());
            return 1;
        }
        std::printf("listing %d: %.3f s, %d progress reports\n", run + 1, seconds.back(), reports);
    }
    std::sort(seconds.begin(), seconds.end());
    const double median = seconds[seconds.size() / 2];
    std::printf("folder listing with its counts, %d rows: median %.3f s, %.0f rows/s\n", Contacts, median, Contacts / median);
    return 0;
}
