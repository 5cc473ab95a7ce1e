/*
 * Holds the station's settings in memory and moves them between its fields and the INI file in the
 * settings folder. Construction resolves the folders from the environment and arguments, installs
 * shipped defaults when neither the INI file nor the program image exists, then loads every key.
 * Each ReadValue and WriteValue opens the file through IniScope unless an outer scope already has
 * it open. Writes made on the station's behalf go through WriteOrKeep, which keeps refused values
 * in fUnsaved and notes the first failure; the next SaveToFile replays them before its own writes.
 */
#include "config/uConfiguration.h"

#include "config/AesCipher.h"
#include "config/ConfigDefaults.h"
#include "config/ConfigLog.h"
#include "config/ConfigValues.h"
#include "platform/audio/AudioEndpoint.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <set>

QString StationUniqueId(); // identity binding, ConfigLinks.cpp

namespace {

const QString SETTING = QStringLiteral("SETTING");
const QString CORVANE = QStringLiteral("CORVANE");
const QString STOMP = QStringLiteral("STOMP");
const QString LAYOUT = QStringLiteral("LAYOUT");
// Encrypted in place of an empty password: WriteValue encrypts these spaces instead, and ReadValue
// clears a decrypted value that trims to nothing. An empty password therefore reads back empty
// while its entry still holds cipher text.
const QString BlankPassword = QStringLiteral("       ");

// Empty when the file cannot be opened; the bytes are read as UTF-8.
QString ReadWholeFile(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Raises EIniWrite with the reason when the file cannot be written whole.
void WriteWholeFile(const QString &fileName, const QString &text)
{
    // QSaveFile writes to a temporary file and renames it over the target only at commit.
    QSaveFile file(fileName);
    const QByteArray bytes = text.toUtf8();
    // A failed flush (a full disk) must keep the commit from renaming a cut file.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() && file.commit())
        return;
    // Read before cancelWriting, so that the reason reported is that of the failed step.
    const QString reason = file.errorString();
    file.cancelWriting();
    throw EIniWrite(fileName, reason);
}

// Opens the INI file for one operation unless it is open already.
class IniScope {
public:
    // fOwner is true only when IniFile() yields null here. In nested scopes, only the outermost
    // opens the file and later closes it; the inner ones use it as it is.
    explicit IniScope(TConfiguration &conf) : fConf(conf), fOwner(!conf.IniFile())
    {
        if (fOwner)
            fConf.OpenIniFile();
    }
    ~IniScope()
    {
        if (fOwner)
            fConf.CloseIniFile(false);
    }
    // Not copyable, since a copy would close the file a second time.
    IniScope(const IniScope &) = delete;
    IniScope &operator=(const IniScope &) = delete;

private:
    TConfiguration &fConf;
    bool fOwner;
};

} // namespace

TConfiguration::TConfiguration(TConfigurationEnvironment environment) : fEnv(std::move(environment))
{
    // The log folder is made under the current folder, where LogFolder and PurgeOldLogs look for
    // it.
    QDir(fEnv.currentFolder).mkpath(QStringLiteral("log"));
    // Folders are resolved first, because the key file, the leftover check and the defaults all
    // name paths inside them.
    ResolveFolders();
    // Secrets come from the key file in the settings folder; each problem the load reports is
    // logged, and construction goes on.
    fSecrets = TConfigSecrets::Load(fFolders.fDirSettings + QLatin1String(TConfigSecrets::KeyFileName));
    for (const QString &problem : fSecrets.problems)
        ConfigLogError(problem);

    fSetting.fExternalApplication = 0;
    fLayout.fShowPumpsList = false;
    fLayout.fShowPumpsListRefreshTime = 30;
    // Sound is on only when the environment supplied an audio device.
    FSoundSetting = fEnv.audio != nullptr;

    // Each leftover that RemoveSaveLeftovers reports beside the INI file is logged before the file
    // is first read.
    for (const QString &leftover : TIniFile::RemoveSaveLeftovers(fFolders.fIniFileName))
        ConfigLogError(leftover + QStringLiteral(" left by an interrupted save was removed"));
    // Defaults are installed before the first load, so a fresh installation loads the file just
    // installed.
    InstallDefaults();
    LoadFromFile(false);
}

TConfiguration::~TConfiguration() = default;

// Hands over the player, audio device and starter by move, together with the ui, so the service
// owns them from then on.
TServiceDevices TConfiguration::TakeServiceDevices()
{
    return {std::move(fEnv.player), std::move(fEnv.audio), std::move(fEnv.starter), fEnv.ui};
}

void TConfiguration::ResolveFolders()
{
    // Both folder paths end in a separator, so file names are appended directly, as in
    // fIniFileName.
    fFolders.fDirExe = WithSeparator(QFileInfo(fEnv.executableFile).absolutePath());
    // Without a settings folder from the environment, the settings live beside the executable.
    fFolders.fDirSettings =
        fEnv.settingsFolder.isEmpty() ? fFolders.fDirExe : WithSeparator(QDir(fEnv.settingsFolder).absolutePath());
    // The INI file always sits in the settings folder, whatever data folder the arguments name.
    fFolders.fIniFileName = fFolders.fDirSettings + QLatin1String(IniName);
    fFolders.fMonitorProgram.clear();
    fFolders.fLayoutProgram.clear();
    QString dataFolder;
    // Keys are matched in lower case anywhere in the argument, so Monitor=2 and --monitor=2 both
    // set the monitor program. The value is whatever follows the first equals sign, or the whole
    // argument when there is none.
    for (const QString &argument : fEnv.arguments) {
        const QString lower = argument.toLower();
        // Paths keep their letter case where the file system heeds it.
#ifdef Q_OS_WIN
        const QString value = lower.mid(lower.indexOf(u'=') + 1);
#else
        // For example, Dir=/Data/Ward gives /Data/Ward here, while on Windows the lower-cased text
        // is used.
        const QString value = argument.mid(argument.indexOf(u'=') + 1);
#endif
        if (lower.contains(QLatin1String("dir=")))
            dataFolder = value;
        if (lower.contains(QLatin1String("monitor=")))
            fFolders.fMonitorProgram = value;
        if (lower.contains(QLatin1String("layout=")))
            fFolders.fLayoutProgram = value;
    }
    // When none of the three keys was given, the first argument, whatever it holds, becomes the
    // data folder.
    if (dataFolder.isEmpty() && fFolders.fMonitorProgram.isEmpty() && fFolders.fLayoutProgram.isEmpty() &&
        !fEnv.arguments.isEmpty())
        dataFolder = fEnv.arguments.first();

    if (!dataFolder.isEmpty()) {
        fFolders.fDirProgram = WithSeparator(dataFolder);
    } else {
        // Without a data folder, the program files go to an ini folder inside the settings folder.
        fFolders.fIni = WithSeparator(QStringLiteral("ini"));
        fFolders.fDirProgram = fFolders.fDirSettings + fFolders.fIni;
        // The folder that is used, also when started from another folder.
        QDir().mkpath(fFolders.fDirProgram);
    }
    // The demo folder starts out equal to the program folder.
    fFolders.fDirDemoProgram = fFolders.fDirProgram;
}

void TConfiguration::InstallDefaults()
{
    // Nothing is installed once either the INI file or the program image exists, so existing files
    // are not overwritten at start.
    if (QFileInfo::exists(fFolders.fIniFileName) || QFileInfo::exists(fFolders.fDirProgram + QLatin1String(ImageName)))
        return;
    const QString defFolder = WithSeparator(fFolders.fDirExe + QStringLiteral("def"));
    // fDefFileName is set only on this path, so OpenDefault reports the default as missing when
    // the station started with its files already in place.
    fFolders.fDefFileName = defFolder + QLatin1String(DefaultImageName);
    // A shipped INI file is preferred over the shipped image; with neither, nothing is installed
    // and DefaultsInstalled stays as it was.
    if (QFileInfo::exists(defFolder + QLatin1String(IniName))) {
        DefaultsInstalled = true;
        InstallDefaultIni(defFolder + QLatin1String(IniName));
    } else if (QFileInfo::exists(fFolders.fDefFileName)) {
        DefaultsInstalled = true;
        CopyDefault(fFolders.fDefFileName, fFolders.fDirProgram + QLatin1String(ImageName));
    }
}

// A settings folder this user may not write still starts the station: on
// the shipped defaults, read in place, until a save can make the file.
void TConfiguration::InstallDefaultIni(const QString &source)
{
    // When the shipped INI file cannot be opened, the station is asked to terminate and nothing is
    // written.
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        Ui().ShowMessage(QStringLiteral("Error to create ") + fFolders.fIniFileName);
        Ui().RequestTerminate();
        return;
    }
    const QByteArray text = file.readAll();
    try {
        // When the write is refused, the shipped text is kept in fIniStandIn, which OpenIniFile
        // hands to TIniFile in place of the missing file, and the failure is noted for the next
        // save.
        SettingsFileWrite()(fFolders.fIniFileName, text);
    } catch (const EIniWrite &error) {
        fIniStandIn = text;
        NoteWriteFailure(error);
    }
}

