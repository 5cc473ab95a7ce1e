#pragma once
// A configuration on a temporary folder with recording fakes for the screen,
// the user interface, the sound player, the audio device and process start.
#include "config/uConfiguration.h"
#include "platform/audio/AudioEndpointFake.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <ostream>
#include <vector>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{' << l.join(QStringLiteral("|")).toStdString() << '}';
}

namespace halvora::test {

struct FakeScreen : IScreenFacts {
    QSize size{1920, 1080};
    int monitors = 2;
    QSize Resolution() const override { return size; }
    int MonitorCount() const override { return monitors; }
};

struct RecordingUi : IConfigurationUi {
    QStringList messages;
    int terminations = 0;
    void ShowMessage(const QString &text) override { messages << text; }
    void RequestTerminate() override { ++terminations; }
};

struct FakePlayer : ISoundPlayer {
    QStringList played;
    int stops = 0;
    bool playing = false;
    bool PlayLooping(const QString &fileName) override
    {
        if (!QFile::exists(fileName))
            return false;
        played << fileName;
        playing = true;
        return true;
    }
    void Stop() override
    {
        ++stops;
        playing = false;
    }
    bool IsPlaying() const override { return playing; }
};

struct RecordingStarter : IProcessStarter {
    struct Start {
        QString program;
        QStringList arguments;
    };
    std::vector<Start> starts;
    bool StartDetached(const QString &program, const QStringList &arguments) override
    {
        starts.push_back({program, arguments});
        return true;
    }
};

inline void WriteText(const QString &fileName, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

inline QByteArray ReadText(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Caps the size of the files this process writes, so that a save fails
// part-way whatever the user's rights, as on a full disk. The signal the
// kernel sends for it is ignored meanwhile, so the write just fails.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &fSaved);
        fSavedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit capped = fSaved;
        capped.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~FileSizeCap()
    {
        setrlimit(RLIMIT_FSIZE, &fSaved);
        std::signal(SIGXFSZ, fSavedHandler);
    }
    FileSizeCap(const FileSizeCap &) = delete;
    FileSizeCap &operator=(const FileSizeCap &) = delete;

private:
    rlimit fSaved{};
    void (*fSavedHandler)(int) = nullptr;
};

// While it lives no settings file below a folder can be written, as for a
// user who may not write that folder: root, who runs the tests, may write
// any, so the refusal goes through the file layer's seam, with the reason
// the system gives such a user.
class RefusedSettingsFolder {
public:
    explicit RefusedSettingsFolder(const QString &folder) : fSaved(SettingsFileWrite())
    {
        const QString root = QDir(folder).absolutePath() + QLatin1Char('/');
        SettingsFileWrite() = [root, saved = fSaved](const QString &fileName, const QByteArray &bytes) {
            if (QFileInfo(fileName).absoluteFilePath().startsWith(root))
                throw EIniWrite(fileName, QStringLiteral("Permission denied"));
            saved(fileName, bytes);
        };
    }
    ~RefusedSettingsFolder() { SettingsFileWrite() = fSaved; }
    RefusedSettingsFolder(const RefusedSettingsFolder &) = delete;
    RefusedSettingsFolder &operator=(const RefusedSettingsFolder &) = delete;

private:
    std::function<void(const QString &, const QByteArray &)> fSaved;
};

// A file-system entry that exists where a settings file is expected but
// cannot be read.
struct UnreadableEntry {
    const char *kind;
    std::function<bool(const QString &path)> make; // false: cannot be made unreadable here
    bool keepsFile;                                // a plain file whose bytes must survive
    QByteArray bytes = {};                         // those bytes
};

inline bool MakeSocketFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

// Write-only mode stops reads only for users other than root; the other two
// stop everyone.
inline std::vector<UnreadableEntry> UnreadableEntries(const QByteArray &content)
{
    const QByteArray garbage = QByteArray("\x89\x00\x13\xff\x02", 5) + content + QByteArray("\x00\x1b", 2);
    return {
        {"write-only file",
         [content](const QString &path) {
             WriteText(path, content);
             QFile::setPermissions(path, QFile::WriteOwner);
             return !QFile(path).open(QIODevice::ReadOnly);
         },
         true,
         content},
        // Garbage with the settings in it: the text alone is not enough.
        {"binary bytes",
         [garbage](const QString &path) {
             WriteText(path, garbage);
             return true;
         },
         true,
         garbage},
        {"folder", [](const QString &path) { return QDir().mkpath(path); }, false},
        {"socket", [](const QString &path) { return MakeSocketFile(path); }, false},
    };
}

inline bool IsSocket(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isFile() && !info.isDir();
}

class ConfigFixture : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString exeDir = tmp.path() + QStringLiteral("/app/");
    QString cwd = tmp.path() + QStringLiteral("/cwd/");
    QString iniFile = exeDir + QStringLiteral("halvora.ini");

    FakeScreen *screen = nullptr;
    RecordingUi *ui = nullptr;
    FakePlayer *player = nullptr;
    TFakeAudioEndpoint *audio = nullptr;
    RecordingStarter *starter = nullptr;
    int monitors = 2;
    QSize resolution{1920, 1080};
    bool withAudio = true;

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        QDir().mkpath(exeDir);
        QDir().mkpath(cwd);
    }

    void WriteIni(const QByteArray &text) { WriteText(iniFile, text); }
    QByteArray Ini() const { return ReadText(iniFile); }

    std::unique_ptr<TConfiguration> Make(QStringList arguments = {})
    {
        return std::make_unique<TConfiguration>(Environment(std::move(arguments)));
    }

    TConfigurationEnvironment Environment(QStringList arguments = {})
    {
        TConfigurationEnvironment env;
        env.executableFile = exeDir + QStringLiteral("halvora");
        env.arguments = std::move(arguments);
        env.currentFolder = cwd;
        auto s = std::make_unique<FakeScreen>();
        s->monitors = monitors;
        s->size = resolution;
        screen = s.get();
        env.screen = std::move(s);
        auto u = std::make_unique<RecordingUi>();
        ui = u.get();
        env.ui = std::move(u);
        auto p = std::make_unique<FakePlayer>();
        player = p.get();
        env.player = std::move(p);
        if (withAudio) {
            auto a = std::make_unique<TFakeAudioEndpoint>();
            audio = a.get();
            env.audio = std::move(a);
        } else {
            audio = nullptr;
        }
        auto st = std::make_unique<RecordingStarter>();
        starter = st.get();
        env.starter = std::move(st);
        return env;
    }
};

} // namespace halvora::test
