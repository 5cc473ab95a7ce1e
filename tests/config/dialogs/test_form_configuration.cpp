// The configuration dialog driven with the mouse and keys on a real INI
// file: arranging beds, importing, saving, closing and the Advanced page.
#include "DialogTestKit.h"

#include "config/dialogs/BedPanel.h"
#include "config/dialogs/EscalationBox.h"
#include "config/dialogs/TlsSettingsBox.h"
#include "platform/process/ProcessSystem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <optional>

using namespace halvora::test;

namespace {

// Starts the program detached through the platform process code and drops the error text, so the
// supervisor script really runs.
struct RealStarter : IProcessStarter {
    bool StartDetached(const QString &program, const QStringList &arguments) override
    {
        QString error;
        return TSystemProcesses().StartDetached(QStringList{program} + arguments, &error);
    }
};

bool Mentions(const QStringList &texts, const QString &piece)
{
    // True when any text contains piece as a substring, so tests can match part of a longer
    // message.
    return std::any_of(texts.begin(), texts.end(), [&](const QString &t) { return t.contains(piece); });
}

} // namespace

class FormConfigurationTest : public DialogFixture {};

TEST_F(FormConfigurationTest, ADraggedBedIsSavedAndTheStationRestartsThroughTheSupervisor)
{
    // A stand-in supervisor that records the command line it was given.
    const QString recorded = exeDir + "argv.txt";
    // The script writes its arguments one per line to a .tmp file and renames it, so the recorded
    // file appears only once it is complete.
    WriteText(exeDir + TConfiguration::SupervisorName,
              "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + recorded.toUtf8() + ".tmp\"\nmv \"" + recorded.toUtf8() +
                  ".tmp\" \"" + recorded.toUtf8() + "\"\n");
    // Owner execute permission is needed for the script to be started.
    QFile(exeDir + TConfiguration::SupervisorName)
        .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    WriteIni(StationIni + "[1,1]\nBED=A\n[1,2]\nBED=B\n");
    TConfigurationEnvironment env = Environment();
    // Only this test swaps in a real starter; the other tests keep the fixture's starter, whose
    // starts list stays empty.
    env.starter = std::make_unique<RealStarter>();
    conf = std::make_unique<TConfiguration>(std::move(env));
    OpenOn(*conf, false);

    DoubleClickCell(1, 0); // B leaves the grid and its panel shows again
    EXPECT_EQ(Cell(1, 0), "");
    // Dropping B at column 2, row 2 gives it position 3,3, with gaps to its left.
    DragBed("B", 2, 2);
    EXPECT_EQ(Cell(2, 2), "B");
    EXPECT_FALSE(dialog->Panel("B")->isVisible());
    EXPECT_FALSE(dialog->Panel("A")->isVisible()); // a placed bed has no panel to drag

    dialog->edPsw->setText("Secret-9");
    // The restart question is accepted by the default reply.
    QTest::mouseClick(dialog->btnSave, Qt::LeftButton);
    EXPECT_TRUE(Mentions(answers.asked, "will be restarted"));
    EXPECT_TRUE(dialog->fSaveRequest);
    EXPECT_FALSE(dialog->isVisible());

    EXPECT_EQ(Bed("1,1"), "A");
    EXPECT_EQ(Bed("1,2"), "");
    // Grid row 2 becomes file row 3. The two empty cells left of B are written as "_" so B stays
    // in the third column.
    EXPECT_EQ(Bed("3,1"), "_"); // the gaps left of B stay on the display
    EXPECT_EQ(Bed("3,2"), "_");
    EXPECT_EQ(Bed("3,3"), "B");
    const QByteArray ini = ReadText(iniFile);
    // The password is stored in encrypted form: the plain text never appears in the file, and
    // CryptText with false gives it back.
    EXPECT_FALSE(ini.contains("Secret-9"));
    EXPECT_EQ(conf->CryptText(TIniFile(iniFile).ReadString("SETTING", "PSW", ""), false), "Secret-9");
    EXPECT_TRUE(ini.contains("MAX_ROW=12"));

    // Polls for up to 10 seconds, because the detached script finishes after the dialog has
    // closed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(recorded); }, 10000));
    const QStringList argv = QString::fromUtf8(ReadText(recorded)).split('\n', Qt::SkipEmptyParts);
    // The supervisor received exactly the restart command's arguments, with "restart" second.
    EXPECT_EQ(argv, services.Restart->Command().Arguments(true));
    EXPECT_EQ(argv.value(1), "restart");
    EXPECT_EQ(ui->terminations, 1);
}