bool TConfiguration::CopyDefault(const QString &source, const QString &target)
{
    // Removed first because QFile::copy does not overwrite an existing file; success is judged by
    // whether the target exists afterwards.
    QFile::remove(target);
    QFile::copy(source, target);
    if (QFileInfo::exists(target)) {
        // A copy of a read-only default must stay writable for the saves.
        QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner | QFile::ReadOwner);
        return true;
    }
    Ui().ShowMessage(QStringLiteral("Error to create ") + target);
    Ui().RequestTerminate();
    return false;
}

void TConfiguration::OpenIniFile()
{
    // Whether the INI file existed is recorded before it may be made from the image, since the
    // password step below depends on it.
    const bool existed = QFileInfo::exists(fFolders.fIniFileName);
    bool made = false;
    // The INI file is made from the program image only when the file is missing, no shipped text
    // stands in and no write failure is noted; the image is decrypted and written whole.
    if (!existed && fIniStandIn.isEmpty() && !fWriteFailure) {
        const QString image = fFolders.fDirProgram + QLatin1String(ImageName);
        if (QFileInfo::exists(image)) {
            try {
                SettingsFileWrite()(fFolders.fIniFileName, CryptText(ReadWholeFile(image), false).toUtf8());
                made = true;
            } catch (const EIniWrite &error) {
                NoteWriteFailure(error);
            }
        } else {
            // Without the image the station is asked to terminate, yet a TIniFile is still opened
            // below on the missing file.
            Ui().ShowMessage(fFolders.fDirProgram + QStringLiteral("halvora.dat not found!"));
            Ui().RequestTerminate();
        }
    }
    // fIniFile is assigned before ProtectPasswords runs, so the reads and writes it makes find the
    // file open and leave the closing to the caller's IniScope.
    fIniFile = std::make_unique<TIniFile>(fFolders.fIniFileName, fIniStandIn);
    if (fIniFile->Unreadable())
        ReportUnreadableIni();
    // The shipped defaults hold their passwords encrypted already.
    if ((!existed && fIniStandIn.isEmpty()) || made)
        ProtectPasswords();
}

// Shown once: every later operation meets the same file.
void TConfiguration::ReportUnreadableIni()
{
    // The flag is set only here and never cleared, so the message appears once per TConfiguration,
    // however often the file is reopened.
    if (fUnreadableReported)
        return;
    fUnreadableReported = true;
    const QString text = fFolders.fIniFileName + QStringLiteral(" cannot be read (") + fIniFile->ReadError() +
                         QStringLiteral("): default settings are used and the file is left unchanged");
    ConfigLogError(text);
    Ui().ShowMessage(text);
}

// Releases the TIniFile; IniScope calls this only for the scope that opened it.
void TConfiguration::CloseIniFile(bool /*aSave: every write has reached the file*/)
{
    fIniFile.reset();
}

void TConfiguration::ProtectPasswords()
{
    // Each password is read as plain text (the default password when absent) and written back
    // encrypted; WriteOrKeep keeps it for the next save when the write is refused.
    for (const QString &key : {QStringLiteral("PSW"), QStringLiteral("PSWNURSE")})
        WriteOrKeep(SETTING, key, true, ReadValue(SETTING, key, false, fSecrets.defaultPassword));
}

QString TConfiguration::SectionName(const QString &aSection) const
{
    // Any section whose upper-cased name contains LAYOUT gets the layout suffix: with
    // FORMAT_LAYOUT set to 1, LAYOUT becomes LAYOUT_1. An empty fFormatLayout leaves every name
    // unchanged.
    if (!fSetting.fFormatLayout.isEmpty() && aSection.toUpper().contains(LAYOUT))
        return aSection + u'_' + fSetting.fFormatLayout;
    return aSection;
}

