#pragma once
// Helpers shared by the station tests: waiting on the event loop, a publisher
// on the real broker, and a private broker that a test may stop and start.

#include "transport/StompClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QTimer>

#include <functional>

namespace station_test {

// Runs the event loop until aDone answers true or aMs have passed. The loop
// sleeps between checks, so waiting costs no CPU of its own.
inline bool WaitFor(const std::function<bool()> &aDone, int aMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!aDone()) {
        if (timer.elapsed() > aMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// A scenario file of timed steps for the ward simulator.
class Scenario {
public:
    explicit Scenario(const QString &aSteps)
    {
        FFile.open();
        FFile.write(aSteps.toUtf8());
        FFile.close();
    }
    QStringList Arguments() const { return {QStringLiteral("--scenario"), FFile.fileName()}; }

private:
    QTemporaryFile FFile;
};

// A session on the test broker that sends frames.
StompClientPtr Publisher(const QString &aHost, int aPort);

// scripts/broker aVerb for the broker on aPort, with aSettings ("NAME=value")
// added to its environment. True when the script succeeded.
bool RunBrokerScript(const QString &aVerb, int aPort, const QStringList &aSettings = {});

// A broker of the test's own on aPort, started and stopped through
// scripts/broker by the pid that script keeps.
class PrivateBroker {
public:
    explicit PrivateBroker(int aPort) : FPort(aPort) {}
    ~PrivateBroker() { Stop(); }
    bool Start();
    bool Stop();
    // Freezes the broker (SIGSTOP): a silent host; Resume lets it go on.
    bool Pause() { return Run(QStringLiteral("pause")); }
    bool Resume() { return Run(QStringLiteral("resume")); }
    int Port() const { return FPort; }

private:
    bool Run(const QString &aVerb);
    int FPort;
    bool FStarted = false;
};

} // namespace station_test