TEST_F(FormConfigurationTest, AListOfBrokersIsSavedWhenEveryAddressIsOne)
{
    Open("[1,1]\nBED=A\n");
    // One address in the list is rejected. The only notice ends with that address, and nothing is
    // saved.
    dialog->edIpAddress->setText("10.0.0.1, broker-b.ward.local:61700,127.0.0.300");
    QTest::mouseClick(dialog->btnSave, Qt::LeftButton);
    ASSERT_EQ(answers.informed.size(), 1);
    EXPECT_TRUE(answers.informed[0].endsWith(": 127.0.0.300")) << answers.informed[0].toStdString();
    EXPECT_FALSE(dialog->fSaveRequest);

    dialog->edIpAddress->setText("10.0.0.1, broker-b.ward.local:61700");
    QTest::mouseClick(dialog->btnSave, Qt::LeftButton);
    EXPECT_TRUE(dialog->fSaveRequest);
    EXPECT_EQ(TIniFile(iniFile).ReadString("CORVANE", "IP", ""), "10.0.0.1, broker-b.ward.local:61700");
    // A standby broker added: still the same server, the ward stays.
    EXPECT_EQ(TIniFile(iniFile).ReadString("CORVANE", "DEPARTMENT", ""), "ICU");
}

TEST_F(FormConfigurationTest, ASaveKeepsBedsBeyondTheUsualGridAndEachBedOnce)
{
    // Z at 10,7 needs a grid larger than 3 columns, and A appears again at 12,8.
    Open("[1,1]\nBED=A\n[10,7]\nBED=Z\n[12,8]\nBED=A\n");
    EXPECT_EQ(dialog->grid->columnCount(), 8);
    EXPECT_EQ(dialog->grid->rowCount(), 12);
    EXPECT_EQ(Cell(6, 9), "Z");
    // The repeated A is left out of the grid, and one notice names both of its positions.
    EXPECT_EQ(Cell(7, 11), ""); // the repeat is left out, and said so
    ASSERT_EQ(answers.informed.size(), 1);
    EXPECT_TRUE(answers.informed[0].contains("[1,1]") && answers.informed[0].contains("[12,8]"));

    QTest::mouseClick(dialog->btnSave, Qt::LeftButton);
    EXPECT_EQ(Bed("1,1"), "A");
    EXPECT_EQ(Bed("10,7"), "Z");
    // The save clears the repeat's position and writes "_" in row 10 before Z, starting with
    // column 1.
    EXPECT_EQ(Bed("12,8"), "");
    EXPECT_EQ(Bed("10,1"), "_");
}

TEST_F(FormConfigurationTest, AnImportThatStopsLeavesTheArrangementAsItWas)
{
    const struct {
        const char *name;
        const char *columns;
        bool listArrived;
        const char *notice;
    } cases[] = {
        {"chooser cancelled", "", true, nullptr},
        {"no columns", "0", true, "Need Columns > 0"},
        {"no bed list yet", "4", false, "No bed list is available"},
    };
    for (const auto &c : cases) {
        // Open rewrites the file and builds a new dialog for each case; B is at grid cell (1,1).
        Open("[1,1]\nBED=A\n[2,2]\nBED=B\n");
        DoubleClickCell(1, 1); // B's panel is free before the import
        const QByteArray before = ReadText(iniFile);
        // Resetting answers also restores the default yes reply and clears the recorded texts.
        answers = {};
        answers.columns = c.columns;
        beds.list = c.listArrived ? std::optional(QStringList{"X=1", "Y=2"}) : std::nullopt;
        QTest::mouseClick(dialog->btnImport, Qt::LeftButton);
        EXPECT_EQ(answers.columnRequests, 1) << c.name;
        EXPECT_EQ(answers.informed, c.notice ? QStringList{c.notice} : QStringList{}) << c.name;
        EXPECT_EQ(Cell(0, 0), "A") << c.name;
        // Still the 3 columns from COLUMN_FORBED, so the import did not resize the grid.
        EXPECT_EQ(dialog->grid->columnCount(), 3) << c.name;
        ASSERT_NE(dialog->Panel("B"), nullptr) << c.name;
        EXPECT_TRUE(dialog->Panel("B")->isVisible()) << c.name;
        EXPECT_FALSE(dialog->Panel("A")->isVisible()) << c.name;
        EXPECT_EQ(ReadText(iniFile), before) << c.name;
        // The dialog is destroyed before the next case rewrites the file.
        dialog.reset();
    }
}

