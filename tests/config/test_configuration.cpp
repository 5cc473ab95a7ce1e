// The configuration store on temporary folders.
#include "ConfigTestSupport.h"
#include "config/AesCipher.h"
#include "config/SupervisorCommand.h"
#include "config/dialogs/DialogValues.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace halvora::test;

namespace {

// The stored, upper-case hex form of the password 403172, which the configuration reads back as
// that password.
const QByteArray Psw403172 = "F56408C6D0E2EBB7ED0DEF66AA2DD6CB";
const QByteArray Corvane = "[CORVANE]\nIP=127.0.0.1\nDEPARTMENT=ICU\nPIN=77\n";
// The smallest file the tests treat as a configured station: both passwords plus an address,
// department and PIN.
const QByteArray Complete = "[SETTING]\nPSW=" + Psw403172 + "\nPSWNURSE=" + Psw403172 + "\n" + Corvane;

// A configured station with more keys in [SETTING].
QByteArray CompleteWith(const QByteArray &setting)
{
    // The extra keys go after the passwords and before [CORVANE], so they stay inside [SETTING].
    return "[SETTING]\nPSW=" + Psw403172 + "\nPSWNURSE=" + Psw403172 + "\n" + setting + Corvane;
}

QString Sep()
{
    // Folder paths are compared with the platform's native separator.
    return QDir::separator();
}

} // namespace

class ConfigurationTest : public ConfigFixture {};

TEST_F(ConfigurationTest, FreshInstallFromTheShippedDefaultIni)
{
    // An empty settings place with the packaged ini in def/ makes the load install it as the live
    // file.
    WriteText(exeDir + "def/halvora.ini", ReadText(HALVORA_RESOURCES "/default/halvora.ini"));
    auto conf = Make();
    EXPECT_TRUE(conf->DefaultsInstalled);
    EXPECT_TRUE(QFileInfo::exists(iniFile));
    EXPECT_TRUE(conf->Layout().fBorderIcons);
    EXPECT_EQ(conf->Setting().fPsw, "403172");
    EXPECT_EQ(conf->Setting().fPswNurse, "403172");
    EXPECT_TRUE(conf->Layout().fSoundActive);
    for (const QString &sound : {conf->Layout().fSoundAlarm,
                                 conf->Layout().fSoundHelp,
                                 conf->Layout().fSoundBlueCode,
                                 conf->Layout().fSoundDisconnection})
        EXPECT_TRUE(QFileInfo::exists(QStringLiteral(HALVORA_RESOURCES "/") + sound)) << sound.toStdString();
    // A clean install shows no message and never asks to terminate.
    EXPECT_EQ(ui->messages, QStringList());
    EXPECT_EQ(ui->terminations, 0);
}

// An installed station: the program's folder holds only what the package
// ships; settings, key and ini/ are in the settings folder.
TEST_F(ConfigurationTest, SettingsFolderHoldsTheSettingsAndTheProgramFolderTheShippedFiles)
{
    WriteText(exeDir + "def/halvora.ini", "[CORVANE]\nIP=10.0.0.1\n");
    const QString settings = tmp.path() + "/settings/";
    const QByteArray key = "0123456789abcdef0123456789ABCDEF";
    WriteText(settings + "halvora.key", "[SECRETS]\nCIPHER_KEY=" + key + "\nDEFAULT_PASSWORD=778899\n");
    // A key file readable only by its owner raises no permission problem.
    QFile::setPermissions(settings + "halvora.key", QFile::ReadOwner | QFile::WriteOwner);
    TConfigurationEnvironment env = Environment();
    env.settingsFolder = settings;
    auto conf = std::make_unique<TConfiguration>(std::move(env));

    EXPECT_TRUE(conf->DefaultsInstalled);
    EXPECT_EQ(conf->Corvane().fIpAddress, "10.0.0.1");
    // With a separate settings folder, the live ini goes under settings/ini/, so nothing is
    // written beside the program.
    EXPECT_FALSE(QFileInfo::exists(iniFile));
    EXPECT_EQ(conf->Folders().fDirProgram, settings + "ini" + Sep());
    EXPECT_EQ(conf->Secrets().cipherKey, key);
    EXPECT_EQ(conf->Setting().fPsw, "778899");
    // The supervisor program is still looked for in the program's own folder.
    EXPECT_EQ(TSupervisorCommand::Of(*conf).Program(), exeDir + "skorvex");
    EXPECT_EQ(ui->messages, QStringList());
}