QString TConfiguration::ReadValue(const QString &aSection, const QString &aKey, bool aEncrypted,
                                  const QString &aDefault)
{
    IniScope scope(*this);
    const QString section = SectionName(aSection);
    // The key is read under the mapped section name; when it is absent, the default is returned as
    // given.
    QString value = fIniFile->ReadString(section, aKey, aDefault);
    // Only what the file holds is cipher text: the default of a missing key,
    // or of a file that could not be read, is plain text.
    if (aEncrypted && !fIniFile->Unreadable() && fIniFile->ValueExists(section, aKey)) {
        // fLastCryptFailed holds the outcome of this decryption, so this read either adds the key
        // to fUnreadableSecrets or removes it.
        value = CryptText(value, false);
        // An undecryptable secret reads as empty; it is marked so that an
        // empty entry cannot pass for it.
        if (fLastCryptFailed)
            fUnreadableSecrets.insert(aKey);
        else
            fUnreadableSecrets.remove(aKey);
        if (value.trimmed().isEmpty())
            value.clear();
    }
    return value;
}

void TConfiguration::WriteValue(const QString &aSection, const QString &aKey, bool aEncrypted, const QString &aValue)
{
    IniScope scope(*this);
    // A file that could not be read is left as it is, and the call returns without an exception;
    // SaveToFile checks this case itself and throws.
    if (fIniFile->Unreadable())
        return; // reported when opened; writing would replace what could not be read
    QString value = aValue;
    // An empty or blank value is encrypted as BlankPassword; only a failed encryption, which
    // yields an empty string, writes an empty entry.
    if (aEncrypted)
        value = CryptText(aValue.trimmed().isEmpty() ? BlankPassword : aValue, true);
    fIniFile->WriteString(SectionName(aSection), aKey, value);
}

// Writes done on the station's behalf (defaults filled in, the monitor it
// moved to): a refusal is noted and the value kept for the next save, as the
// station must run on regardless. While one is noted, none is tried.
void TConfiguration::WriteOrKeep(const QString &aSection, const QString &aKey, bool aEncrypted, const QString &aValue)
{
    // While a failure is noted, the value is only kept, so after one refusal the file is not tried
    // again until a save.
    if (fWriteFailure)
        return Keep(aSection, aKey, aEncrypted, aValue);
    try {
        WriteValue(aSection, aKey, aEncrypted, aValue);
    } catch (const EIniWrite &error) {
        Keep(aSection, aKey, aEncrypted, aValue);
        NoteWriteFailure(error);
    }
}

void TConfiguration::Keep(const QString &aSection, const QString &aKey, bool aEncrypted, const QString &aValue)
{
    // A later value for the same section and key, in any letter case, replaces the earlier one and
    // moves to the end, so each pair is replayed once with its latest value.
    std::erase_if(fUnsaved, [&](const TUnsavedValue &aKept) {
        return aKept.Section.compare(aSection, Qt::CaseInsensitive) == 0 &&
               aKept.Key.compare(aKey, Qt::CaseInsensitive) == 0;
    });
    fUnsaved.push_back({aSection, aKey, aEncrypted, aValue});
}

void TConfiguration::NoteWriteFailure(const EIniWrite &aError)
{
    // Every failure is logged, but only the first is stored and passed to the callback, until
    // SaveToFile clears it.
    ConfigLogError(QString::fromUtf8(aError.what()) + QStringLiteral("; tried again at the next save"));
    if (fWriteFailure)
        return;
    fWriteFailure = TSettingsWriteFailure{aError.FileName(), aError.Reason()};
    if (fWriteFailed)
        fWriteFailed(*fWriteFailure);
}

void TConfiguration::OnWriteFailed(std::function<void(const TSettingsWriteFailure &)> aFailed)
{
    fWriteFailed = std::move(aFailed);
    // A callback registered after a failure is told about it at once, so a failure during
    // construction is not missed.
    if (fWriteFailed && fWriteFailure)
        fWriteFailed(*fWriteFailure);
}

void TConfiguration::WriteIntValue(const QString &aSection, const QString &aKey, int aValue)
{
    WriteValue(aSection, aKey, false, QString::number(aValue));
}

QString TConfiguration::CryptText(const QString &aText, bool aEncrypt)
{
    const TCipherResult result =
        aEncrypt ? AesEncryptHex(fSecrets.cipherKey, aText) : AesDecryptHex(fSecrets.cipherKey, aText);
    // Set on every call, whether encrypting or decrypting; ReadValue reads it right after its own
    // call.
    fLastCryptFailed = !result.ok();
    if (result.ok())
        return result.text;
    ConfigLogError(result.error);
    Ui().ShowMessage(result.error);
    // On failure the error is logged and shown, and an empty string takes the place of the text.
    return QString();
}

QString TConfiguration::ReadText(const QString &section, const QString &key, const QString &def)
{
    return ReadValue(section, key, false, def);
}

bool TConfiguration::ReadFlag(const QString &section, const QString &key, bool def)
{
    // Only the exact text 1 reads as true; any other value, such as yes or true, reads as false.
    return ReadValue(section, key, false, def ? QStringLiteral("1") : QStringLiteral("0")) == u"1";
}

// The default is turned into text, so IniIntValue parses the file's value and the default in the
// same way.
int TConfiguration::ReadInt(const QString &section, const QString &key, int def)
{
    return IniIntValue(ReadValue(section, key, false, QString::number(def)));
}

