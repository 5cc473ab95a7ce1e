// libFuzzer target: any bytes as halvora.ini, through the settings file
// reader and the station's configuration load. Neither may crash or hang;
// no value read is longer than the reader's cut; a write of one key reads
// back as written and leaves every other value as it read before; and the
// configuration loads from whatever the file holds. Every input is read; a
// write (a safe save: a file beside, flushed, renamed) costs what several
// reads do and the load what a dozen do, so they run on samples, one input
// in four and one in eight, chosen by separate bits of a digest of the whole
// input (a mutation's descendants do not all inherit the choice).
//
// The files live in a folder of this run's own, removed at exit, in memory
// (/dev/shm) where there is one: each save is flushed to its disk, which
// would otherwise set the pace.

#include "config/IniFile.h"
#include "config/uConfiguration.h"
#include "logging/uLogger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

[[noreturn]] void Fail(const char *aWhat, const QString &aDetail = {})
{
    std::fprintf(stderr, "settings: %s %s\n", aWhat, qPrintable(aDetail.left(300)));
    std::abort();
}

struct Screen final : IScreenFacts {
    QSize Resolution() const override { return {1920, 1080}; }
    int MonitorCount() const override { return 1; }
};

struct QuietUi final : IConfigurationUi {
    void ShowMessage(const QString &) override {}
    void RequestTerminate() override {}
};

struct SilentPlayer final : ISoundPlayer {
    bool PlayLooping(const QString &) override { return true; }
    void Stop() override {}
    bool IsPlaying() const override { return false; }
};

struct NoStarter final : IProcessStarter {
    bool StartDetached(const QString &, const QStringList &) override { return false; }
};

struct Environment {
    Environment()
    {
        // With TZ unset glibc copies the zone's name anew at each local time
        // the load asks for, and frees it only at the next one: every input
        // would look like a leak to the fuzzer, which then scans the heap.
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        if (!Folder.isValid() || !QDir().mkpath(Program) || !QDir().mkpath(Current))
            Fail("no temporary folder");
        DropLogLines();
    }
    // Lines logged before the process's logger starts are held for it (up to
    // a bound); here it never starts, so each held line would look like a
    // leak to the fuzzer, which then scans the heap. A logger started and
    // stopped at once, in this run's folder, drops them instead.
    void DropLogLines() const
    {
        const QString before = QDir::currentPath();
        TGlobalLogger *logger = TGlobalLogger::Global();
        if (!logger || !QDir::setCurrent(Folder.path()))
            Fail("no logger to stop");
        logger->Initialize(QStringLiteral("fuzz_settings"), QStringLiteral("E"));
        logger->Finalize();
        QDir::setCurrent(before);
    }
    void Write(const char *aBytes, std::size_t aSize) const
    {
        QFile file(IniFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(aBytes, qint64(aSize)) != qint64(aSize))
            Fail("cannot write", IniFile);
    }
    TConfigurationEnvironment Configuration() const
    {
        TConfigurationEnvironment env;
        env.executableFile = Program + QStringLiteral("halvora");
        env.currentFolder = Current;
        env.screen = std::make_unique<Screen>();
        env.ui = std::make_unique<QuietUi>();
        env.player = std::make_unique<SilentPlayer>();
        env.starter = std::make_unique<NoStarter>();
        return env;
    }
    static QString Base()
    {
        const QString memory = QStringLiteral("/dev/shm");
        return (QFileInfo(memory).isDir() && QFileInfo(memory).isWritable() ? memory : QDir::tempPath()) +
               QStringLiteral("/fuzz-settings-XXXXXX");
    }
    QTemporaryDir Folder{Base()};
    QString Program = Folder.path() + QStringLiteral("/app/");
    QString Current = Folder.path() + QStringLiteral("/cwd/");
    QString IniFile = Program + QLatin1String(TConfiguration::IniName);
};

// Reads every value of the file, as its sections and keys list them, and
// checks each against the reader's cut; lists them in aValues when given
// (only the write check compares them, and building the list costs more
// than reading).
void ReadEveryValue(const TIniFile &aIni, QStringList *aValues)
{
    const QString missing = QStringLiteral("\x01missing");
    for (const QString &section : aIni.ReadSections())
        for (const QString &key : aIni.ReadSection(section)) {
            const QString value = aIni.ReadString(section, key, missing);
            if (value.size() > TIniFile::MaxValueLength)
                Fail("a value over the cut", section + u'/' + key);
            if (aValues)
                *aValues << section + u'\x1f' + key + u'\x1f' + value;
        }
}

QStringList Values(const TIniFile &aIni)
{
    QStringList values;
    ReadEveryValue(aIni, &values);
    return values;
}

// aBefore: every value of the file as aIni read it.
void CheckWrite(const Environment &aEnv, TIniFile &aIni, const QStringList &aBefore)
{
    const QString section = QStringLiteral("FUZZ_WRITTEN");
    const QString key = QStringLiteral("KEY");
    if (aIni.SectionExists(section))
        return; // the write would change what is compared
    try {
        aIni.WriteString(section, key, QStringLiteral("written value"));
    } catch (const EIniWrite &) {
        return; // a file the reader could not read is never written over
    }
    const TIniFile after(aEnv.IniFile);
    if (after.ReadString(section, key, {}) != QStringLiteral("written value"))
        Fail("a written value reads otherwise");
    QStringList kept = Values(after);
    kept.removeAll(section + u'\x1f' + key + u'\x1f' + QStringLiteral("written value"));
    if (kept != aBefore)
        Fail("a write changed other values");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Environment env;
    if (size > 8192)
        return 0;
    const char *bytes = reinterpret_cast<const char *>(data);
    env.Write(bytes, size);
    TIniFile ini(env.IniFile);
    std::uint32_t digest = 2166136261u; // FNV-1a
    for (std::size_t i = 0; i < size; ++i)
        digest = (digest ^ data[i]) * 16777619u;
    if ((digest & 3) == 0)
        CheckWrite(env, ini, Values(ini));
    else
        ReadEveryValue(ini, nullptr);
    if (((digest >> 2) & 7) != 0)
        return 0;
    env.Write(bytes, size);
    const TConfiguration configuration(env.Configuration());
    return 0;
}