TEST_F(FormConfigurationTest, AnImportPlacesTheListRowByRowAndReportsRepeatsAndOverflow)
{
    Open("[5,3]\nBED=OLD\n");
    // A appears twice in the list, and the old bed at 5,3 is not in it.
    beds.list = QStringList{"A=Bed A", "A=Again", "B=Bed B"};
    QTest::mouseClick(dialog->btnImport, Qt::LeftButton);
    EXPECT_EQ(beds.requests, 1);
    EXPECT_EQ(answers.informed, QStringList({"Bed A already present, deleted in position 1,0", "Bed list updated!"}));
    EXPECT_TRUE(answers.asked.contains("Continue to save?"));
    // The place of the dropped repeat shows "-" in the grid but is saved empty, so B lands at 1,3.
    EXPECT_EQ(Cell(1, 0), "-");
    EXPECT_EQ(Bed("1,1"), "A");
    EXPECT_EQ(Bed("1,2"), "");
    EXPECT_EQ(Bed("1,3"), "B");
    EXPECT_EQ(Bed("5,3"), "");
    // Double-clicking clears the "-" marker as it would a bed.
    DoubleClickCell(1, 0);
    EXPECT_EQ(Cell(1, 0), "");

    QStringList many;
    // With the chooser's default of 4 columns, 16 cells take N1 to N16. N16 lands at 4,4, and the
    // notice counts the 3 beds left out.
    for (int i = 1; i <= 19; ++i)
        many << QStringLiteral("N%1=").arg(i);
    beds.list = many;
    answers.informed.clear();
    QTest::mouseClick(dialog->btnImport, Qt::LeftButton);
    EXPECT_EQ(Bed("4,4"), "N16");
    EXPECT_TRUE(Mentions(answers.informed, "3 bed(s)"));
}

TEST_F(FormConfigurationTest, SavingOrClosingNeverLosesTheWardUnasked)
{
    Open("[1,1]\nBED=A\n");
    const QByteArray before = ReadText(iniFile);
    DoubleClickCell(0, 0); // the grid is now empty
    // Refuses only the empty-grid question, so the save stops there and the file keeps A.
    answers.reply = [](const QString &text) { return !text.contains("empty bed grid"); };
    QTest::mouseClick(dialog->btnSave, Qt::LeftButton);
    EXPECT_TRUE(Mentions(answers.asked, "empty bed grid"));
    EXPECT_FALSE(dialog->fSaved);
    EXPECT_EQ(ReadText(iniFile), before);

    answers.asked.clear();
    // Refusing the save-before-exit question closes the dialog without writing and without
    // restarting.
    answers.reply = [](const QString &) { return false; };
    QTest::mouseClick(dialog->btnExit, Qt::LeftButton);
    EXPECT_EQ(answers.asked, QStringList{"Do you want to save changes before exit?"});
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->fSaveRequest);
    EXPECT_EQ(ReadText(iniFile), before);
    EXPECT_EQ(ui->terminations, 0);
}