// The image in def/halvora.def is a whole ini encrypted as one hex text with the built-in key. The
// load decrypts it, installs it, and stores the passwords encrypted in the live file.
TEST_F(ConfigurationTest, FreshInstallFromTheDefaultImage)
{
    const QString plain = "[SETTING]\nPSW=secret1\nPSWNURSE=nurse2\n[CORVANE]\nIP=10.0.0.1\n";
    const QByteArray key = TConfigSecrets::BuiltIn().cipherKey;
    WriteText(exeDir + "def/halvora.def", AesEncryptHex(key, plain).text.toLatin1());
    auto conf = Make();
    EXPECT_TRUE(conf->DefaultsInstalled);
    EXPECT_EQ(conf->Folders().fDefFileName, exeDir + "def" + Sep() + "halvora.def");
    // Installing from the image also leaves halvora.dat in the settings folder.
    EXPECT_TRUE(QFileInfo::exists(conf->Folders().fDirProgram + "halvora.dat"));
    EXPECT_EQ(conf->Corvane().fIpAddress, "10.0.0.1");
    EXPECT_EQ(conf->Setting().fPsw, "secret1");
    EXPECT_EQ(conf->Setting().fPswNurse, "nurse2");
    const TIniFile live(iniFile);
    EXPECT_EQ(live.ReadString("SETTING", "PSW", ""), AesEncryptHex(key, "secret1").text);
    EXPECT_TRUE(ui->messages.isEmpty());

    // The dialog's round trip through the plain working copy.
    conf->OpenDefault();
    // OpenDefault writes the decrypted image as a plain copy named after the image plus ".ini".
    // CloseDefault encrypts whatever the copy then holds back into the image and deletes the copy.
    const QString copy = conf->Folders().fDefFileName + ".ini";
    EXPECT_EQ(QString::fromUtf8(ReadText(copy)), plain);
    WriteText(copy, "[SETTING]\nDEBUG=3\n");
    conf->CloseDefault();
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(AesDecryptHex(key, QString::fromLatin1(ReadText(conf->Folders().fDefFileName))).text,
              "[SETTING]\nDEBUG=3\n");
}

// With no live ini and no image, the load reports the missing halvora.dat, asks for one
// termination, and carries on with built-in defaults.
TEST_F(ConfigurationTest, NoFileAtAllReportsTheMissingImageAndRunsOnDefaults)
{
    auto conf = Make();
    EXPECT_FALSE(conf->DefaultsInstalled);
    EXPECT_EQ(ui->messages, QStringList{conf->Folders().fDirProgram + "halvora.dat not found!"});
    EXPECT_EQ(ui->terminations, 1);
    EXPECT_EQ(conf->Stomp().fInstallationQueue, "/topic/install");
    EXPECT_EQ(conf->Layout().fTimerClose, 60);
    EXPECT_EQ(conf->Setting().fPsw, "403172");
    // What the load wrote: the protected passwords and the pump tile.
    const TIniFile live(iniFile);
    EXPECT_EQ(live.ReadString("SETTING", "PSW", ""), QString::fromLatin1(Psw403172));
    EXPECT_EQ(live.ReadString("SETTING", "PSWNURSE", ""), QString::fromLatin1(Psw403172));
    EXPECT_TRUE(live.ValueExists("LAYOUT_1", "HTML_PUMP_TILE"));
    // The load writes only the sections it must fill; every other default stays in memory.
    EXPECT_EQ(live.ReadSections(), QStringList({"SETTING", "LAYOUT_1"}));

    // OpenDefault without a default image.
    ui->messages.clear();
    conf->OpenDefault();
    // The missing image is reported again and counts a second termination.
    EXPECT_EQ(ui->messages, QStringList{conf->Folders().fDefFileName + " not found!"});
    EXPECT_EQ(ui->terminations, 2);

    // No default was installed at this start: no name either.
    conf = Make();
    conf->OpenDefault();
    EXPECT_EQ(ui->messages, QStringList{" not found!"});
}

