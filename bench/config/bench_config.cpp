// Configuration costs: the start-up load of a fully written halvora.ini and a
// single-key save, each against the plain file operation underneath it in the
// same run, and one password encryption. Prints "name: value" lines.
#include "config/AesCipher.h"
#include "config/uConfiguration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Screen : IScreenFacts {
    QSize Resolution() const override { return {1920, 1080}; }
    int MonitorCount() const override { return 2; }
};
struct Ui : IConfigurationUi {
    void ShowMessage(const QString &) override {}
    void RequestTerminate() override {}
};
struct Player : ISoundPlayer {
    bool PlayLooping(const QString &) override { return true; }
    void Stop() override {}
    bool IsPlaying() const override { return false; }
};
struct Starter : IProcessStarter {
    bool StartDetached(const QString &, const QStringList &) override { return true; }
};

// Times runs calls of f and returns the median in milliseconds. nth_element puts the middle sample
// in place without a full sort. With an even count, such as 50, it returns element 25, the upper
// of the two middle values. runs must be at least 1, or the index reads an empty vector.
template <typename F>
double MedianMs(int runs, F &&f)
{
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::nth_element(samples.begin(), samples.begin() + runs / 2, samples.end());
    return samples[runs / 2];
}

// A station written by the full save, with a 4 x 8 grid of beds and cameras.
void WriteFullIni(const QString &exeDir)
{
    // Writes the ini in two passes. The full save comes first, then 32 extra sections are written
    // straight through the open ini file and closed with false.
    TConfigurationEnvironment env;
    env.executableFile = exeDir + "/halvora";
    env.currentFolder = exeDir;
    env.screen = std::make_unique<Screen>();
    env.ui = std::make_unique<Ui>();
    env.player = std::make_unique<Player>();
    env.starter = std::make_unique<Starter>();
    TConfiguration conf(std::move(env));
    conf.SaveOrKeep("IP", "10.1.2.3");
    conf.SaveOrKeep("DEPARTMENT", "ICU");
    conf.SaveOrKeep("PIN", "4711");
    conf.SaveToFile();
    conf.OpenIniFile();
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 8; ++c) {
            // Section names are "row,column". For example, r = 2 and c = 3 gives section "2,3",
            // with bed BED23 and a camera URL ending in "/cam/2,3".
            const QString section = QStringLiteral("%1,%2").arg(r).arg(c);
            conf.IniFile()->WriteString(section, "BED", QStringLiteral("BED%1").arg(r * 10 + c));
            conf.IniFile()->WriteString(section, "URL1", "http://127.0.0.1/cam/" + section);
        }
    conf.CloseIniFile(false);
}

// Each call builds a new configuration from the folder. The constructor is therefore the work that
// config_load_ms times.
std::unique_ptr<TConfiguration> Load(const QString &exeDir)
{
    TConfigurationEnvironment env;
    env.executableFile = exeDir + "/halvora";
    env.currentFolder = exeDir;
    env.screen = std::make_unique<Screen>();
    env.ui = std::make_unique<Ui>();
    env.player = std::make_unique<Player>();
    env.starter = std::make_unique<Starter>();
    return std::make_unique<TConfiguration>(std::move(env));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The temporary folder is deleted when tmp goes out of scope at the end of main.
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    WriteFullIni(dir);
    const QString ini = dir + "/halvora.ini";

    // The baseline does the least possible reading of the same file: read it all, decode it and
    // split it into lines. The volatile store keeps that work from being dropped.
    const double readMs = MedianMs(50, [&] {
        QFile f(ini);
        f.open(QIODevice::ReadOnly);
        volatile qsizetype n = QString::fromUtf8(f.readAll()).split('\n').size();
        (void)n;
    });
    std::unique_ptr<TConfiguration> conf;
    // conf keeps the configuration from the last of the 50 loads. The bed count and the save
    // timings below both use it.
    const double loadMs = MedianMs(50, [&] { conf = Load(dir); });
    std::printf("ini_bytes: %lld\n", (long long)QFile(ini).size());
    // Printed as a check that the 32 written sections were read back as bed positions.
    std::printf("beds: %lld\n", (long long)conf->BedsPosition().size());
    std::printf("baseline_read_split_ms: %.3f\n", readMs);
    std::printf("config_load_ms: %.3f\n", loadMs);

    QFile f(ini);
    f.open(QIODevice::ReadOnly);
    // The file's bytes are read once so that the plain-write baseline writes exactly as many bytes
    // as the saved ini holds.
    const QByteArray bytes = f.readAll();
    f.close();
    const QString plain = dir + "/plain.ini";
    const double plainWriteMs = MedianMs(50, [&] {
        QFile out(plain);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
    });
    int n = 0;
    // ++n gives the PIN a new value on every run, so no save can be skipped because the value is
    // unchanged.
    const double saveMs = MedianMs(50, [&] { conf->SaveToFile("PIN", QString::number(++n)); });
    std::printf("baseline_plain_write_ms: %.3f\n", plainWriteMs);
    std::printf("single_key_atomic_save_ms: %.3f\n", saveMs);
    // Only five runs, since each one writes the whole configuration.
    std::printf("full_save_ms: %.3f\n", MedianMs(5, [&] { conf->SaveToFile(); }));

    const QByteArray key = TConfigSecrets::BuiltIn().cipherKey;
    // MedianMs returns milliseconds, so the factor of 1000 reports microseconds per encryption,
    // median of 1000.
    const double cryptUs = 1000.0 * MedianMs(1000, [&] { AesEncryptHex(key, "403172"); });
    std::printf("password_encrypt_us: %.2f\n", cryptUs);
    return 0;
}
