// The fault scenarios of the send benchmark at a few hundred rows: each one
// passes its checks. Asserts nothing about speed.

#include "bench/workers/SmppFaultBench.h"
#include "common/CTimeout.h"
#include "testing/MissingPart.h"
#include "testing/db/TestDatabase.h"
#include "testing/smsc/SmscPeer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// the scenario's name in the test's name and its parameter
void PrintTo(SmppFaultBench::Scenario scenario, std::ostream *out)
{
    *out << SmppFaultBench::nameOf(scenario).toStdString();
}

namespace {

class SmppFaultSmoke : public ::testing::TestWithParam<SmppFaultBench::Scenario>
{
protected:
    void TearDown() override { CTimeout::setTimeUnitMs(1000); }
};

TEST_P(SmppFaultSmoke, PassesAtAFewHundredRows)
{
    QOVA_TEST_DATABASE(db, TestDatabase::Contents::ServerOnly);
    if (!SmscPeer::available())
        QOVA_MISSING_PART(SmscPeer::unavailableReason().toStdString());
    QTemporaryDir home;
    qputenv("QOVA_HOME", home.path().toUtf8());
    CTimeout::setTimeUnitMs(50); // polls, reconnects and reopens 50 ms apart
    SmppFaultBench::Options o;
    o.rows = 300;
    o.connection = db.connectionString();
    o.adminConnection = db.adminConnectionString();
    o.durable = false; // a server setting: not for a test on the shared server
    o.serverAwayMs = 1000;
    const SmppFaultBench::Result r = SmppFaultBench::run(GetParam(), o);
    if (r.noServer)
        QOVA_MISSING_PART(r.failures.join(QStringLiteral("; ")).toStdString());
    EXPECT_TRUE(r.ok) << r.line().toStdString();
    EXPECT_EQ(r.rows, 300);
    EXPECT_EQ(r.duplicates, 0);
    EXPECT_EQ(r.notSent, 0);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, SmppFaultSmoke, ::testing::ValuesIn(SmppFaultBench::scenarios().toVector()),
                         [](const ::testing::TestParamInfo<SmppFaultBench::Scenario> &info) {
                             QString name = SmppFaultBench::nameOf(info.param);
                             name.remove(QLatin1Char('-'));
                             return name.toStdString();
                         });

} // namespace
