#pragma once
// Points this process at the project's private PulseAudio server with its
// null sink (scripts/audio); false when that server is not running.
#include <QProcess>
#include <QString>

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

} // namespace halvora::test
