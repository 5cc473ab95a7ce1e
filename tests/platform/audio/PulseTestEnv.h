#pragma once
// Points this process at the project's private PulseAudio server with its
// null sink (scripts/audio); false when that server is not running.
#include <QByteArray>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace halvora::test {

inline bool UsePrivatePulseServer()
{
    QProcess status;
    status.start(QStringLiteral(HALVORA_SOURCE_DIR "/scripts/audio"), {QStringLiteral("env")});
    if (!status.waitForFinished(10000) || status.exitCode() != 0)
        return false;
    const QStringList lines = QString::fromUtf8(status.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            qputenv(line.left(eq).toLocal8Bit().constData(), line.mid(eq + 1).toLocal8Bit());
    }
    return !lines.isEmpty();
}

enum class TSoundServerOutcome { Run, Skip, Fail };

// Without a sound server a developer's run skips the sound tests; a CI run
// (CI=true) fails them, so that a broken audio setup cannot drop them quietly.
inline TSoundServerOutcome SoundServerOutcome(bool serverRuns, const QByteArray &ciVariable)
{
    if (serverRuns)
        return TSoundServerOutcome::Run;
    const QByteArray ci = ciVariable.trimmed().toLower();
    return ci == "true" || ci == "1" ? TSoundServerOutcome::Fail : TSoundServerOutcome::Skip;
}

} // namespace halvora::test

// The first statement of a test that needs the private sound server.
#define HALVORA_REQUIRE_SOUND_SERVER()                                                                                 \
    switch (::halvora::test::SoundServerOutcome(::halvora::test::UsePrivatePulseServer(), qgetenv("CI"))) {            \
    case ::halvora::test::TSoundServerOutcome::Fail:                                                                   \
        FAIL() << "scripts/audio is not running, and CI=true needs the sound tests to run";                            \
    case ::halvora::test::TSoundServerOutcome::Skip:                                                                   \
        GTEST_SKIP() << "scripts/audio is not running";                                                                \
    case ::halvora::test::TSoundServerOutcome::Run:                                                                    \
        break;                                                                                                         \
    }
