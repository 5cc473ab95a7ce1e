#pragma once
// The station's single configuration object: every setting of halvora.ini as
// a typed field, the encrypted passwords and the bed positions. The sound,
// restart, fatal-error and trace services are built from it
// (SystemServices.h).
//
// Each section is a read-only value (Layout(), Stomp() ...) whose fields are
// named as the settings are known (fMonitor, fTimerClose ...). Only the
// loader, the configuration dialog's save path and the station's own saves
// write them; a saved configuration takes effect through a restart.
#include "config/ConfigFolders.h"
#include "config/ConfigSecrets.h"
#include "config/ConfigServices.h"
#include "config/CorvaneSettings.h"
#include "config/EscalationSettings.h"
#include "config/IniFile.h"
#include "config/LayoutSettings.h"
#include "config/SettingSection.h"
#include "config/StompSettings.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct TDialogValues;

// A settings file that could not be written, and why.
struct TSettingsWriteFailure {
    QString File;
    QString Reason;
};

class TConfiguration {
public:
    static constexpr const char *IniName = "halvora.ini";
    static constexpr const char *ImageName = "halvora.dat";
    static constexpr const char *DefaultImageName = "halvora.def";
    static constexpr const char *SupervisorName =
#ifdef Q_OS_WIN
        "skorvex.exe";
#else
        "skorvex";
#endif

    explicit TConfiguration(TConfigurationEnvironment environment);
    ~TConfiguration();
    TConfiguration(const TConfiguration &) = delete;
    TConfiguration &operator=(const TConfiguration &) = delete;

    // --- store --------------------------------------------------------------
    void LoadFromFile(bool aFromConfiguration);
    // Writes what an earlier write could not, then [CORVANE] aHeader or,
    // without one, every setting; raises EIniWrite when the file refuses.
    void SaveToFile(const QString &aHeader = QString(), const QString &aValue = QString());
    // The station's own saves of [CORVANE] IP, DEPARTMENT or PIN (the
    // address it asked for, the ward and PIN registration gave): in force at
    // once, and written now or, when the file refuses, kept for the next
    // save; the station goes on either way.
    void SaveOrKeep(const QString &aHeader, const QString &aValue);
    void SaveMonitorPosition(int aMonitor);
    // The settings file that refused a write since the last save that went
    // through, if any. aFailed is told it at once and whenever such a spell
    // begins, once per spell; the values it refused wait for the next save.
    const std::optional<TSettingsWriteFailure> &WriteFailure() const
    {
        return fWriteFailure;
    }
    void OnWriteFailed(std::function<void(const TSettingsWriteFailure &)> aFailed);
    void OpenIniFile();
    void CloseIniFile(bool aSave = false);
    void OpenDefault();
    void CloseDefault();
    QString ReadValue(const QString &aSection, const QString &aKey, bool aEncrypted, const QString &aDefault);
    void WriteValue(const QString &aSection, const QString &aKey, bool aEncrypted, const QString &aValue);
    void WriteIntValue(const QString &aSection, const QString &aKey, int aValue);
    // Empty result, after showing the cipher's message, when the text cannot
    // be processed.
    QString CryptText(const QString &aText, bool aEncrypt);
    void PurgeOldLogs();

    // The sound player, audio endpoint, process starter and messages, for
    // the services (SystemServices.h); the configuration keeps its messages.
    TServiceDevices TakeServiceDevices();
    const QString &ExecutableFile() const
    {
        return fEnv.executableFile;
    }
    const QStringList &Arguments() const
    {
        return fEnv.arguments;
    }
    QString LogFolder() const; // "log" below the current folder, with separator

    // Whether the audio endpoint's volume and mute can be set.
    bool SoundSetting() const
    {
        return FSoundSetting;
    }
    bool DefaultsInstalled = false;

    // The settings file while an operation has it open, none between them.
    TIniFile *IniFile() const
    {
        return fIniFile.get();
    }

