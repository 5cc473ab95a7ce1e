#pragma once
// What the configuration store needs from its surroundings, each behind a
// small interface so that the station supplies the real ones and tests
// record what happens.
#include "platform/audio/AudioEndpoint.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Facts about the screens of this computer.
class IScreenFacts {
public:
    virtual ~IScreenFacts() = default;
    virtual QSize Resolution() const = 0; // of the primary screen, in pixels
    virtual int MonitorCount() const = 0;
};

// Messages to the user and the request to end the application; the station
// answers with message boxes and a clean quit.
class IConfigurationUi {
public:
    virtual ~IConfigurationUi() = default;
    virtual void ShowMessage(const QString &text) = 0;
    virtual void RequestTerminate() = 0;
};

// Plays one WAV file in an endless loop until stopped.
class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    virtual bool PlayLooping(const QString &fileName) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    // Told the file that was accepted but then failed to play.
    virtual void OnPlaybackFailed(std::function<void(const QString &fileName)> /*aFailed*/) {}
    // Told the file once it is decoded and playing, once per PlayLooping.
    virtual void OnPlaybackStarted(std::function<void(const QString &fileName)> /*aStarted*/) {}
};

// Starts a program as a separate process that outlives the station; the
// arguments go to it as they are, never through a shell.
class IProcessStarter {
public:
    virtual ~IProcessStarter() = default;
    virtual bool StartDetached(const QString &program, const QStringList &arguments) = 0;
};

struct TConfigurationEnvironment {
    QString executableFile; // full path of the running program
    QStringList arguments;  // command-line arguments after the program name
    QString currentFolder;  // base of the relative "log" and "ini" folders
    QString settingsFolder; // halvora.ini, halvora.key and ini/; empty: the program's folder
    std::unique_ptr<IScreenFacts> screen;
    std::shared_ptr<IConfigurationUi> ui; // shared with the fatal-error service
    std::unique_ptr<ISoundPlayer> player;
    std::unique_ptr<IAudioEndpoint> audio; // none: volume and mute cannot be controlled
    std::unique_ptr<IProcessStarter> starter;

    // The running application's facts with Qt's screens, Qt Multimedia,
    // the default audio device and detached process start. `ui` stays empty
    // and falls back to logging and quitting unless the station sets it.
    // HALVORA_DATA_DIR, when set, names the settings folder of an installed
    // station whose program folder is read-only; the station then starts
    // from it, so its logs and journal are kept there too.
    static TConfigurationEnvironment FromApplication();
};

// What the sound, restart and fatal-error services take over from the
// environment once the settings are loaded.
struct TServiceDevices {
    std::unique_ptr<ISoundPlayer> player;
    std::unique_ptr<IAudioEndpoint> audio;
    std::unique_ptr<IProcessStarter> starter;
    std::shared_ptr<IConfigurationUi> ui;
};
