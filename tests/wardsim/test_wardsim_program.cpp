// The wardsim program itself: command line, signals, scenario mode.
#include "FieldReader.h"
#include "WardPeer.h"
#include "wardsim/WardMessages.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryFile>

#include <csignal>

using wardtest::readFields;

namespace {

// Three fresh destinations per test, so runs sharing a broker never see each other's frames;
// arguments() points the program at the test broker and binds its INSTALLATION_QUEUE, ECHO_QUEUE
// and ALARM_QUEUE names to them.
struct Topics {
    QString install = halvora::test::uniqueDestination(QStringLiteral("install"));
    QString echo = halvora::test::uniqueDestination(QStringLiteral("echo"));
    QString alarm = halvora::test::uniqueDestination(QStringLiteral("alarm"));
    QStringList arguments() const
    {
        return {QStringLiteral("--host"),
                halvora::test::brokerHost(),
                QStringLiteral("--port"),
                QString::number(halvora::test::brokerPort()),
                QStringLiteral("--destination"),
                QStringLiteral("INSTALLATION_QUEUE=") + install,
                QStringLiteral("--destination"),
                QStringLiteral("ECHO_QUEUE=") + echo,
                QStringLiteral("--destination"),
                QStringLiteral("ALARM_QUEUE=") + alarm};
    }
};

// Polls the process output in 50 ms steps until text appears or ms runs out. It peeks rather than
// reads, so everything stays buffered for later checks and the final readAll.
bool waitForOutput(QProcess &p, const QString &text, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (QString::fromUtf8(p.peek(1 << 20)).contains(text))
            return true;
        p.waitForReadyRead(50);
    }
    return false;
}

} // namespace

// --help must exit 0 and name the main options. Each malformed argument set below must make the
// program exit with code 2 without connecting.
TEST(WardsimProgram, HelpAndBadArguments)
{
    QProcess help;
    help.start(QStringLiteral(WARDSIM_BINARY), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(10000));
    EXPECT_EQ(help.exitCode(), 0);
    const QString text = QString::fromUtf8(help.readAllStandardOutput());
    EXPECT_TRUE(text.contains("--host") && text.contains("--port") && text.contains("--storm")) << text.toStdString();

    for (const QStringList &bad : {QStringList{"--beds", "0"},
                                   QStringList{"--beds", "102"},
                                   QStringList{"--port", "x"},
                                   QStringList{"--destination", "NOPE=/topic/x"},
                                   QStringList{"--scenario", "/nonexistent/file"}}) {
        QProcess p;
        p.start(QStringLiteral(WARDSIM_BINARY), bad);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 2) << bad.join(' ').toStdString();
    }
}