TEST_F(FormConfigurationTest, TheLanguageListNamesEachLanguageInItsOwnWordsAndIsSaved)
{
    // The language is stored as the code "ja".
    WriteIni(QByteArray(StationIni).replace("[SETTING]\n", "[SETTING]\nLANGUAGE=ja\n") + "[1,1]\nBED=A\n");
    conf = Make();
    OpenOn(*conf, false);
    QStringList offered;
    for (int i = 0; i < dialog->cbLanguage->count(); ++i)
        offered << dialog->cbLanguage->itemText(i);
    EXPECT_EQ(offered,
              QStringList(
                  {"System language", "English", "Italiano", "Svenska", "Hrvatski", "Deutsch", "日本語", "Français"}));
    EXPECT_EQ(dialog->cbLanguage->currentText(), "日本語") << "a code shows as its language";

    // Choosing Deutsch stores the name itself, while index 0 (the system language) stores an empty
    // value. Reopening on the same configuration shows the same choice.
    for (const auto &[choice, saved] : {std::pair{5, "Deutsch"}, std::pair{0, ""}}) {
        dialog->cbLanguage->setCurrentIndex(choice);
        QTest::mouseClick(dialog->btnSave, Qt::LeftButton);
        EXPECT_EQ(TIniFile(iniFile).ReadString("SETTING", "LANGUAGE", "?"), saved);
        OpenOn(*conf, false);
        EXPECT_EQ(dialog->cbLanguage->currentIndex(), choice);
    }
}

TEST_F(FormConfigurationTest, TheAdvancedPageReplacesTheFileOnlyWithUsableTextAndThenShowsIt)
{
    Open("[1,1]\nBED=A\n");
    dialog->pages->setCurrentWidget(dialog->tabAdvanced);
    // The save button starts disabled; Read fills the memo with the file's text.
    EXPECT_FALSE(dialog->btnSaveConfiguration->isEnabled());
    EXPECT_FALSE(dialog->btnReadLayoutDefault->isEnabled()); // no default image at this start
    QTest::mouseClick(dialog->btnReadConfiguration, Qt::LeftButton);
    EXPECT_TRUE(dialog->memoIni->toPlainText().contains("IP=10.0.0.1"));

    const QByteArray before = ReadText(iniFile);
    // This text lacks [STOMP] and [LAYOUT_1], so it is refused, both sections are named, and the
    // file stays byte for byte as it was.
    dialog->memoIni->setPlainText("[CORVANE]\nIP=10.0.0.9\n");
    QTest::mouseClick(dialog->btnSaveConfiguration, Qt::LeftButton);
    EXPECT_TRUE(Mentions(answers.informed, "[STOMP], [LAYOUT_1]"));
    EXPECT_EQ(ReadText(iniFile), before);

    answers.informed.clear();
    answers.reply = [](const QString &) { return false; }; // no restart now
    // The whole file with only the address changed is accepted. The dialog's fields and the
    // configuration take the new address, and the bed grid keeps A.
    dialog->memoIni->setPlainText(QString::fromUtf8(before).replace("10.0.0.1", "10.0.0.9"));
    QTest::mouseClick(dialog->btnSaveConfiguration, Qt::LeftButton);
    EXPECT_EQ(answers.informed, QStringList{"Saved!"});
    EXPECT_TRUE(Mentions(answers.asked, "Restart Halvora?"));
    EXPECT_EQ(dialog->edIpAddress->text(), "10.0.0.9");
    EXPECT_EQ(conf->Corvane().fIpAddress, "10.0.0.9");
    EXPECT_EQ(Cell(0, 0), "A");
}

TEST_F(FormConfigurationTest, TheAdvancedPageShowsAndSavesTheTlsSettings)
{
    // TLS is on with a CA file, and host verification is off.
    WriteIni(QByteArray(StationIni)
                 .replace("[STOMP]\n", "[STOMP]\nSSL=1\nSSL_CA_FILE=/etc/ward/ca.pem\nSSL_VERIFY_HOST=0\n") +
             "[1,1]\nBED=A\n");
    conf = Make();
    OpenOn(*conf, false);
    TTlsSettingsBox &tls = *dialog->boxTls;
    EXPECT_EQ(tls.parentWidget(), dialog->tabAdvanced);
    EXPECT_TRUE(tls.chkSsl->isChecked());
    EXPECT_EQ(tls.edSslCaFile->text(), "/etc/ward/ca.pem");
    EXPECT_FALSE(tls.chkSslVerifyHost->isChecked());

    // The spaces around the certificate path are trimmed when it is saved.
    tls.edSslCertFile->setText(" /etc/ward/station.pem ");
    tls.edSslKeyFile->setText("/etc/ward/station.key");
    tls.chkSslVerifyHost->setChecked(true);
    QTest::mouseClick(dialog->btnSave, Qt::LeftButton);
    TIniFile saved(iniFile);
    for (const auto &[key, value] : {std::pair{"SSL", "1"},
                                     std::pair{"SSL_CA_FILE", "/etc/ward/ca.pem"},
                                     std::pair{"SSL_CERT_FILE", "/etc/ward/station.pem"},
                                     std::pair{"SSL_KEY_FILE", "/etc/ward/station.key"},
                                     std::pair{"SSL_VERIFY_HOST", "1"}})
        EXPECT_EQ(saved.ReadString("STOMP", key, "?"), value) << key;
}