    // --- values written only by the loader, the dialog's save path and the station's own saves
    const TConfigFolders &Folders() const
    {
        return fFolders;
    }
    // Bed positions as loaded: sorted "row,column=bed".
    const QStringList &BedsPosition() const
    {
        return fBedsPosition;
    }
    const TCorvaneSettings &Corvane() const
    {
        return fCorvane;
    }
    const TSettingSection &Setting() const
    {
        return fSetting;
    }
    const TStompSettings &Stomp() const
    {
        return fStomp;
    }
    const TEscalationSettings &Escalation() const
    {
        return fEscalation;
    }
    const TLayoutSettings &Layout() const
    {
        return fLayout;
    }

    // What the ward's server decides for this run, over the loaded values; as
    // any value in memory, the next full save writes them.
    void HideBedStatus(); // the server lists wards in its SE mode
    void TakeServerPumpSettings(const TServerPumpSettings &aPumps);

    IScreenFacts &Screen() const
    {
        return *fEnv.screen;
    }
    IConfigurationUi &Ui() const
    {
        return *fEnv.ui;
    }
    const TConfigSecrets &Secrets() const
    {
        return fSecrets;
    }
    // False when the stored value of an encrypted key (PSW, PSWNURSE ...)
    // could not be decrypted; the field then holds an empty text.
    bool SecretReadable(const QString &aKey) const
    {
        return !fUnreadableSecrets.contains(aKey);
    }

private:
    // A value a write was refused for, written again at the next save.
    struct TUnsavedValue {
        QString Section;
        QString Key;
        bool Encrypted = false;
        QString Value;
    };

    void ResolveFolders();
    void InstallDefaults();
    void InstallDefaultIni(const QString &source);
    bool CopyDefault(const QString &source, const QString &target);
    void WriteSettings();
    void WriteOrKeep(const QString &aSection, const QString &aKey, bool aEncrypted, const QString &aValue);
    void Keep(const QString &aSection, const QString &aKey, bool aEncrypted, const QString &aValue);
    void NoteWriteFailure(const EIniWrite &aError);
    void ProtectPasswords();
    void ReportUnreadableIni();
    QString SectionName(const QString &aSection) const;
    QString ReadText(const QString &section, const QString &key, const QString &def);
    bool ReadFlag(const QString &section, const QString &key, bool def);
    int ReadInt(const QString &section, const QString &key, int def);
    void WriteFlag(const QString &section, const QString &key, bool value);
    void ReadStationKeys();
    void ReadLayoutKeys();
    void ReadTemplateKeys();
    void ReadColumnKeys();
    void ReadBedPositions();
    void ReadEscalationKeys();
    void WriteEscalationKeys();

    TConfigurationEnvironment fEnv;
    std::unique_ptr<TIniFile> fIniFile;
    TConfigFolders fFolders;
    QStringList fBedsPosition;
    TLayoutSettings fLayout;
    TSettingSection fSetting;
    TCorvaneSettings fCorvane;
    TStompSettings fStomp;
    TEscalationSettings fEscalation;

    // The configuration dialog's save path writes the sections it edits.
    friend void CopyIntoConfiguration(const TDialogValues &values, TConfiguration &conf);
    TConfigSecrets fSecrets;
    QSet<QString> fUnreadableSecrets;
    bool fLastCryptFailed = false;
    bool FSoundSetting = true;
    bool fUnreadableReported = false;
    // The shipped defaults, read in place while halvora.ini cannot be made.
    QByteArray fIniStandIn;
    std::vector<TUnsavedValue> fUnsaved;
    std::optional<TSettingsWriteFailure> fWriteFailure;
    std::function<void(const TSettingsWriteFailure &)> fWriteFailed;
};

// The single configuration of the process, made on the first call. The
// station hands over its environment first; without one the running
// application's facts are used.
void PrepareConfiguration(TConfigurationEnvironment environment);
TConfiguration &GetConfiguration();
bool ConfigurationExists();
void FreeConf();