TEST_F(ConfigurationTest, FormatLayoutWithoutANumberBecomesOneAndIsWrittenBack)
{
    const struct {
        const char *stored;
        const char *after;
    } cases[] = {
        {"abc", "1"},
        {"0", "1"},
        {"", "1"},
        {"2", "2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        WriteIni(CompleteWith(QByteArray("FORMAT_LAYOUT=") + c.stored + "\n"));
        auto conf = Make();
        EXPECT_EQ(conf->Setting().fFormatLayout, "1");
        EXPECT_EQ(TIniFile(iniFile).ReadString("SETTING", "FORMAT_LAYOUT", "?"), c.after);
    }
}

TEST_F(ConfigurationTest, OnlyTheSuffixedLayoutSectionIsReadAndWritten)
{
    // Only [LAYOUT_1] is read: MAX_ROW 9 and SOUND_ACTIVE 1 in the plain [LAYOUT] are ignored. The
    // layout=2 argument is recorded but does not pick another section.
    WriteIni(Complete + "[LAYOUT]\nMAX_ROW=9\nSOUND_ACTIVE=1\n[LAYOUT_1]\nMAX_ROW=6\n");
    auto conf = Make({"layout=2"});
    EXPECT_EQ(conf->Folders().fLayoutProgram, "2");
    EXPECT_EQ(conf->Layout().fMAXROW, 6);
    EXPECT_FALSE(conf->Layout().fSoundActive);
    conf->SaveToFile();
    // A full save also writes defaults that were missing from the file, such as the style.
    EXPECT_EQ(TIniFile(iniFile).ReadString("LAYOUT_1", "STYLE", ""), "Aqua Graphite");
    CopyIntoConfiguration(ValuesFromConfiguration(*conf), *conf); // the dialog's save sets 12 rows
    conf->SaveToFile();
    const TIniFile live(iniFile);
    // Saves never touch the unsuffixed section.
    EXPECT_EQ(live.ReadString("LAYOUT", "MAX_ROW", ""), "9");
    EXPECT_EQ(live.ReadString("LAYOUT_1", "MAX_ROW", ""), "12");
    // The full save writes the web and panel flags as off.
    EXPECT_EQ(live.ReadString("WEB", "WEB_ACTIVE", ""), "0");
    EXPECT_EQ(live.ReadString("PANEL", "PANELWEB_ACTIVE", ""), "0");
}

TEST_F(ConfigurationTest, TheResolutionSectionWinsOverSetting)
{
    // A section named after the screen size, written as width X height, overrides [SETTING]. With
    // another resolution, the [SETTING] value is used.
    WriteIni(CompleteWith("FORMAT_LAYOUT_AUTO=from-setting\n") + "[1920X1080]\nFORMAT_LAYOUT_AUTO=from-screen\n");
    EXPECT_EQ(Make()->Setting().fFormatLayoutAuto, "from-screen");
    resolution = QSize(1280, 1024);
    EXPECT_EQ(Make()->Setting().fFormatLayoutAuto, "from-setting");
}

// The stored MONITOR is kept only when that monitor is present: 2 is kept here and 3 becomes 1. A
// valid monitor= argument, in any letter case, overrides the file. An argument that is not a
// number, or names an absent monitor, ends at 1 in these cases.
TEST_F(ConfigurationTest, MonitorFollowsTheFileTheArgumentAndTheMonitorsPresent)
{
    const struct {
        const char *stored;
        const char *argument;
        int expected;
    } cases[] = {
        {"3", nullptr, 1},
        {"3", "monitor=2", 2},
        {"2", nullptr, 2},
        {"0", nullptr, 1},
        {"1", "monitor=abc", 1},
        {"1", "monitor=5", 1},
        {"2", "MONITOR=1", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " " + (c.argument ? c.argument : "-"));
        WriteIni(Complete + "[LAYOUT_1]\nMONITOR=" + c.stored + "\n");
        QStringList arguments;
        if (c.argument)
            arguments << QString::fromLatin1(c.argument);
        EXPECT_EQ(Make(arguments)->Layout().fMonitor, c.expected);
    }
}

TEST_F(ConfigurationTest, SettingsReadByType)
{
    // Booleans here are read as numbers, so "true" and "yes" read false and "1" reads true. DEBUG
    // keeps its low 8 bits: 259 - 256 = 3.
    WriteIni(CompleteWith("ICONIZED=true\nCVMOBILE_ACTIVE=yes\nRETRIEVEALARMLIST=1\nDEBUG=259\nLOGONLINE=0\n") +
             "[LAYOUT_1]\nSOUND_PERIODOFF=23,0,1\nSHOW_NURSE=0\nBED_PADDING=7px\n"
             "TIMER_CLOSE_ALARM=$20\nCOLUMN_FORBED=abc\nBORDER_ICONS=0\n");
    auto conf = Make();
    EXPECT_FALSE(conf->Setting().fIconized);
    EXPECT_FALSE(conf->Setting().fCVMobileActive);
    EXPECT_TRUE(conf->Setting().fRetrieveAlarmList);
    EXPECT_EQ(conf->Setting().fDebug, 3); // 8 bits of 259
    EXPECT_EQ(conf->Layout().fSoundPeriodOff, ",23,0,1,");
    EXPECT_FALSE(conf->Layout().fShowNurse);
    // "7px" is not a whole number, so the default 5 is used rather than the leading 7.
    EXPECT_EQ(conf->Layout().fBedPadding, 5);
    // "$20" is read as hexadecimal, giving 32.
    EXPECT_EQ(conf->Layout().fTimerClose, 32);
    EXPECT_EQ(conf->Layout().fColumnForBed, 0);
    EXPECT_FALSE(conf->Layout().fBorderIcons); // configured station: the file decides
    // Keys absent from the file take their built-in defaults.
    EXPECT_EQ(conf->Layout().fStyleHLV, "Aqua Graphite");
    EXPECT_EQ(conf->Layout().fAlarmRowBgColor, "#151515");
    EXPECT_TRUE(conf->Layout().fAlarmHtml.endsWith("%BUTTON_TIC%%BUTTON_HELP%"));
}

TEST_F(ConfigurationTest, AnUnconfiguredStationGetsAWindowFrame)
{
    // The [CORVANE] section here has only an address, with no department or PIN.
    WriteIni("[SETTING]\nPSW=" + Psw403172 + "\nPSWNURSE=" + Psw403172 + "\n[CORVANE]\nIP=1.2.3.4\n");
    EXPECT_TRUE(Make()->Layout().fBorderIcons);
}

// A missing pump tile template is filled with the default and written to the file. A stored one is
// used exactly as written.
TEST_F(ConfigurationTest, PumpTileTemplateIsWrittenOnlyWhenMissing)
{
    WriteIni(Complete);
    auto conf = Make();
    EXPECT_TRUE(conf->Layout().FPumpLayout.contains("%TIMEREMAING%"));
    EXPECT_EQ(TIniFile(iniFile).ReadString("LAYOUT_1", "HTML_PUMP_TILE", ""), conf->Layout().FPumpLayout);

    WriteIni(Complete + "[LAYOUT_1]\nHTML_PUMP_TILE=<b>%BEDNAME%</b>\n");
    EXPECT_EQ(Make()->Layout().FPumpLayout, "<b>%BEDNAME%</b>");
}

// Every password is stored as upper-case hex. Padding always adds, so text under 16 bytes takes
// one block (32 digits) and exactly 16 bytes take two (64).
TEST_F(ConfigurationTest, PasswordsAreStoredEncryptedByLength)
{
    WriteIni(Complete);
    auto conf = Make();
    const struct {
        QString password;
        int hexDigits;
    } cases[] = {
        {"abc", 32},
        {"0123456789abcdef", 64},
        {"", 32},
        {"   ", 32},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        conf->WriteValue("SETTING", "PSWNURSE", true, c.password);
        const QString stored = TIniFile(iniFile).ReadString("SETTING", "PSWNURSE", "");
        EXPECT_EQ(stored.size(), c.hexDigits);
        EXPECT_EQ(stored, stored.toUpper());
        // Reading back trims blanks, so "   " comes back as an empty password, just like "".
        EXPECT_EQ(Make()->Setting().fPswNurse, c.password.trimmed());
    }
    // An empty password is the encryption of seven blanks.
    EXPECT_EQ(TIniFile(iniFile).ReadString("SETTING", "PSWNURSE", ""), "BB443004224419896C9B53C22BB3D7FE");
}

TEST_F(ConfigurationTest, APasswordTypedIntoTheFileReadsEmptyWithTheCipherMessage)
{
    // PSWNURSE holds plain digits instead of cipher text. It reads as empty and is flagged as not
    // readable, and exactly one message is shown, which never quotes the stored value.
    WriteIni("[SETTING]\nPSW=" + Psw403172 + "\nPSWNURSE=1234\n" + Corvane);
    auto conf = Make();
    EXPECT_EQ(conf->Setting().fPsw, "403172");
    EXPECT_EQ(conf->Setting().fPswNurse, "");
    EXPECT_TRUE(conf->SecretReadable("PSW"));
    EXPECT_FALSE(conf->SecretReadable("PSWNURSE")) << "an empty entry must not pass for it";
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_FALSE(ui->messages.first().contains("1234"));
}

// The README's minimal file: no password lines at all.
TEST_F(ConfigurationTest, MissingPasswordKeysTakeTheDefaultAsPlainText)
{
    // Absent password keys take the built-in default directly, without decryption, so no cipher
    // warning appears and both count as readable.
    WriteIni("[CORVANE]\nIP=10.1.20.5\nDEPARTMENT=ICU\nPIN=\n[STOMP]\nPORT=61613\n");
    auto conf = Make();
    EXPECT_EQ(conf->Setting().fPsw, TConfigSecrets::BuiltIn().defaultPassword);
    EXPECT_EQ(conf->Setting().fPswNurse, TConfigSecrets::BuiltIn().defaultPassword);
    EXPECT_TRUE(conf->SecretReadable("PSW"));
    EXPECT_TRUE(conf->SecretReadable("PSWNURSE"));
    EXPECT_EQ(ui->messages, QStringList{}) << "no cipher warning";
}

TEST_F(ConfigurationTest, CommandLineArgumentForms)
{
    // A bare path, with or without a trailing separator or behind DIR= in any letter case, becomes
    // the program folder. If dir= is given twice, the last one wins. Once a named argument is
    // present, a bare path is ignored. The ini file name never moves with the folder.
    const QString data = tmp.path() + "/Data/Cfg";
    const QString ini = exeDir + "ini" + Sep();
    const struct {
        QStringList arguments;
        QString dirProgram;
        QString monitor;
        QString layout;
    } cases[] = {
        {{}, ini, "", ""},
        {{data}, data + Sep(), "", ""},
        {{data + Sep()}, data + Sep(), "", ""},
        {{"DIR=" + data}, data + Sep(), "", ""}, // letter case of the path is kept
        {{"monitor=2", data}, ini, "2", ""},     // a named argument: no bare folder
        {{"layout=3"}, ini, "", "3"},
        {{"dir=" + data, "dir=" + data + "2"}, data + "2" + Sep(), "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        WriteIni(Complete);
        auto conf = Make(c.arguments);
        EXPECT_EQ(conf->Folders().fDirProgram, c.dirProgram);
        EXPECT_EQ(conf->Folders().fDirDemoProgram, c.dirProgram);
        EXPECT_EQ(conf->Folders().fMonitorProgram, c.monitor);
        EXPECT_EQ(conf->Folders().fLayoutProgram, c.layout);
        EXPECT_EQ(conf->Folders().fIniFileName, iniFile);
    }
    // The default ini folder and the log folder under the working directory are created by the
    // load.
    EXPECT_TRUE(QFileInfo(ini).isDir());
    EXPECT_TRUE(QFileInfo(cwd + "log").isDir());
}

TEST_F(ConfigurationTest, BedPositionsAreSortedAndLimitedToTheGrid)
{
    // Only sections named row,col inside MAX_ROW by MAX_COL, and with a non-empty BED, are listed.
    // "_" counts as a bed, while "01,1", row 11 and column 4 are dropped.
    WriteIni(Complete + "[LAYOUT_1]\nMAX_ROW=10\nMAX_COL=3\n[2,1]\nBED=B21\n[1,2]\nBED=B12\n[10,1]\nBED=B101\n"
                        "[1,3]\nBED=_\n[1,1]\nBED=\n[1,4]\nBED=outside\n[11,1]\nBED=outside\n[01,1]\nBED=bad\n");
    // The list is sorted as text, so "10,1" comes before "2,1".
    EXPECT_EQ(Make()->BedsPosition(), QStringList({"1,2=B12", "1,3=_", "10,1=B101", "2,1=B21"}));
}

TEST_F(ConfigurationTest, SingleKeyAndMonitorSavesKeepTheRestOfTheFile)
{
    WriteIni("; keep me\n" + Complete + "[LAYOUT_1]\nMONITOR=1\n[X]\nY=z\n");
    auto conf = Make();
    // The key alone is enough: IP is written into [CORVANE] without naming the section.
    conf->SaveToFile("IP", "192.168.1.9");
    // Monitor 5 is not present, so 2 is stored and kept in memory instead.
    conf->SaveMonitorPosition(5);
    EXPECT_EQ(conf->Layout().fMonitor, 2);
    const QByteArray text = Ini();
    // Single-key saves rewrite values in place, so leading comments and unknown sections survive.
    EXPECT_TRUE(text.startsWith("; keep me\n"));
    const TIniFile live(iniFile);
    EXPECT_EQ(live.ReadString("CORVANE", "IP", ""), "192.168.1.9");
    EXPECT_EQ(live.ReadString("CORVANE", "PIN", ""), "77");
    EXPECT_EQ(live.ReadString("LAYOUT_1", "MONITOR", ""), "2");
    EXPECT_EQ(live.ReadString("X", "Y", ""), "z");
    EXPECT_FALSE(conf->IniFile()); // closed after every operation
}

// A disk that fills up during the load: the station starts on what it read,
// and the pump tile the load meant to write goes out with the next save.
TEST_F(ConfigurationTest, AWriteRefusedDuringTheLoadIsKeptForTheNextSave)
{
    WriteIni(Complete); // without the pump tile, which the load writes
    std::unique_ptr<TConfiguration> conf;
    {
        // The cap lets the file grow by at most 16 bytes, so writing the pump tile is refused
        // while the load itself still completes.
        const FileSizeCap cap(Complete.size() + 16);
        conf = Make();
    }
    // The refused write leaves the file exactly as it was, not half written.
    EXPECT_EQ(Ini(), Complete);
    EXPECT_EQ(conf->Corvane().fIpAddress, "127.0.0.1");
    EXPECT_TRUE(conf->Layout().FPumpLayout.contains("%TIMEREMAING%"));
    ASSERT_TRUE(conf->WriteFailure());
    EXPECT_EQ(conf->WriteFailure()->File, iniFile);
    EXPECT_EQ(conf->WriteFailure()->Reason, "File too large");
    EXPECT_EQ(ui->messages, QStringList()) << "the station tells it, on its window and in its language";
    EXPECT_EQ(ui->terminations, 0);

    // The next save that goes through clears the failure and also writes the pump tile that was
    // waiting.
    conf->SaveToFile("IP", "10.0.0.9");
    EXPECT_FALSE(conf->WriteFailure());
    const TIniFile live(iniFile);
    EXPECT_EQ(live.ReadString("CORVANE", "IP", ""), "10.0.0.9");
    EXPECT_EQ(live.ReadString("LAYOUT_1", "HTML_PUMP_TILE", ""), conf->Layout().FPumpLayout);
}

// A settings folder this user may not write, with a settings file in it or
// only the shipped defaults beside the program: the station starts on what
// it can read, is told once which file and why, goes on with its own saves
// (address, ward, PIN, monitor) in memory, and the next save that goes
// through writes them all.
TEST_F(ConfigurationTest, AFolderThatCannotBeWrittenStartsTheStationAndTheNextSaveWritesWhatWaited)
{
    // The same steps run once with a settings file present and once with only the shipped defaults
    // beside the program.
    const QByteArray shipped = ReadText(HALVORA_RESOURCES "/default/halvora.ini");
    for (const bool withIni : {true, false}) {
        SCOPED_TRACE(withIni ? "settings file present" : "only the shipped defaults");
        QFile::remove(iniFile);
        if (withIni)
            WriteIni(Complete + "[LAYOUT_1]\nSOUND_ACTIVE=1\n");
        else
            WriteText(exeDir + "def/halvora.ini", shipped);
        std::unique_ptr<TConfiguration> conf;
        QStringList told;
        {
            // While the folder is refused, the load succeeds on what it can read and shows no
            // message.
            const RefusedSettingsFolder refused(exeDir);
            conf = Make();
            EXPECT_EQ(conf->DefaultsInstalled, !withIni);
            EXPECT_EQ(conf->Corvane().fIpAddress, withIni ? "127.0.0.1" : "");
            EXPECT_TRUE(conf->Layout().fSoundActive);
            EXPECT_EQ(conf->Setting().fPsw, "403172");
            EXPECT_EQ(ui->messages, QStringList());
            EXPECT_EQ(ui->terminations, 0);

            // The callback is registered after the load and is called for the first refused write
            // only. Later refusals, including the one at the end, do not call it again.
            conf->OnWriteFailed([&](const TSettingsWriteFailure &f) { told << f.File + " / " + f.Reason; });
            // SaveOrKeep and SaveMonitorPosition keep the value in memory when the write is
            // refused and do not throw. A plain SaveToFile throws EIniWrite.
            conf->SaveOrKeep("IP", "10.0.0.9");
            conf->SaveOrKeep("PIN", "4711");
            conf->SaveMonitorPosition(2);
            EXPECT_THROW(conf->SaveToFile(), EIniWrite) << "a save somebody asked for says it failed";
            EXPECT_EQ(told, QStringList{iniFile + " / Permission denied"}) << "once";
            EXPECT_EQ(conf->Layout().fMonitor, 2);
        }
        // Nothing reached the disk while the folder was refused: a missing file stays missing, and
        // an existing one is unchanged byte for byte.
        EXPECT_EQ(QFileInfo::exists(iniFile), withIni);
        if (withIni) {
            EXPECT_EQ(Ini(), Complete + "[LAYOUT_1]\nSOUND_ACTIVE=1\n");
        }

        // The first write that succeeds afterwards stores everything kept so far, plus the pump
        // tile and the settings read at start. Passwords that were already encrypted are written
        // as they were.
        conf->SaveOrKeep("DEPARTMENT", "ICU");
        EXPECT_FALSE(conf->WriteFailure());
        const TIniFile live(iniFile);
        EXPECT_EQ(live.ReadString("CORVANE", "IP", ""), "10.0.0.9");
        EXPECT_EQ(live.ReadString("CORVANE", "PIN", ""), "4711");
        EXPECT_EQ(live.ReadString("CORVANE", "DEPARTMENT", ""), "ICU");
        EXPECT_EQ(live.ReadString("LAYOUT_1", "MONITOR", ""), "2");
        EXPECT_EQ(live.ReadString("LAYOUT_1", "HTML_PUMP_TILE", ""), conf->Layout().FPumpLayout);
        EXPECT_EQ(live.ReadString("LAYOUT_1", "SOUND_ACTIVE", ""), "1");
        EXPECT_EQ(live.ReadString("SETTING", "PSW", ""), QString::fromLatin1(Psw403172)) << "not encrypted twice";
        EXPECT_EQ(told.size(), 1);
    }
}

TEST_F(ConfigurationTest, AFileThatCannotBeReadIsReportedOnceAndNeverWritten)
{
    const QByteArray configured = Complete + "[1,1]\nBED=A1\n";
    int made = 0;
    // Each entry is one way of putting something unreadable at the ini path. Entries this system
    // cannot create are skipped, and at least two must work.
    for (const UnreadableEntry &entry : UnreadableEntries(configured)) {
        SCOPED_TRACE(entry.kind);
        QFile::remove(iniFile);
        // A previous entry may have left a folder at the ini path.
        QDir(iniFile).removeRecursively();
        if (!entry.make(iniFile))
            continue;
        ++made;
        auto conf = Make();
        // A save somebody asked for says it failed; the monitor position is
        // a side effect of moving the window and is simply not stored.
        EXPECT_THROW(conf->SaveToFile(), EIniWrite);
        EXPECT_THROW(conf->SaveToFile("IP", "10.0.0.1"), EIniWrite);
        conf->SaveMonitorPosition(2);
        ASSERT_EQ(ui->messages.size(), 1) << ui->messages.join('|').toStdString();
        // The file is reported once, naming the path, and the report does not end the station.
        EXPECT_TRUE(ui->messages[0].startsWith(iniFile + " cannot be read")) << ui->messages[0].toStdString();
        EXPECT_EQ(ui->terminations, 0);
        EXPECT_EQ(conf->Setting().fPsw, TConfigSecrets::BuiltIn().defaultPassword); // not a blank password
        EXPECT_EQ(conf->Layout().fTimerClose, 60);
        EXPECT_EQ(QFileInfo(iniFile).isFile(), entry.keepsFile);
        if (entry.keepsFile) {
            QFile::setPermissions(iniFile, QFile::ReadOwner | QFile::WriteOwner);
            EXPECT_EQ(Ini(), entry.bytes);
        }
        // No temporary or backup file is left next to the ini.
        EXPECT_EQ(QDir(exeDir).entryList({"halvora.ini*"}, QDir::AllEntries | QDir::System),
                  QStringList{"halvora.ini"});
    }
    EXPECT_GE(made, 2);
}

TEST_F(ConfigurationTest, AWindowsEraFileKeepsItsWardNameThroughStartsAndSaves)
{
    // The byte 0xE0 is a Windows-1252 character that is not valid UTF-8. The string on the next
    // line is the same ward name in UTF-8.
    WriteIni(QByteArray(Complete).replace("DEPARTMENT=ICU", "DEPARTMENT=Reparto Pediatri\xE0"));
    const QString ward = QString::fromUtf8("Reparto Pediatri\xC3\xA0");
    // Two starts, each followed by a full save, show the code page survives repeated rewrites.
    for (int start = 0; start < 2; ++start) {
        auto conf = Make();
        EXPECT_EQ(conf->Corvane().fDepartment, ward);
        conf->SaveToFile();
    }
    const QByteArray text = Ini();
    EXPECT_TRUE(text.contains("DEPARTMENT=Reparto Pediatri\xE0\n"));
    EXPECT_TRUE(text.contains("HTML_PUMP_TILE=")); // written by the load, in the same code page
    EXPECT_EQ(TIniFile(iniFile).Encoding(), TIniFile::TEncoding::Windows1252);
}

TEST_F(ConfigurationTest, LeftoversOfAnInterruptedSaveAreRemovedAtStart)
{
    WriteIni(Complete);
    // Files named after the ini plus ".saving-" and a suffix are deleted at start. Other
    // neighbours such as ".backup" are kept.
    WriteText(iniFile + ".saving-k3j9x0", "[CORVANE]\nIP=half");
    WriteText(iniFile + ".backup", "kept");
    Make();
    EXPECT_FALSE(QFileInfo::exists(iniFile + ".saving-k3j9x0"));
    EXPECT_TRUE(QFileInfo::exists(iniFile + ".backup"));
}

TEST_F(ConfigurationTest, AMangledFileGivesDefaults)
{
    // Lines that do not parse are skipped, so missing keys take their defaults: 4 rows and a
    // bed-list timer of 300.
    WriteIni("\x01\x02 binary\n[LAYOUT_1\nMAX_ROW==\n[SETTING]]\nPSW\n");
    auto conf = Make();
    EXPECT_EQ(conf->Layout().fMAXROW, 4);
    EXPECT_EQ(conf->Layout().fTimerBedList, 300);
}

TEST_F(ConfigurationTest, PurgeRemovesOnlyFilesOlderThanTheKeptDays)
{
    // LOGONLINE=2 keeps log files up to two days old. Older files are removed even when they are
    // hidden, and folders are never removed.
    WriteIni(CompleteWith("LOGONLINE=2\n"));
    auto conf = Make();
    const QString log = cwd + "log/";
    const QDateTime now = QDateTime::currentDateTime();
    const struct {
        const char *name;
        int ageDays;
        bool kept;
    } files[] = {
        {"today.log", 0, true},
        {"one.log", 1, true},
        {"two.log", 2, true},
        {"five.log", 5, false},
        {".hidden.log", 9, false},
    };
    for (const auto &f : files) {
        WriteText(log + f.name, "x");
        QFile file(log + f.name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The extra minute puts each file just past its day count, so a file 2 days and a minute
        // old is still kept while 5 days is removed.
        ASSERT_TRUE(file.setFileTime(now.addDays(-f.ageDays).addSecs(-60), QFileDevice::FileModificationTime));
    }
    QDir().mkpath(log + "sub.old");
    conf->PurgeOldLogs();
    for (const auto &f : files)
        EXPECT_EQ(QFileInfo::exists(log + f.name), f.kept) << f.name;
    EXPECT_TRUE(QFileInfo(log + "sub.old").isDir());
}

// A key file with a 32-byte key and a default password replaces both built-in secrets. With no
// live ini, that password is written encrypted under the new key.
TEST_F(ConfigurationTest, SecretsComeFromTheKeyFileWhenOneIsGiven)
{
    const QByteArray key = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    WriteText(exeDir + "halvora.key", "[SECRETS]\nCIPHER_KEY=" + key + "\nDEFAULT_PASSWORD=778899\n");
    QFile::setPermissions(exeDir + "halvora.key", QFile::ReadOwner | QFile::WriteOwner);
    auto conf = Make(); // no file: the default password is protected with the new key
    EXPECT_EQ(conf->Setting().fPsw, "778899");
    EXPECT_EQ(TIniFile(iniFile).ReadString("SETTING", "PSW", ""), AesEncryptHex(key, "778899").text);
    EXPECT_TRUE(conf->Secrets().problems.isEmpty());

    WriteText(exeDir + "halvora.key", "[SECRETS]\nCIPHER_KEY=tooshort\n");
    // A short key in a file others can read gives two problems and falls back to the built-in key.
    // Neither problem quotes the key.
    QFile::setPermissions(exeDir + "halvora.key", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    const TConfigSecrets loaded = TConfigSecrets::Load(exeDir + "halvora.key");
    EXPECT_EQ(loaded.cipherKey, TConfigSecrets::BuiltIn().cipherKey);
    EXPECT_EQ(loaded.problems.size(), 2);
    for (const QString &problem : loaded.problems)
        EXPECT_FALSE(problem.contains("tooshort"));

    QFile::remove(exeDir + "halvora.key");
    // A folder at the key path cannot be read as a file, which gives exactly one "cannot be read"
    // problem.
    QDir().mkpath(exeDir + "halvora.key"); // there, but unreadable for everyone
    EXPECT_EQ(TConfigSecrets::Load(exeDir + "halvora.key").problems.filter("cannot be read").size(), 1);
}

// Without a [STOMP] login the built-in login and passcode are used. A stored PASSCODE is cipher
// text under the built-in key and is read back decrypted.
TEST_F(ConfigurationTest, BrokerLoginDefaultsAndEncryptedPasscode)
{
    WriteIni(Complete);
    auto conf = Make();
    EXPECT_EQ(conf->Stomp().fBrokerLogin, "guest");
    EXPECT_EQ(conf->Stomp().fBrokerPasscode, "vbrok");

    const QString passcode = AesEncryptHex(TConfigSecrets::BuiltIn().cipherKey, "s3cret").text;
    WriteIni(Complete + "[STOMP]\nLOGIN=ward7\nPASSCODE=" + passcode.toLatin1() + "\n");
    conf = Make();
    EXPECT_EQ(conf->Stomp().fBrokerLogin, "ward7");
    EXPECT_EQ(conf->Stomp().fBrokerPasscode, "s3cret");
}

// PrepareConfiguration makes the one configuration for the process. GetConfiguration returns that
// same object on every call until FreeConf destroys it.
TEST_F(ConfigurationTest, OneConfigurationPerProcessUntilFreed)
{
    WriteIni(Complete);
    PrepareConfiguration(Environment());
    TConfiguration &first = GetConfiguration();
    EXPECT_EQ(&GetConfiguration(), &first);
    EXPECT_TRUE(ConfigurationExists());
    EXPECT_EQ(first.Corvane().fPIN, "77");
    FreeConf();
    EXPECT_FALSE(ConfigurationExists());
}