// Saving what the box shows must never weaken what the file meant: a text that
// is neither yes nor no shows the safe side.
TEST_F(FormConfigurationTest, TheTlsBoxReadsEveryYesNoSpellingAndShowsTheSafeSideOtherwise)
{
    const struct {
        const char *ssl, *verifyHost;
        bool sslChecked, verifyChecked;
    } cases[] = {{"Yes", "off", true, false},
                 {"on", "NO", true, false},
                 {"false", "true", false, true},
                 {"sure", "maybe", true, true},
                 {"", "", false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.ssl) + "|" + c.verifyHost);
        // The old dialog is destroyed before WriteIni replaces the file it was opened on.
        dialog.reset();
        WriteIni(QByteArray(StationIni)
                     .replace("[STOMP]\n",
                              QByteArray("[STOMP]\nSSL=") + c.ssl + "\nSSL_VERIFY_HOST=" + c.verifyHost + "\n") +
                 "[1,1]\nBED=A\n");
        conf = Make();
        OpenOn(*conf, false);
        EXPECT_EQ(dialog->boxTls->chkSsl->isChecked(), c.sslChecked);
        EXPECT_EQ(dialog->boxTls->chkSslVerifyHost->isChecked(), c.verifyChecked);
    }
}

// A ward that never set [ESCALATION] gets the defaults; what the nurse
// changes with the mouse and keys is saved there.
TEST_F(FormConfigurationTest, TheAlarmPageShowsAndSavesTheEscalation)
{
    WriteIni(QByteArray(StationIni) + "[1,1]\nBED=A\n");
    conf = Make();
    // Without an [ESCALATION] section, the configuration holds the default-constructed settings.
    EXPECT_EQ(conf->Escalation(), TEscalationSettings{});
    OpenOn(*conf, false);
    dialog->pages->setCurrentWidget(dialog->tabMain);
    TEscalationBox &box = *dialog->boxEscalation;
    ASSERT_TRUE(box.isVisible());
    EXPECT_EQ(box.Values(), TEscalationSettings{});
    EXPECT_FALSE(box.chkRepeat->isEnabled()) << "nothing to repeat without the Help-Me";
    EXPECT_FALSE(box.title().isEmpty());

    // Selecting all first means the typed digits replace the old value instead of being appended
    // to it.
    box.edLow->selectAll();
    QTest::keyClicks(box.edLow, "45");
    box.edHigh->selectAll();
    QTest::keyClicks(box.edHigh, "8");
    // On each box's caption, where a nurse clicks.
    const auto click = [](QCheckBox *aBox) {
        QTest::mouseClick(aBox, Qt::LeftButton, {}, QPoint(30, aBox->height() / 2));
    };
    click(box.chkWard);
    EXPECT_TRUE(box.chkRepeat->isEnabled());
    click(box.chkRepeat);
    click(box.chkStation);
    QTest::mouseClick(dialog->btnSave, Qt::LeftButton);

    TIniFile saved(iniFile);
    // LOW and HIGH are the typed values. MEDIUM, TECHNICAL and BETWEEN_LEVELS keep their defaults,
    // and the three clicks leave ward and repeat on and station off.
    for (const auto &[key, value] : {std::pair{"HIGH", "8"},
                                     std::pair{"MEDIUM", "60"},
                                     std::pair{"LOW", "45"},
                                     std::pair{"TECHNICAL", "0"},
                                     std::pair{"BETWEEN_LEVELS", "20"},
                                     std::pair{"LEVEL_STATION", "0"},
                                     std::pair{"LEVEL_WARD", "1"},
                                     std::pair{"LEVEL_REPEAT", "1"}})
        EXPECT_EQ(saved.ReadString("ESCALATION", key, "?"), value) << key;
    // A fresh configuration read from the saved file reports the same choices.
    const TEscalationSettings read = Make()->Escalation();
    EXPECT_EQ(read.HighDelay, 8);
    EXPECT_TRUE(read.WardLevel && read.RepeatLevel && !read.LocalLevel);
}

