#pragma once
// What the sound server hears from this process: its streams, and which of
// the shipped sounds one of them plays, told by pitch. Waiting runs this
// thread's event loop, which feeds the station's player.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QProcess>
#include <QString>
#include <QThread>

#include <cmath>
#include <map>
#include <vector>

namespace halvora::test {

inline void RunEventsFor(int aMs)
{
    QDeadlineTimer deadline(aMs);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// The sound server's streams of this process, by index.
inline QList<int> OurStreams()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    if (!pactl.waitForFinished(5000))
        return {};
    const QString ours = QStringLiteral("application.process.id = \"%1\"").arg(QCoreApplication::applicationPid());
    QList<int> streams;
    for (const QString &block : QString::fromUtf8(pactl.readAllStandardOutput()).split(QStringLiteral("Sink Input #")))
        if (block.contains(ours))
            streams << block.section(u'\n', 0, 0).trimmed().toInt();
    return streams;
}

// Waits until this process has exactly one stream and it is not aOther (a
// sound that just ended); its index, or -1 after aMs.
inline int WaitForOurOneStream(int aMs, int aOther = -1)
{
    QDeadlineTimer deadline(aMs);
    for (;;) {
        const QList<int> streams = OurStreams();
        if (streams.size() == 1 && streams[0] != aOther)
            return streams[0];
        if (deadline.hasExpired())
            return -1;
        RunEventsFor(20);
    }
}

// Power of one frequency in 16-bit mono samples (Goertzel).
inline double PowerAt(const QByteArray &aSamples, double aFrequency, int aRate)
{
    const double coefficient = 2 * std::cos(2 * M_PI * aFrequency / aRate);
    double s1 = 0, s2 = 0;
    for (qsizetype i = 0; i + 1 < aSamples.size(); i += 2) {
        const double x = qint16(quint16(quint8(aSamples[i]) | quint8(aSamples[i + 1]) << 8));
        const double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

// Which shipped sound ("alarm", "code_blue", "help", "disconnection") one
// stream plays, told by the pitches in 4 s of what the sound server hears
// from it (the longest silence of a pattern lasts under 3 s); empty when it
// hears nothing. A null sink hands its monitor data over in blocks of up to
// two seconds, hence the longer wait.
inline QString ToneOfStream(int aStream)
{
    constexpr int kRate = 16000;
    constexpr qint64 kBytes = 4 * kRate * 2;
    QProcess parec;
    parec.start(QStringLiteral("parec"),
                {QStringLiteral("--monitor-stream=%1").arg(aStream),
                 QStringLiteral("--raw"),
                 QStringLiteral("--format=s16le"),
                 QStringLiteral("--channels=1"),
                 QStringLiteral("--rate=%1").arg(kRate)});
    if (!parec.waitForStarted(5000))
        return {};
    QByteArray samples;
    QDeadlineTimer deadline(12000);
    while (samples.size() < kBytes && !deadline.hasExpired()) {
        RunEventsFor(50);
        samples += parec.readAllStandardOutput();
    }
    parec.terminate();
    parec.waitForFinished(5000);
    // The fundamentals of each file (resources/sounds/make_sounds.py).
    const std::map<QString, std::vector<double>> pitches{{QStringLiteral("alarm"), {523.25}},
                                                         {QStringLiteral("code_blue"), {880.0, 659.25}},
                                                         {QStringLiteral("help"), {392.0}},
                                                         {QStringLiteral("disconnection"), {329.63, 261.63}}};
    QString loudest;
    double best = 0;
    for (const auto &[name, frequencies] : pitches)
        for (const double f : frequencies)
            if (const double power = PowerAt(samples, f, kRate); power > best) {
                best = power;
                loudest = name;
            }
    return loudest;
}

} // namespace halvora::test
