// Logging costs: what a LogError call costs its caller, and how fast the
// writer thread moves lines to the file compared with plain buffered fwrite
// of the same lines in the same run. Prints "name: value" lines.
#include "logging/BRNLogger.h"
#include "logging/LoggerWriter.h"
#include "logging/uLogger.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

QString message(int i)
{
    return QStringLiteral("Connection error (lFrame not assigned) destination /queue/ALARM_%1").arg(i);
}

// Median over batches of calls, so that the clock read is not the cost measured.
double logCallNs()
{
    // The global logger is finalized before this returns, so its work does not run on during the
    // later measurements.
    TGlobalLogger *global = TGlobalLogger::Global();
    global->Initialize(QStringLiteral("HLV"), QStringLiteral("E"));
    constexpr int kBatches = 15000, kPerBatch = 10;
    const QString text = message(0);
    std::vector<double> samples;
    samples.reserve(kBatches);
    for (int b = 0; b < kBatches; ++b) {
        const auto start = Clock::now();
        for (int i = 0; i < kPerBatch; ++i)
            LogError(text);
        // Each sample is one batch's time divided by 10, the mean cost of a single call in that
        // batch.
        samples.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kPerBatch);
    }
    global->Finalize();
    // nth_element puts the element a full sort would place at index 7500 of the 15000 samples
    // there, which is the upper median, without sorting all samples.
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

double writerLinesPerSecond(const QString &dir, int lines)
{
    // The writer uses its own file in the temporary directory, so its lines do not mix with the
    // other runs.
    TLoggerWriter writer(dir + QStringLiteral("/writer.log"),
                         nullptr,
                         QStringLiteral("HLV"),
                         {TLoggerType::ltTMSText},
                         QStringLiteral("E"),
                         QStringLiteral("YYYYMMDDHH"),
                         CurrentOsThreadId());
    const QString text = message(1);
    const auto start = Clock::now();
    for (int i = 0; i < lines; ++i)
        writer.Error(text);
    // Timing runs until the writer's thread reports every line processed, so the rate covers both
    // queueing and writing; for example, 400000 lines in 0.8 s gives 500000 lines/s.
    while (writer.ProcessedCount() < std::uint64_t(lines))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double elapsed = seconds(Clock::now() - start);
    // The thread is stopped after the clock is read, so shutdown is not counted.
    writer.TerminateThread();
    return lines / elapsed;
}

// The file logger alone, without queue and pauses.
double fileLoggerLinesPerSecond(const QString &dir, const QString &stamped, int lines)
{
    TBRNLogger logger(
        4312, QStringLiteral("E"), QStringLiteral("YYYYMMDDHH"), dir + QStringLiteral("/direct.log"), QString());
    const auto start = Clock::now();
    for (int i = 0; i < lines; ++i)
        logger.Error(stamped);
    // Flush is inside the timed span, so buffered lines count as written.
    logger.Flush();
    return lines / seconds(Clock::now() - start);
}

double fwriteLinesPerSecond(const QString &dir, const QByteArray &line, int lines)
{
    const QByteArray path = (dir + QStringLiteral("/fwrite.log")).toLocal8Bit();
    // The clock starts before fopen, so opening and closing the file are part of the cost; an
    // unopenable file yields 0.
    const auto start = Clock::now();
    // Binary append mode writes the "\r\n" ending unchanged.
    std::FILE *file = std::fopen(path.constData(), "ab");
    if (file == nullptr)
        return 0;
    for (int i = 0; i < lines; ++i)
        std::fwrite(line.constData(), 1, size_t(line.size()), file);
    std::fclose(file);
    return lines / seconds(Clock::now() - start);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString previous = QDir::currentPath();
    // Relative paths, including any the logger uses, now resolve inside the temporary directory;
    // the old directory is restored at the end.
    QDir::setCurrent(dir.path());

    const double callNs = logCallNs();

    constexpr int kLines = 400000;
    const QString stamped = QStringLiteral("[HLV][CTID:5120][CT:2025-03-14 09:15:02.479] ") + message(1);
    // These are the bytes fwrite repeats: a stamped line plus CRLF in UTF-8, matching the lines
    // the loggers receive.
    const QByteArray line =
        (QStringLiteral("[LTID:004312][LT:2025-03-14 09:15:02.481][ERROR]") + stamped + QStringLiteral("\r\n"))
            .toUtf8();
    const double fwriteRate = fwriteLinesPerSecond(dir.path(), line, kLines);
    const double writerRate = writerLinesPerSecond(dir.path(), kLines);
    const double fileLoggerRate = fileLoggerLinesPerSecond(dir.path(), stamped, kLines);

    std::printf("log_call_ns: %.1f\n", callNs);
    std::printf("writer_lines_per_s: %.0f\n", writerRate);
    std::printf("fwrite_lines_per_s: %.0f\n", fwriteRate);
    // Below 1 means the writer moves lines more slowly than plain fwrite; for example, 300000 /
    // 1200000 prints 0.250.
    std::printf("writer_vs_fwrite_ratio: %.3f\n", writerRate / fwriteRate);
    std::printf("file_logger_lines_per_s: %.0f\n", fileLoggerRate);
    std::printf("file_logger_vs_fwrite_ratio: %.3f\n", fileLoggerRate / fwriteRate);
    QDir::setCurrent(previous);
    return 0;
}
