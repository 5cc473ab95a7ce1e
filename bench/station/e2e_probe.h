#pragma once
// What the end-to-end bench watches in the station: the alarms handed to each
// tile and the rows it marks taken (a tile view wrapped around the station's
// own), the end of every paint, and the process's own memory, descriptors and
// threads.

#include "station/StationTestSupport.h"
#include "station/StationTile.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <malloc.h>
#include <signal.h>
#include <unistd.h>

// One figure as a "name: value" line.
inline void Print(const char *aName, double aValue)
{
    std::printf("%s: %.2f\n", aName, aValue);
    std::fflush(stdout);
}

// Monotonic nanoseconds, comparable across the bench's threads.
inline qint64 NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline double Percentile(std::vector<double> aSamples, double aFraction)
{
    if (aSamples.empty())
        return -1;
    std::sort(aSamples.begin(), aSamples.end());
    return aSamples[size_t(double(aSamples.size() - 1) * aFraction)];
}

// Lateness of a 10 ms timer while the event loop runs, in 0.1 ms steps up to
// one second and beyond; fixed memory, so a soak does not grow by it.
class TStallSampler {
public:
    TStallSampler() : FBuckets(10001, 0)
    {
        FTick.setTimerType(Qt::PreciseTimer);
        FTick.setInterval(10);
        QObject::connect(&FTick, &QTimer::timeout, [this] {
            const qint64 now = NowNs();
            const double lateMs = std::max(0.0, double(now - FLast) / 1e6 - 10.0);
            FLast = now;
            ++FBuckets[std::min<size_t>(FBuckets.size() - 1, size_t(lateMs * 10))];
            FMaxMs = std::max(FMaxMs, lateMs);
            ++FCount;
        });
    }
    void Start()
    {
        FLast = NowNs();
        FTick.start();
    }
    void Stop() { FTick.stop(); }
    double MaxMs() const { return FMaxMs; }
    double P99Ms() const
    {
        const quint64 rank = FCount - FCount / 100;
        quint64 seen = 0;
        for (size_t i = 0; i < FBuckets.size(); ++i)
            if ((seen += FBuckets[i]) >= rank)
                return double(i) / 10.0;
        return FMaxMs;
    }

private:
    QTimer FTick;
    std::vector<quint64> FBuckets;
    quint64 FCount = 0;
    qint64 FLast = 0;
    double FMaxMs = 0;
};

inline QString BrokerPidFile(int aPort)
{
    const QString home = qEnvironmentVariable("HALVORA_BROKER_HOME");
    const QString base = !home.isEmpty() ? home
                                         : qEnvironmentVariable("TMPDIR", QStringLiteral("/tmp")) +
                                               QStringLiteral("/halvora-broker-%1-%2").arg(getuid()).arg(aPort);
    return base + QStringLiteral("/broker.pid");
}