// Off by default; the box beside the devices' status icon turns it on, the
// key is written under the layout and read back.
TEST_F(FormConfigurationTest, TheAlarmPageOffersEachBedsAlarmLoad)
{
    WriteIni(QByteArray(StationIni) + "[1,1]\nBED=A\n");
    conf = Make();
    EXPECT_FALSE(conf->Layout().fShowAlarmLoad);
    OpenOn(*conf, false);
    dialog->pages->setCurrentWidget(dialog->tabMain);
    QCheckBox *box = dialog->chkShowAlarmLoad;
    ASSERT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(box->text(), "Show each bed's alarms of the last 24 hours in its header");
    EXPECT_TRUE(box->toolTip().contains("noisiest")) << box->toolTip().toStdString();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(30, box->height() / 2));
    QTest::mouseClick(dialog->btnSave, Qt::LeftButton);

    // The key is written under the current layout's section, LAYOUT_1.
    EXPECT_EQ(TIniFile(iniFile).ReadString("LAYOUT_1", "SHOW_ALARM_LOAD", "?"), "1");
    EXPECT_TRUE(Make()->Layout().fShowAlarmLoad);
}

TEST_F(FormConfigurationTest, ControlF11ShowsAndControlF12HidesTheLayoutAndAdvancedPages)
{
    // Not a system administrator, so pages 2 and 3 start hidden.
    Open("", false);
    dialog->activateWindow();
    // The window must be active for the key presses to reach its shortcuts.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    auto shown = [&] { return dialog->pages->isTabVisible(2) && dialog->pages->isTabVisible(3); };
    EXPECT_FALSE(dialog->pages->isTabVisible(2) || dialog->pages->isTabVisible(3));
    QTest::keyClick(dialog.get(), Qt::Key_F11, Qt::ControlModifier);
    EXPECT_TRUE(shown());
    QTest::keyClick(dialog.get(), Qt::Key_F12, Qt::ControlModifier);
    EXPECT_FALSE(dialog->pages->isTabVisible(2) || dialog->pages->isTabVisible(3));
    // Showing and hiding the pages leaves both password fields masked.
    EXPECT_EQ(dialog->edPsw->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog->edPswNurse->echoMode(), QLineEdit::Password);
}

// Whether the file went or the folder refuses (the TLS settings are the
// first keys written): the user is told why, and nothing restarts.
TEST_F(FormConfigurationTest, ASaveThatCannotBeWrittenIsReportedAndDoesNotRestart)
{
    // Two failures are tried: the settings folder refuses writes, or a folder stands where the
    // file should be.
    for (const bool folderRefuses : {false, true}) {
        SCOPED_TRACE(folderRefuses ? "folder refuses" : "a folder in the file's place");
        answers.informed.clear();
        QFile::remove(iniFile);
        // Removes both the file and any folder left by the previous round, so Open can write the
        // file again.
        QDir(iniFile).removeRecursively();
        Open("[1,1]\nBED=A\n");
        bool told = false;
        // OnSaved must not be called when the save failed.
        dialog->OnSaved = [&] { told = true; };
        std::optional<RefusedSettingsFolder> refused;
        if (folderRefuses)
            refused.emplace(exeDir);
        else
            ASSERT_TRUE(QFile::remove(iniFile) && QDir().mkpath(iniFile)); // nothing can replace it now
        QTest::mouseClick(dialog->btnSave, Qt::LeftButton);
        EXPECT_TRUE(Mentions(answers.informed, folderRefuses ? "halvora.ini: Permission denied" : "Unable to write to"))
            << answers.informed.join('|').toStdString();
        EXPECT_FALSE(told);
        EXPECT_FALSE(dialog->fSaveRequest);
        EXPECT_TRUE(dialog->isVisible());
        // The fixture's starter recorded no start, so no restart was attempted.
        EXPECT_TRUE(starter->starts.empty());
        EXPECT_EQ(ui->terminations, 0);
    }
}