// Starts the program, checks that a registration request gets an answer, pauses and resumes
// keep-alives with SIGUSR1 and SIGUSR2, then stops it with SIGTERM.
TEST(WardsimProgram, AnswersPausesOnSignalAndStopsCleanly)
{
    const Topics topics;
    WardPeer peer;
    peer.subscribe(topics.install);
    peer.subscribe(topics.alarm);

    QProcess sim;
    // Merged so log lines from either stream reach waitForOutput and the log checked after exit.
    sim.setProcessChannelMode(QProcess::MergedChannels);
    sim.start(QStringLiteral(WARDSIM_BINARY),
              topics.arguments() +
                  QStringList{QStringLiteral("--quiet"), QStringLiteral("--keepalive-ms"), QStringLiteral("200")});
    // The request is sent only after the program reports it is listening, so it is not published
    // before the program is ready to take it.
    ASSERT_TRUE(waitForOutput(sim, QStringLiteral("listening on"))) << sim.readAll().toStdString();

    // A request on the echo topic is answered on the install topic; the answer's first field must
    // be "10".
    peer.request(topics.echo, {{"ip", "1"}, {"mac", "PROGRAM-TEST"}});
    const StompFramePtr answer = peer.next(topics.install);
    ASSERT_TRUE(answer);
    EXPECT_EQ(readFields(answer->Headers()->Value(QStringLiteral("f")), 1)[0], "10");

    // Counted where the program cannot be late: keep-alives on the wire are
    // only awaited (a busy machine delays them), and the pause is read from
    // the program's own log of what it sent.
    const QString keepAlive = QString::fromLatin1(WardMessages::KeepAliveF);
    const auto isKeepAlive = [&](const QString &f) { return f == keepAlive; };
    // Three keep-alives at the 200 ms interval show the timer runs before it is paused.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(peer.next(topics.alarm, isKeepAlive, 10000)) << "keep-alive " << i;
    ::kill(pid_t(sim.processId()), SIGUSR1);
    ASSERT_TRUE(waitForOutput(sim, QStringLiteral("keep-alive paused")));
    // 800 ms is four keep-alive intervals, in which a keep-alive would have been sent had the
    // pause not taken effect.
    peer.pump(800);
    sim.waitForReadyRead(100);
    const QString sentKeepAlive = "TX " + topics.alarm + " f=" + keepAlive;
    const QString untilResume = QString::fromUtf8(sim.peek(1 << 20));
    // Only the log after "keep-alive paused" is searched, so keep-alives sent before the pause do
    // not count.
    EXPECT_FALSE(untilResume.mid(untilResume.indexOf("keep-alive paused")).contains(sentKeepAlive))
        << untilResume.toStdString();
    ::kill(pid_t(sim.processId()), SIGUSR2);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(peer.next(topics.alarm, isKeepAlive, 10000)) << "resumed keep-alive " << i;

    // A clean stop means a normal exit with code 0, and the log must show the registration
    // received, the reply sent to the install topic and the stop line.
    sim.terminate(); // SIGTERM
    ASSERT_TRUE(sim.waitForFinished(10000));
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
    const QString log = QString::fromUtf8(sim.readAll());
    EXPECT_TRUE(log.contains("RX registration step 1")) << log.toStdString();
    EXPECT_TRUE(log.contains("TX " + topics.install + " f=10|")) << log.toStdString();
    EXPECT_TRUE(log.contains("wardsim: stopped")) << log.toStdString();
}

// Each scenario line is a time in seconds, a command and key=value fields. The alarm is raised at
// 0.2 s, set to code 2 at 0.4 s, closed at 0.6 s, and "end" at 0.8 s stops the program because of
// --exit-when-done. A 60 s keep-alive keeps keep-alives off the alarm topic during the run.
TEST(WardsimProgram, ScenarioRunsItsStepsAndEnds)
{
    const Topics topics;
    QTemporaryFile scenario;
    ASSERT_TRUE(scenario.open());
    scenario.write("# occlusion raised, silenced, closed\n"
                   "0.2 alarm bed=BED02 kind=occlusion id=SC1\n"
                   "0.4 status id=SC1 code=2\n"
                   "0.6 close id=SC1\n"
                   "0.8 end\n");
    scenario.close();

    WardPeer peer;
    peer.subscribe(topics.alarm);
    QProcess sim;
    sim.start(QStringLiteral(WARDSIM_BINARY),
              topics.arguments() + QStringList{QStringLiteral("--scenario"),
                                               scenario.fileName(),
                                               QStringLiteral("--exit-when-done"),
                                               QStringLiteral("--keepalive-ms"),
                                               QStringLiteral("60000")});
    // The first field tells frames apart: "0|" is a raised alarm, "7|" a status change.
    const StompFramePtr raised = peer.next(topics.alarm, [](const QString &f) { return f.startsWith("0|"); });
    ASSERT_TRUE(raised);
    // Of the 39 fields, field 3 is the bed, field 6 the text for kind=occlusion, and field 38 the
    // scenario's alarm id.
    const auto alarm = readFields(raised->Headers()->Value("f"), 39);
    EXPECT_EQ(alarm[3], "BED02");
    EXPECT_EQ(alarm[6], "@Occlusion_06");
    EXPECT_EQ(alarm[38], "SC1");
    // Two status changes arrive in order: "2" from the status line, then "5" from the close line.
    for (const char *status : {"2", "5"}) {
        const StompFramePtr change = peer.next(topics.alarm, [](const QString &f) { return f.startsWith("7|"); });
        ASSERT_TRUE(change);
        EXPECT_EQ(readFields(change->Headers()->Value("f"), 4), (QStringList{"7", "", "SC1", status}));
    }
    ASSERT_TRUE(sim.waitForFinished(10000)) << "the scenario's end ends the program";
    EXPECT_EQ(sim.exitCode(), 0);
}