inline bool ProcessGone(pid_t aPid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(aPid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype end = text.lastIndexOf(')');
    return end < 0 || text.mid(end + 2, 1) == "Z";
}

// Kills the broker on aPort by the pid its script keeps; true once it is gone.
inline bool KillBroker(int aPort)
{
    QFile file(BrokerPidFile(aPort));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const pid_t pid = pid_t(file.readAll().trimmed().toInt());
    if (pid <= 0 || ::kill(pid, SIGKILL) != 0)
        return false;
    return station_test::WaitFor([pid] { return ProcessGone(pid); }, 10000);
}

// The sequence number of a stamped alarm GUID ("STORM-<sequence>-<ms>").
inline std::optional<quint64> StampSequence(const QString &aGuid)
{
    if (!aGuid.startsWith(QLatin1String("STORM-")))
        return std::nullopt;
    bool ok = false;
    const quint64 sequence = aGuid.section(u'-', 1, 1).toULongLong(&ok);
    return ok ? std::optional<quint64>(sequence) : std::nullopt;
}

// The station's tile, reporting each stamped alarm the main window hands it
// (and, with aDone, once the tile has taken it in) and each row it shows
// taken in charge (by the row's alarm GUID).
class TProbeTile final : public IStationTile {
public:
    using THanded = std::function<void(int aTile, quint64 aSequence)>;
    using TTaken = std::function<void(const QString &aGuid)>;
    TProbeTile(std::unique_ptr<IStationTile> aTile, int aIndex, const THanded &aHanded, const TTaken &aTaken,
               const THanded *aDone = nullptr)
        : FTile(std::move(aTile)), FIndex(aIndex), FHanded(aHanded), FTaken(aTaken), FDone(aDone)
    {
    }

    QString BedName() const override { return FTile->BedName(); }
    QString Hint() const override { return FTile->Hint(); }
    int AlarmCount() const override { return FTile->AlarmCount(); }
    const TStompNotificationAlarmMessage *AlarmRecord(int aRow) const override { return FTile->AlarmRecord(aRow); }
    QString BedID() const override { return FTile->BedID(); }
    bool ListsAlarm(const QString &aAlarmId) const override { return FTile->ListsAlarm(aAlarmId); }
    void OnStompBedList(std::unique_ptr<TStompBedList> aRecord) override { FTile->OnStompBedList(std::move(aRecord)); }
    void OnStompStatusAlarm(std::unique_ptr<TStompStatusAlarmMessage> aRecord) override
    {
        FTile->OnStompStatusAlarm(std::move(aRecord));
    }
    void OnStompTakeInChargeAlarm(std::unique_ptr<TStompTakeInChargeAlarm> aRecord) override
    {
        const QString alarmId = aRecord ? aRecord->AlarmId() : QString();
        FTile->OnStompTakeInChargeAlarm(std::move(aRecord));
        for (int row = 0; FTaken && row < FTile->AlarmCount(); ++row) {
            const TStompNotificationAlarmMessage *record = FTile->AlarmRecord(row);
            if (record->AlarmId() == alarmId && record->TakeCharge())
                FTaken(record->AlarmGUID());
        }
    }
    void OnStompHelpMeAlarm(std::unique_ptr<TStompHelpMeAlarm> aRecord) override
    {
        FTile->OnStompHelpMeAlarm(std::move(aRecord));
    }
    void OnStompCodeBlueAlarm(std::unique_ptr<TStompHelpMeAlarm> aRecord) override
    {
        FTile->OnStompCodeBlueAlarm(std::move(aRecord));
    }
    void OnStompPagerList(const QString &aNurseName) override { FTile->OnStompPagerList(aNurseName); }
    void OnStompDeviceList(std::unique_ptr<TStompDeviceListMessage> aRecord, bool aReload) override
    {
        FTile->OnStompDeviceList(std::move(aRecord), aReload);
    }
    void OnStompRealTime(std::unique_ptr<TStompDeviceRealTime> aRecord) override
    {
        FTile->OnStompRealTime(std::move(aRecord));
    }
    void OnStompNotificationAlarmMessage(std::unique_ptr<TStompNotificationAlarmMessage> aRecord) override
    {
        const std::optional<quint64> sequence = aRecord ? StampSequence(aRecord->AlarmGUID()) : std::nullopt;
        if (sequence && FHanded)
            FHanded(FIndex, *sequence);
        FTile->OnStompNotificationAlarmMessage(std::move(aRecord));
        if (sequence && FDone && *FDone)
            (*FDone)(FIndex, *sequence);
    }

private:
    std::unique_ptr<IStationTile> FTile;
    int FIndex;
    const THanded &FHanded;
    const TTaken &FTaken;
    const THanded *FDone;
};

// The application, telling when a paint event has been handled.
class TPaintTimedApplication final : public QApplication {
public:
    using QApplication::QApplication;
    std::function<void(QObject *)> OnPainted;

    bool notify(QObject *aReceiver, QEvent *aEvent) override
    {
        const bool paint = aEvent->type() == QEvent::Paint;
        const bool handled = QApplication::notify(aReceiver, aEvent);
        if (paint && OnPainted)
            OnPainted(aReceiver);
        return handled;
    }
};

// A "Name: value" line of /proc/self/status, as a number (kB for sizes).
inline double ProcStatus(const char *aName)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(aName) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble();
    return -1;
}

inline double RssMb()
{
    return ProcStatus("VmRSS") / 1024.0;
}

// Bytes the allocator has handed out and not had back: unlike the resident
// size, not moved by pages the allocator keeps for later.
inline double HeapInUseMb()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// Resident memory of the mapped files whose path contains one of aParts.
inline double MappedFilesRssMb(const QList<QByteArray> &aParts)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    double kb = 0;
    bool counted = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        if (std::islower(static_cast<unsigned char>(line.at(0))) ||
            std::isdigit(static_cast<unsigned char>(line.at(0))))
            counted = std::any_of(
                aParts.begin(), aParts.end(), [&](const QByteArray &aPart) { return line.contains(aPart); });
        else if (counted && line.startsWith("Rss:"))
            kb += line.mid(4).trimmed().split(' ').first().toDouble();
    }
    return kb / 1024.0;
}

inline int ThreadCount()
{
    return int(ProcStatus("Threads"));
}
inline int OpenFdCount()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}
