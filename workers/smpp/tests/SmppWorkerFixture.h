#pragma once

// What the SMPP worker tests share: a fresh database, the SMSC peer, the
// program folder and a shrunk timer unit, with helpers to queue rows and read
// the results back.

#include "testing/db/TestDatabase.h"
#include "testing/smsc/SmscPeer.h"
#include "workers/smpp/CService.h"

#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Pumps this thread's events (the worker's and the peer's) until done() or
// the time-out.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 8000);
// Pumps events for this long: for checks that something did not happen.
void pumpFor(int ms);
// QOVA_SOAK_ROUNDS, at least 1: how often a fault test repeats its rounds.
int soakRounds();

class SmppWorkerFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    int addAccount(const QVariantMap &overrides = {});
    int queue(int account, const QVariantMap &overrides = {});
    int status(int row);
    int tries(int row);
    int count(const QString &sql, const QVariantList &values = {});
    int accountState(int account);
    std::unique_ptr<QOVASMPP34ThreadMGR::CService> start(int account, qint16 expected = 1);

    // Lines of the worker's connection log containing text.
    static int logLines(const QOVASMPP34ThreadMGR::CService &worker, const QString &text);
    // Submits the peer accepted per short message text (7-bit, ASCII).
    QHash<QString, int> acceptedByText();

    QTemporaryDir home;
    std::unique_ptr<TestDatabase> db;
    SmscPeer peer;
};
