/*
 * Exercise the connection monitor against the process-wide keep-alive counter, which each check
 * raises by one and a server keep-alive resets. When the counter reaches or passes ten, a check
 * reports "Connection ECHO error" a single time and sets the connection-error flag; after a reset,
 * the next check reports a restoration a single time and clears the flag. Most tests use a 60 s
 * interval and drive each check with WakeUp. The fixture resets the shared counter and flag around
 * every test and records each report, along with whether it ran on the main thread.
 */
#include "protocol/uConnectionThread.h"
#include "protocol/uKeepAlive.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Records the reports; checks that each runs on the main thread.
class MonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counter and error flag are static state shared by every test, so a leftover value
        // would shift the tenth check of the next test.
        TKeepAlive::ResetCounter();
        TKeepAlive::SetConnectionError(false);
    }
    void TearDown() override
    {
        TKeepAlive::ResetCounter();
        TKeepAlive::SetConnectionError(false);
    }

    void Attach(TConnectionThread &aMonitor)
    {
        aMonitor.SetOnError([this](TConnectionThread *, const QString &aMessage) {
            // The flag is sticky: one callback running off the main thread leaves it false for the
            // rest of the test.
            onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
            errors.push_back(aMessage);
            counterAtReport.push_back(TKeepAlive::GetCounter());
        });
        aMonitor.SetOnConnected([this](TConnectionThread *) {
            onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
            ++restorations;
        });
    }

    // One check driven by the wake-up event of a monitor whose interval never
    // elapses during the test; returns once the monitor has counted it.
    static void CheckOnce(TConnectionThread &aMonitor)
    {
        const qint32 before = TKeepAlive::GetCounter();
        aMonitor.WakeUp();
        // A failing ASSERT here returns only from this helper; the calling test keeps running with
        // a later, misleading failure.
        ASSERT_TRUE(QTest::qWaitFor([&] { return TKeepAlive::GetCounter() != before; }, 5000));
    }

    std::vector<QString> errors;
    std::vector<qint32> counterAtReport;
    int restorations = 0;
    bool onMainThread = true;
};

} // namespace

TEST_F(MonitorTest, LossAtTheTenthCheckThenRestorationAfterAKeepAlive)
{
    TConnectionThread monitor(true, 60s);
    Attach(monitor);
    monitor.StartMonitoring();

    // Nine checks take the counter to 9, one short of the loss threshold; the tenth check takes it
    // to 10 and triggers the report.
    for (int i = 0; i < 9; ++i)
        CheckOnce(monitor);
    CheckOnce(monitor); // flushes any report of the ninth check
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.empty(); }, 5000));
    EXPECT_EQ(errors, std::vector<QString>{"Connection ECHO error"});
    EXPECT_EQ(counterAtReport, std::vector<qint32>{10});
    EXPECT_TRUE(TKeepAlive::IsConnectionError());

    // These checks raise the counter to 15 without a second loss report.
    for (int i = 0; i < 5; ++i)
        CheckOnce(monitor);
    EXPECT_EQ(errors.size(), 1u) << "a loss is reported once";

    TKeepAlive::ResetCounter(); // the server's keep-alive arrives
    // Starting from 0, this check takes the counter to 1 and restores the connection.
    CheckOnce(monitor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return restorations == 1; }, 5000));
    EXPECT_EQ(TKeepAlive::GetCounter(), 1);
    EXPECT_FALSE(TKeepAlive::IsConnectionError());
    CheckOnce(monitor);
    CheckOnce(monitor);
    EXPECT_EQ(restorations, 1) << "a restoration is reported once";
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(onMainThread);
}

TEST_F(MonitorTest, KeepAlivesBeforeTheTenthCheckPreventAnyReport)
{
    TConnectionThread monitor(true, 60s);
    Attach(monitor);
    monitor.StartMonitoring();
    // Each round stops at 9 before resetting, so the counter never reaches 10; the last check only
    // brings it to 1.
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 9; ++i)
            CheckOnce(monitor);
        TKeepAlive::ResetCounter();
    }
    CheckOnce(monitor);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(restorations, 0);
}

TEST_F(MonitorTest, CounterForcedTo20ReportsLossAtTheNextCheck)
{
    TConnectionThread monitor(true, 60s);
    Attach(monitor);
    monitor.StartMonitoring();
    CheckOnce(monitor);
    // The counter jumps past 10 without any check landing on it; the next check makes it 21 and
    // still reports, so the test holds the threshold to be reached or passed, not exactly hit.
    TKeepAlive::ResetCounterTo(20);
    CheckOnce(monitor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.size() == 1; }, 5000));
    EXPECT_EQ(counterAtReport, std::vector<qint32>{21});
}

TEST_F(MonitorTest, FastIntervalReportsLossAndRestorationOnItsOwn)
{
    // With a 10 ms interval the timer drives the checks by itself, so no WakeUp is needed.
    TConnectionThread monitor(true, 10ms);
    Attach(monitor);
    monitor.StartMonitoring();
    ASSERT_TRUE(QTest::qWaitFor([&] { return errors.size() == 1; }, 5000));
    QTest::qWait(100); // about ten more checks
    EXPECT_EQ(errors.size(), 1u);

    TKeepAlive::ResetCounter();
    ASSERT_TRUE(QTest::qWaitFor([&] { return restorations == 1; }, 5000));
    EXPECT_EQ(errors.size(), 1u);
    monitor.StopMonitoring();
    EXPECT_TRUE(onMainThread);
}

TEST_F(MonitorTest, FailingCallbackIsReportedAsAThreadError)
{
    TConnectionThread monitor(true, 60s);
    Attach(monitor);
    // The flag is set and the counter is 0, so the first check restores the connection and calls
    // this throwing callback, whose message comes back through the error callback with a prefix
    // while the flag stays set.
    monitor.SetOnConnected([](TConnectionThread *) { throw std::runtime_error("tile gone"); });
    TKeepAlive::SetConnectionError(true);
    monitor.StartMonitoring();
    CheckOnce(monitor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.empty(); }, 5000));
    EXPECT_EQ(errors, std::vector<QString>{"Connection thread error: tile gone"});
    EXPECT_TRUE(TKeepAlive::IsConnectionError());
}

TEST_F(MonitorTest, StopReturnsWithoutWaitingOutTheInterval)
{
    QElapsedTimer clock;
    {
        // The monitor is never started; two stops in a row and then the destructor must all finish
        // well under the 60 s interval.
        TConnectionThread monitor(false, 60s);
        QTest::qWait(20);
        clock.start();
        monitor.StopMonitoring();
        monitor.StopMonitoring();
    }
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(MonitorTest, StopFromInsideTheLossHandlerDoesNotHang)
{
    // Starting at 50, the very first check reports a loss, and the handler stops the monitor from
    // inside that report.
    TKeepAlive::ResetCounterTo(50);
    TConnectionThread monitor(true, 5ms);
    bool stopped = false;
    monitor.SetOnError([&](TConnectionThread *aSender, const QString &) {
        aSender->StopMonitoring();
        stopped = true;
    });
    monitor.StartMonitoring();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stopped; }, 5000));
}
