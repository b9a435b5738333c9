#pragma once

#include "ReportFixture.h"

#include "listing/GridListing.h"
#include "listing/RowSetModel.h"
#include "platform/sink/TestMessageSink.h"
#include "report/ReportQueryBuilder.h"
#include "report/frmReportView.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// Windows of the report over a fixture database, boxes answered by the test.
class ReportWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { MessageSink::setInstance(m_sink); }
    void TearDown() override { MessageSink::setInstance(nullptr); }

    void open(const TestDatabase &db, bool fill = true)
    {
        if (fill)
            fillReportFixture(db);
        useProgram(m_program, db, m_home);
    }

    ReportQueries queries(const std::function<void(ReportCriteria &)> &set = {}) const
    {
        ReportCriteria c;
        if (set)
            set(c);
        return ReportQueryBuilder::build(c, m_program.gDBType);
    }

    // Lets the window's fetch start and then waits for its listing to end.
    static void fetch(frmReportView &view)
    {
        while (view.tmrFetchData->isActive())
            QTest::qWait(5);
        if (auto *listing = view.findChild<GridListing *>())
            listing->runSynchronously();
        QCoreApplication::processEvents();
    }

    // Runs `inside` once the next modal window is up, then closes that window.
    template <typename W> static void whenModal(std::function<void(W &)> inside, bool *seen = nullptr)
    {
        QTimer::singleShot(0, [inside, seen] {
            auto *window = qobject_cast<W *>(QApplication::activeModalWidget());
            if (seen)
                *seen = window != nullptr;
            if (!window)
                return;
            inside(*window);
            window->reject();
        });
    }

    std::shared_ptr<TestMessageSink> m_sink = std::make_shared<TestMessageSink>();
    ReportHome m_home;
    ReportProgram m_program;
};