void TConfiguration::WriteFlag(const QString &section, const QString &key, bool value)
{
    WriteValue(section, key, false, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TConfiguration::LoadFromFile(bool /*aFromConfiguration*/)
{
    // One scope spans the whole load, so the file is opened once, and the reads that use fIniFile
    // directly find it open.
    IniScope scope(*this);

    fSetting.fFormatLayout = ReadText(SETTING, QStringLiteral("FORMAT_LAYOUT"), QStringLiteral("1"));
    // A FORMAT_LAYOUT that IniIntValue reads as 0 is reset to 1 and written back, or kept for the
    // next save when the write is refused.
    if (IniIntValue(fSetting.fFormatLayout) == 0) {
        fSetting.fFormatLayout = QStringLiteral("1");
        WriteOrKeep(SETTING, QStringLiteral("FORMAT_LAYOUT"), false, fSetting.fFormatLayout);
    }
    fSetting.fFormatLayoutTitle = ReadText(SETTING,
                                           QStringLiteral("FORMAT_LAYOUT_TITLE"),
                                           QStringLiteral("1-Large Layout;2-Medium Layout;3-Small Layout"));
    if (!fFolders.fLayoutProgram.isEmpty())
        fSetting.fFormatLayout = fFolders.fLayoutProgram;
    fSetting.fFormatLayout = QStringLiteral("1"); // every layout key lives in [LAYOUT_1]

    // fFormatLayout is settled before these reads because SectionName maps every LAYOUT section
    // through it.
    ReadStationKeys();
    ReadLayoutKeys();
    ReadTemplateKeys();
    ReadColumnKeys();
    ReadEscalationKeys();

    // Border icons are forced on after fresh defaults are installed, or while the server address,
    // department or PIN is missing.
    if (DefaultsInstalled || fCorvane.fIpAddress.isEmpty() || fCorvane.fDepartment.isEmpty() || fCorvane.fPIN.isEmpty())
        fLayout.fBorderIcons = true;
    // Bed positions are read after the column keys, because MAX_ROW and MAX_COL bound them.
    ReadBedPositions();
    // Old logs are purged only when LOGONLINE is above 0; a value of 0 or less keeps every log.
    if (fSetting.fLogOnLine > 0)
        PurgeOldLogs();
}

// Reads the station, server and broker keys; a missing key gives the default written beside it.
void TConfiguration::ReadStationKeys()
{
    fSetting.fIconized = ReadFlag(SETTING, QStringLiteral("ICONIZED"), false);
    fSetting.fExternalApplication = std::uint8_t(ReadInt(SETTING, QStringLiteral("EXTERNAL_APPLICATION"), 0));
    fCorvane.fIpAddress = ReadText(CORVANE, QStringLiteral("IP"), QString());
    fCorvane.fDepartment = ReadText(CORVANE, QStringLiteral("DEPARTMENT"), QString());
    fCorvane.fPIN = ReadText(CORVANE, QStringLiteral("PIN"), QString());
    fCorvane.fGUID = ReadText(CORVANE, QStringLiteral("GUID"), StationUniqueId());
    fStomp.fInstallationQueue = ReadText(STOMP, QStringLiteral("INSTALLATION_QUEUE"), QStringLiteral("/topic/install"));
    fStomp.fEchoQueue = ReadText(STOMP, QStringLiteral("ECHO_QUEUE"), QStringLiteral("/topic/echo"));
    fStomp.fEchoMessage = ReadText(STOMP, QStringLiteral("ECHO_MESSAGE"), QStringLiteral("echo"));
    fStomp.fAlarmQueue = ReadText(STOMP, QStringLiteral("ALARM_QUEUE"), QStringLiteral("/topic/alarm"));
    fStomp.fBedQueue = ReadText(STOMP, QStringLiteral("BED_QUEUE"), QStringLiteral("/topic/bed"));
    fStomp.fDeviceQueue = ReadText(STOMP, QStringLiteral("DEVICE_QUEUE"), QStringLiteral("/topic/dev"));
    fStomp.fDeviceDetailQueue = ReadText(STOMP, QStringLiteral("DEVICEDETAIL_QUEUE"), QStringLiteral("/topic/devDet"));
    fStomp.fAlarmListQueue = ReadText(STOMP, QStringLiteral("ECHO_ALARMLIST"), QStringLiteral("/topic/al"));
    fStomp.fPumpsListQueue = ReadText(STOMP, QStringLiteral("PUMPSLIST_QUEUE"), QStringLiteral("/topic/pumpslist"));
    fStomp.fBrokerLogin = ReadText(STOMP, QStringLiteral("LOGIN"), fSecrets.defaultBrokerLogin);
    // The passcode is kept encrypted; until one is set the built-in one serves.
    fStomp.fBrokerPasscode = fIniFile->ValueExists(STOMP, QStringLiteral("PASSCODE"))
                                 ? ReadValue(STOMP, QStringLiteral("PASSCODE"), true, QString())
                                 : fSecrets.defaultBrokerPasscode;
    // Read as encrypted: a stored value is decrypted, while the default password, used when the
    // key is absent, is returned as plain text.
    fSetting.fPsw = ReadValue(SETTING, QStringLiteral("PSW"), true, fSecrets.defaultPassword);
    fSetting.fPswNurse = ReadValue(SETTING, QStringLiteral("PSWNURSE"), true, fSecrets.defaultPassword);
    fSetting.fLogOnLine = ReadInt(SETTING, QStringLiteral("LOGONLINE"), 2);
    fSetting.fJournalDays = ReadInt(SETTING, QStringLiteral("JOURNAL_DAYS"), 400);
    fSetting.fJournalExportDir = ReadText(SETTING, QStringLiteral("JOURNAL_EXPORT_DIR"), QString());
    fSetting.fShiftStarts = ReadText(SETTING, QStringLiteral("SHIFT_STARTS"), QStringLiteral("07:00,15:00,23:00"));
    fSetting.fDebug = std::uint8_t(ReadInt(SETTING, QStringLiteral("DEBUG"), 0));
    fSetting.fCVMobileActive = ReadFlag(SETTING, QStringLiteral("CVMOBILE_ACTIVE"), false);
    fSetting.fFilterDepartment = ReadText(SETTING, QStringLiteral("FILTER_DEPARTMENT"), QString());
    fSetting.fLanguage = ReadText(SETTING, QStringLiteral("LANGUAGE"), QString());
    fSetting.fRetrieveAlarmList = ReadFlag(SETTING, QStringLiteral("RETRIEVEALARMLIST"), false);

    const QSize resolution = Screen().Resolution();
    // A 1920 by 1080 screen gives the section 1920X1080; a non-empty FORMAT_LAYOUT_AUTO there
    // takes precedence over the one in SETTING.
    const QString resolutionSection = QStringLiteral("%1X%2").arg(resolution.width()).arg(resolution.height());
    fSetting.fFormatLayoutAuto = ReadText(resolutionSection, QStringLiteral("FORMAT_LAYOUT_AUTO"), QString());
    if (fSetting.fFormatLayoutAuto.isEmpty())
        fSetting.fFormatLayoutAuto = ReadText(SETTING, QStringLiteral("FORMAT_LAYOUT_AUTO"), QString());
}

// Reads the layout keys, each mapped by SectionName, so LAYOUT means LAYOUT_1.
void TConfiguration::ReadLayoutKeys()
{
    // At least one monitor is assumed, so a count of 0 still allows monitor 1.
    const int monitors = std::max(1, Screen().MonitorCount());
    fLayout.fMonitor = ReadInt(LAYOUT, QStringLiteral("MONITOR"), 1);
    // For example, MONITOR=3 with two monitors falls back to 1.
    if (fLayout.fMonitor > monitors)
        fLayout.fMonitor = 1;
    // A monitor given on the command line replaces the file's value; one that IniWholeInt cannot
    // read becomes 0, and then 1 below.
    if (!fFolders.fMonitorProgram.isEmpty())
        fLayout.fMonitor = IniWholeInt(fFolders.fMonitorProgram).value_or(0);
    // The bed grid needs an existing monitor; anything else shows on the first.
    if (fLayout.fMonitor < 1 || fLayout.fMonitor > monitors)
        fLayout.fMonitor = 1;
    fLayout.fShowMultipleMonitor = ReadFlag(LAYOUT, QStringLiteral("SHOW_MULTIPLE_MONITOR"), false);
    fLayout.fShowScroolBox = ReadFlag(LAYOUT, QStringLiteral("SHOW_SCROOLBOX"), false);
    // A BED_PADDING that IniWholeInt cannot read falls back to 5.
    fLayout.fBedPadding = IniWholeInt(ReadText(LAYOUT, QStringLiteral("BED_PADDING"), QStringLiteral("5"))).value_or(5);
    fLayout.fStyleHLV = QStringLiteral("Aqua Graphite");
    fLayout.fColorNurseOK = ReadText(LAYOUT, QStringLiteral("COLOR_NURSE_OK"), QStringLiteral("clGreen"));
    fLayout.fColorNurseKO = ReadText(LAYOUT, QStringLiteral("COLOR_NURSE_KO"), QStringLiteral("clYellow"));
    fLayout.fDeviceAlarmHeight = ReadInt(LAYOUT, QStringLiteral("DEVICE_ALARM_HEIGHT"), 180);
    fLayout.fDeviceAlarmListWidth = ReadInt(LAYOUT, QStringLiteral("DEVICE_ALARMLIST_WIDTH"), 450);
    fLayout.fTimerClose = ReadInt(LAYOUT, QStringLiteral("TIMER_CLOSE_ALARM"), 60);
    fLayout.fTimerDisconnection = ReadInt(LAYOUT, QStringLiteral("TIMER_DISCONNECTION"), 5);
    fLayout.fTimerDisconnectionDefault = fLayout.fTimerDisconnection;
    fLayout.fTimerSoundOff = ReadInt(LAYOUT, QStringLiteral("TIMER_SOUND_OFF"), 1);
    fLayout.fTimerBedList = ReadInt(LAYOUT, QStringLiteral("TIMER_BEDLIST"), 300);
    // SOUND_PERIODOFF is normalised by NormaliseHourList as it is read, and WriteSettings writes
    // the normalised text back.
    fLayout.fSoundPeriodOff = NormaliseHourList(ReadText(LAYOUT, QStringLiteral("SOUND_PERIODOFF"), QString()));
    fLayout.fSoundActive = ReadFlag(LAYOUT, QStringLiteral("SOUND_ACTIVE"), false);
    fLayout.fRemoveMute = ReadFlag(LAYOUT, QStringLiteral("REMOVE_MUTE"), false);
    fLayout.fVolumeSound = ReadInt(LAYOUT, QStringLiteral("VOLUME_SOUND"), 0);
    fLayout.fSoundAlarm = ReadText(LAYOUT, QStringLiteral("SOUND_ALARM"), QString());
    fLayout.fSoundHelp = ReadText(LAYOUT, QStringLiteral("SOUND_HELP"), QString());
    fLayout.fSoundBlueCode = ReadText(LAYOUT, QStringLiteral("SOUND_BLUE_CODE"), QString());
    fLayout.fSoundDisconnection = ReadText(LAYOUT, QStringLiteral("SOUND_DISCONNECTION"), QString());
    fLayout.fShowBrowser = ReadFlag(LAYOUT, QStringLiteral("SHOW_BROWSER"), false);
    fLayout.fExternalApplicationUrl =
        ReadText(LAYOUT, QStringLiteral("EXTERNAL_APPLICATION_URL"), QStringLiteral("http://localhost/vitrac/"));
    fLayout.fShowNurse = ReadFlag(LAYOUT, QStringLiteral("SHOW_NURSE"), true);
    fLayout.fShowBedStatus = ReadFlag(LAYOUT, QStringLiteral("SHOW_BEDSTATUS"), true);
    // Off unless the ward asks: the header is read for alarms, and a count
    // beside them is for the ward's review of its alarm settings.
    fLayout.fShowAlarmLoad = ReadFlag(LAYOUT, QStringLiteral("SHOW_ALARM_LOAD"), false);
    fLayout.fShowPatient = std::uint8_t(ReadInt(LAYOUT, QStringLiteral("SHOW_PATIENT"), 0));
    fLayout.fFillPatient = std::uint8_t(ReadInt(LAYOUT, QStringLiteral("FILL_PATIENT"), 2));
    fLayout.fPanelActive = ReadFlag(LAYOUT, QStringLiteral("SHOW_PANEL"), false);
    fLayout.fSeeAllBeds = false;
    fLayout.fBorderIcons = ReadFlag(LAYOUT, QStringLiteral("BORDER_ICONS"), false);
}

// Reads the HTML templates and the pump and bed-list column positions; a missing key gives the
// built-in template or value.
void TConfiguration::ReadTemplateKeys()
{
    fLayout.fMessageErrorHTML = ReadText(LAYOUT, QStringLiteral("MESSAGE_ERROR_TEXT"), DefaultMessageErrorHtml());
    fLayout.fAlarmHtml = ReadText(LAYOUT, QStringLiteral("ALARM_TEXT"), DefaultAlarmHtml());
    fLayout.fAlarmHtmlPumps = ReadText(LAYOUT, QStringLiteral("ALARM_TEXT_PUMPS"), QString());
    fLayout.fAlarmHtmlPumpsMonitor = ReadText(LAYOUT, QStringLiteral("ALARM_TEXT_PUMPS_MONITOR"), QString());
    fLayout.fAlarmHtmlPumpStandard = ReadText(LAYOUT, QStringLiteral("ALARM_TEXT_PUMP_STANDARD"), QString());
    fLayout.fColPumpParam = ReadInt(LAYOUT, QStringLiteral("COLPUMP_PARAM"), 240);
    fLayout.fColPumpDate = ReadInt(LAYOUT, QStringLiteral("COLPUMP_DATE"), 330);
    fLayout.fColPumpButtonTic = ReadInt(LAYOUT, QStringLiteral("COLPUMP_BUTTON_TIC"), 410);
    fLayout.fColPumpButtonHelp = ReadInt(LAYOUT, QStringLiteral("COLPUMP_BUTTON_HELP"), 450);
    fLayout.fColBedListAlarmParam = ReadInt(LAYOUT, QStringLiteral("COLBEDLIST_ALARM_PARAM"), 180);
    fLayout.fColBedListAlarmDate = ReadInt(LAYOUT, QStringLiteral("COLBEDLIST_ALARM_DATE"), 280);
    fLayout.fColBedListAlarmButtonTic = ReadInt(LAYOUT, QStringLiteral("COLBEDLIST_ALARM_BUTTON_TIC"), 340);
    fLayout.fColBedListAlarmButtonHelp = ReadInt(LAYOUT, QStringLiteral("COLBEDLIST_ALARM_BUTTON_HELP"), 380);
    fLayout.fBedHtml = ReadText(LAYOUT, QStringLiteral("BED_TEXT"), QStringLiteral("%BEDNAME%"));
    fLayout.fBedAlarmHtml = ReadText(LAYOUT, QStringLiteral("BED_TEXT_ALARM"), QStringLiteral("%BEDNAME%"));
    fLayout.fDeviceHtml = ReadText(LAYOUT, QStringLiteral("DEVICE_TEXT"), QStringLiteral("%DEVICENAME%"));
    fLayout.fDeviceHeaderHtml =
        ReadText(LAYOUT, QStringLiteral("DEVICE_HEADER_TEXT"), QStringLiteral("<b>List parameters</b>"));
    fLayout.fParameterHtml =
        ReadText(LAYOUT, QStringLiteral("PARAMETER_TEXT"), QStringLiteral("%PARAMETERNAME% %PARAMETERVALUE%"));
    fLayout.fParameterHeaderHtml =
        ReadText(LAYOUT, QStringLiteral("PARAMETER_HEADER_TEXT"), QStringLiteral("%DEVICENAME%"));
    fLayout.fBedListHtml = ReadText(LAYOUT, QStringLiteral("BEDLIST_TEXT"), QStringLiteral("%BEDNAME%"));
    fLayout.fBedAlarmHtmlImage = ReadText(LAYOUT, QStringLiteral("BED_TEXT_ALARM_IMAGE"), QStringLiteral("%BEDNAME%"));
    fLayout.fBedRefreshHtml = ReadText(LAYOUT, QStringLiteral("BED_REFRESH_TEXT"), DefaultBedRefreshHtml());
    fLayout.fAutoBedList = false;
}

void TConfiguration::ReadColumnKeys()
{
    fLayout.fColumnForBed = ReadInt(LAYOUT, QStringLiteral("COLUMN_FORBED"), 3);
    fLayout.fShowPumpsList = ReadFlag(LAYOUT, QStringLiteral("SHOW_PUMPS_LIST"), false);
    fLayout.fShowPumpsListRefreshTime = ReadInt(LAYOUT, QStringLiteral("SHOW_PUMPS_LIST_REFRESH_TIME"), 30);
    fLayout.fMAXROW = ReadInt(LAYOUT, QStringLiteral("MAX_ROW"), 4);
    fLayout.fMAXCOL = ReadInt(LAYOUT, QStringLiteral("MAX_COL"), 8);
    fLayout.fBottomOffset = ReadInt(LAYOUT, QStringLiteral("BOTTOM_OFFSET"), 20);
    fLayout.fDeviceHeight = ReadInt(LAYOUT, QStringLiteral("DEVICE_HEIGHT"), 200);
    fLayout.fBedHeight = ReadInt(LAYOUT, QStringLiteral("BED_HEIGHT"), 58);
    fLayout.fFrameWidth = ReadInt(LAYOUT, QStringLiteral("BED_WIDTH"), 200);
    fLayout.fAlarmsHeight = ReadInt(LAYOUT, QStringLiteral("ALARM_HEIGHT"), 250);
    fLayout.fColAlarm = ReadInt(LAYOUT, QStringLiteral("COLALARM"), 100);
    fLayout.fColParam = ReadInt(LAYOUT, QStringLiteral("COLPARAM"), 200);
    fLayout.fColTime = ReadInt(LAYOUT, QStringLiteral("COLTIME"), 300);
    fLayout.fColDate = ReadInt(LAYOUT, QStringLiteral("COLDATE"), 0);
    fLayout.fColButtonTic = ReadInt(LAYOUT, QStringLiteral("COLBUTTON_TIC"), 300);
    fLayout.fColButtonHelp = ReadInt(LAYOUT, QStringLiteral("COLBUTTON_HELP"), 350);
    fLayout.fColSeverityImg = ReadInt(LAYOUT, QStringLiteral("COLSEVERITYIMG"), 0);
    fLayout.fColChargeImg = ReadInt(LAYOUT, QStringLiteral("COLCHARGEIMG"), 40);
    fLayout.fAlarmRowBgColor = ReadText(LAYOUT, QStringLiteral("ALARM_ROW_BGCOLOR"), QStringLiteral("#151515"));
    fLayout.fAlarmRowBgColorAlt = ReadText(LAYOUT, QStringLiteral("ALARM_ROW_BGCOLOR_ALT"), QStringLiteral("#252525"));
    fLayout.fAlarmRowButtonTic = ReadText(LAYOUT, QStringLiteral("ALARM_ROW_BUTTON_TIC"), QString());
    fLayout.fAlarmRowButtonHelp = ReadText(LAYOUT, QStringLiteral("ALARM_ROW_BUTTON_HELP"), QString());
    fLayout.fColImg = ReadInt(LAYOUT, QStringLiteral("COLIMG"), 400);
    fLayout.fColDevice = ReadInt(LAYOUT, QStringLiteral("COLDEVICE"), 150);
    fLayout.fColHelp = ReadInt(LAYOUT, QStringLiteral("COLHELP"), 450);
    fLayout.fColDeviceParameter = ReadInt(LAYOUT, QStringLiteral("COLDEVICE_PARAMETER"), 150);
    fLayout.fColPatient = ReadInt(LAYOUT, QStringLiteral("COLPATIENT"), 150);
    fLayout.fColBedList = ReadInt(LAYOUT, QStringLiteral("COLBEDLIST"), 40);
    fLayout.fBedListWidth = ReadInt(LAYOUT, QStringLiteral("BEDLIST_WIDTH"), 450);
    fLayout.fMaxAlarmsPerBed = ReadInt(LAYOUT, QStringLiteral("ALARMS_FOR_BED"), 10);
    fLayout.fItemAlarmHeight = ReadInt(LAYOUT, QStringLiteral("ITEM_ALARM_HEIGHT"), 0);
    fLayout.fItemDeviceHeight = ReadInt(LAYOUT, QStringLiteral("ITEM_DEVICE_HEIGHT"), 0);
    fLayout.fItemParameterHeight = ReadInt(LAYOUT, QStringLiteral("ITEM_PARAMETER_HEIGHT"), 0);
    fLayout.fInfusionDrugName = ReadText(LAYOUT, QStringLiteral("DRUGNAME"), QStringLiteral("Drug Name"));
    fLayout.FPumpPerPageNumber = ReadInt(LAYOUT, QStringLiteral("PUMP_PER_PAGE_NUMBER"), 5);
    fLayout.FPumpPageFreezedSec = ReadInt(LAYOUT, QStringLiteral("PUMP_PAGE_FREEZED_SEC"), 10);
    fLayout.FPumpLayout = ReadText(LAYOUT, QStringLiteral("HTML_PUMP_TILE"), QStringLiteral("***"));
    // The *** default marks a missing HTML_PUMP_TILE: it is replaced by the built-in tile, which
    // is then written to the file, or kept for the next save if the write is refused.
    if (fLayout.FPumpLayout == u"***") {
        fLayout.FPumpLayout = DefaultPumpTileHtml();
        WriteOrKeep(LAYOUT, QStringLiteral("HTML_PUMP_TILE"), false, fLayout.FPumpLayout);
    }
}

// Walks the position sections present rather than every cell of the grid,
// so that a mistyped MAX_ROW or MAX_COL cannot stall the start.
void TConfiguration::ReadBedPositions()
{
    // Both numbers start with a digit from 1 to 9 and have at most nine digits, so 0,3 or 02,3 is
    // skipped, and each number fits in a long long.
    static const QRegularExpression cell(QStringLiteral("^([1-9][0-9]{0,8}),([1-9][0-9]{0,8})$"));
    QStringList positions;
    std::set<QString> seen;
    // fIniFile is used directly, so this must run inside an open scope, as LoadFromFile provides.
    for (const QString &section : fIniFile->ReadSections()) {
        const QRegularExpressionMatch m = cell.match(section);
        // A section name seen before is skipped, so each position counts once.
        if (!m.hasMatch() || !seen.insert(section).second)
            continue;
        const long long row = m.captured(1).toLongLong();
        const long long col = m.captured(2).toLongLong();
        // Cells beyond MAX_ROW or MAX_COL are left out, as are cells without a BED value.
        if (row > fLayout.fMAXROW || col > fLayout.fMAXCOL)
            continue;
        const QString bed = fIniFile->ReadString(section, QStringLiteral("BED"), QString());
        if (!bed.isEmpty())
            positions << section + u'=' + bed;
    }
    // Entries have the form row,col=bed and sort as text, not as numbers: an entry for 10,1 comes
    // before one for 2,1.
    positions.sort(Qt::CaseInsensitive);
    fBedsPosition = positions;
}

void TConfiguration::SaveToFile(const QString &aHeader, const QString &aValue)
{
    // One scope keeps the file open for the replay and for every write that follows.
    IniScope scope(*this);
    // A save asked for by someone must not look done when nothing was written.
    if (fIniFile->Unreadable())
        throw EIniWrite(fFolders.fIniFileName, QStringLiteral("it could not be read (%1)").arg(fIniFile->ReadError()));
    // Values kept after refused writes are written first, so the settings written next take
    // precedence wherever both name the same key.
    for (const TUnsavedValue &kept : fUnsaved)
        WriteValue(kept.Section, kept.Key, kept.Encrypted, kept.Value);
    // An empty header saves all settings through WriteSettings; otherwise only that CORVANE key is
    // written, with the given value.
    if (aHeader.isEmpty())
        WriteSettings();
    else
        WriteValue(CORVANE, aHeader, false, aValue);
    // Cleared only after every write has returned; an EIniWrite from any of them leaves the kept
    // values and the noted failure in place for the next save.
    fUnsaved.clear();
    fWriteFailure.reset();
}

void TConfiguration::SaveOrKeep(const QString &aHeader, const QString &aValue)
{
    // IP, DEPARTMENT and PIN also update the fields in memory before the write, so the station
    // uses the new value even when the file refuses it.
    if (aHeader == u"IP")
        fCorvane.fIpAddress = aValue;
    else if (aHeader == u"DEPARTMENT")
        fCorvane.fDepartment = aValue;
    else if (aHeader == u"PIN")
        fCorvane.fPIN = aValue;
    // This scope keeps the file open, so the scope nested in SaveToFile neither reopens nor closes
    // it.
    IniScope scope(*this);
    if (fIniFile->Unreadable())
        return; // reported when opened; writing would replace what could not be read
    try {
        SaveToFile(aHeader, aValue);
    } catch (const EIniWrite &error) {
        // On a refusal, the single key is kept for the next save and the failure is noted instead
        // of thrown.
        Keep(CORVANE, aHeader, false, aValue);
        NoteWriteFailure(error);
    }
}

void TConfiguration::WriteSettings()
{
    WriteValue(CORVANE, QStringLiteral("PIN"), false, fCorvane.fPIN);
    WriteValue(CORVANE, QStringLiteral("IP"), false, fCorvane.fIpAddress);
    WriteValue(CORVANE, QStringLiteral("DEPARTMENT"), false, fCorvane.fDepartment);
    WriteValue(SETTING, QStringLiteral("PSW"), true, fSetting.fPsw);
    WriteValue(SETTING, QStringLiteral("PSWNURSE"), true, fSetting.fPswNurse);
    // fFormatLayout is 1 after loading, so 1 is what is written here.
    WriteValue(SETTING, QStringLiteral("FORMAT_LAYOUT"), false, fSetting.fFormatLayout);
    WriteIntValue(SETTING, QStringLiteral("DEBUG"), fSetting.fDebug);
    WriteIntValue(SETTING, QStringLiteral("EXTERNAL_APPLICATION"), fSetting.fExternalApplication);
    WriteValue(SETTING, QStringLiteral("FILTER_DEPARTMENT"), false, fSetting.fFilterDepartment);
    WriteValue(SETTING, QStringLiteral("LANGUAGE"), false, fSetting.fLanguage);
    WriteEscalationKeys();
    WriteFlag(LAYOUT, QStringLiteral("SHOW_BEDSTATUS"), fLayout.fShowBedStatus);
    WriteFlag(LAYOUT, QStringLiteral("SHOW_ALARM_LOAD"), fLayout.fShowAlarmLoad);
    WriteIntValue(LAYOUT, QStringLiteral("SHOW_PATIENT"), fLayout.fShowPatient);
    WriteFlag(LAYOUT, QStringLiteral("SEE_ALL_BEDS"), fLayout.fSeeAllBeds);
    WriteIntValue(LAYOUT, QStringLiteral("MONITOR"), fLayout.fMonitor);
    WriteFlag(LAYOUT, QStringLiteral("SHOW_MULTIPLE_MONITOR"), fLayout.fShowMultipleMonitor);
    WriteFlag(LAYOUT, QStringLiteral("SHOW_SCROOLBOX"), fLayout.fShowScroolBox);
    WriteValue(LAYOUT, QStringLiteral("STYLE"), false, fLayout.fStyleHLV);
    WriteFlag(LAYOUT, QStringLiteral("BORDER_ICONS"), fLayout.fBorderIcons);
    WriteFlag(LAYOUT, QStringLiteral("SOUND_ACTIVE"), fLayout.fSoundActive);
    WriteFlag(LAYOUT, QStringLiteral("REMOVE_MUTE"), fLayout.fRemoveMute);
    WriteIntValue(LAYOUT, QStringLiteral("VOLUME_SOUND"), fLayout.fVolumeSound);
    WriteValue(LAYOUT, QStringLiteral("SOUND_PERIODOFF"), false, fLayout.fSoundPeriodOff);
    WriteIntValue(LAYOUT, QStringLiteral("ALARMS_FOR_BED"), fLayout.fMaxAlarmsPerBed);
    WriteIntValue(LAYOUT, QStringLiteral("TIMER_SOUND_OFF"), fLayout.fTimerSoundOff);
    WriteFlag(LAYOUT, QStringLiteral("AUTO_BEDLIST"), fLayout.fAutoBedList);
    WriteIntValue(LAYOUT, QStringLiteral("COLUMN_FORBED"), fLayout.fColumnForBed);
    WriteFlag(LAYOUT, QStringLiteral("SHOW_PUMPS_LIST"), fLayout.fShowPumpsList);
    WriteIntValue(LAYOUT, QStringLiteral("SHOW_PUMPS_LIST_REFRESH_TIME"), fLayout.fShowPumpsListRefreshTime);
    WriteIntValue(LAYOUT, QStringLiteral("MAX_ROW"), fLayout.fMAXROW);
    WriteIntValue(LAYOUT, QStringLiteral("MAX_COL"), fLayout.fMAXCOL);
    // WEB_ACTIVE and PANELWEB_ACTIVE are written as 0 on every save, whatever the file held.
    WriteValue(QStringLiteral("WEB"), QStringLiteral("WEB_ACTIVE"), false, QStringLiteral("0"));
    WriteValue(QStringLiteral("PANEL"), QStringLiteral("PANELWEB_ACTIVE"), false, QStringLiteral("0"));
    WriteValue(LAYOUT, QStringLiteral("DRUGNAME"), false, fLayout.fInfusionDrugName);
    WriteIntValue(LAYOUT, QStringLiteral("PUMP_PER_PAGE_NUMBER"), fLayout.FPumpPerPageNumber);
    WriteIntValue(LAYOUT, QStringLiteral("PUMP_PAGE_FREEZED_SEC"), fLayout.FPumpPageFreezedSec);
}

void TConfiguration::SaveMonitorPosition(int aMonitor)
{
    IniScope scope(*this);
    const int monitors = Screen().MonitorCount();
    // A monitor beyond the count is stored as the last monitor: choosing 4 with three monitors
    // stores 3.
    fLayout.fMonitor = aMonitor > monitors ? monitors : aMonitor;
    WriteOrKeep(LAYOUT, QStringLiteral("MONITOR"), false, QString::number(fLayout.fMonitor));
}

// Only the field changes; the file keeps the old value until the next WriteSettings.
void TConfiguration::HideBedStatus()
{
    fLayout.fShowBedStatus = false;
}

// Only the fields change; the next WriteSettings writes all four to the file.
void TConfiguration::TakeServerPumpSettings(const TServerPumpSettings &aPumps)
{
    fLayout.fShowPumpsList = aPumps.ShowPumpsList;
    fLayout.fShowPumpsListRefreshTime = aPumps.RefreshSeconds;
    fLayout.FPumpPerPageNumber = aPumps.PumpsPerPage;
    fLayout.FPumpPageFreezedSec = aPumps.PageFreezeSeconds;
}

void TConfiguration::OpenDefault()
{
    // fDefFileName is empty unless InstallDefaults took its install path, so on any other start
    // this reports and asks for termination.
    if (fFolders.fDefFileName.isEmpty() || !QFileInfo::exists(fFolders.fDefFileName)) {
        Ui().ShowMessage(fFolders.fDefFileName + QStringLiteral(" not found!"));
        Ui().RequestTerminate();
        return;
    }
    // The image is decrypted into a plain working copy beside it, named after the image with .ini
    // added, which CloseDefault reads back.
    const QString plain = CryptText(ReadWholeFile(fFolders.fDefFileName), false);
    // WriteWholeFile throws EIniWrite on failure, and this method leaves that exception to its
    // caller.
    WriteWholeFile(fFolders.fDefFileName + QStringLiteral(".ini"), plain);
}

// The image is replaced only by a working copy that exists and encrypts, so
// that a lost copy cannot wipe the default configuration.
void TConfiguration::CloseDefault()
{
    const QString copy = fFolders.fDefFileName + QStringLiteral(".ini");
    if (fFolders.fDefFileName.isEmpty() || !QFileInfo::exists(copy)) {
        ConfigLogError(copy + QStringLiteral(" not found; the default image is left unchanged"));
        return;
    }
    const QString image = CryptText(ReadWholeFile(copy), true);
    // An empty result, as from a failed encryption, leaves both the image and the copy in place.
    if (image.isEmpty())
        return;
    WriteWholeFile(fFolders.fDefFileName, image);
    // The copy is removed only after the image has been written; a throw from WriteWholeFile skips
    // this step.
    QFile::remove(copy);
}

QString TConfiguration::LogFolder() const
{
    return WithSeparator(QDir(fEnv.currentFolder).filePath(QStringLiteral("log")));
}

void TConfiguration::PurgeOldLogs()
{
    QDir folder(LogFolder());
    const QDateTime now = QDateTime::currentDateTime();
    // Hidden and system entries are listed too; folders are skipped below, so only files are
    // purged.
    const auto entries = folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (!entry.isFile())
            continue;
        // Whole days come from integer division: with LOGONLINE set to 2, a file 2.9 days old
        // counts as 2 and stays, while one 3 days old is removed.
        const qint64 wholeDays = entry.lastModified().secsTo(now) / 86400;
        // The purge stops at the first file that cannot be removed, leaving the later ones for a
        // later purge.
        if (wholeDays > fSetting.fLogOnLine && !QFile::remove(entry.absoluteFilePath()))
            return;
    }
}
