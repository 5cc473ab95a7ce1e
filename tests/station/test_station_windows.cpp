// The status window as splash and as restart countdown, the wrong-version
// window and the station's prompts, with real clicks.
#include "station/ModalAnswers.h"
#include "station/StationEnvironment.h"
#include "station/StationPrompts.h"
#include "station/StationTestSupport.h"
#include "station/StatusWindow.h"
#include "station/WrongVersionForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using station_test::ModalAnswers;
using station_test::WaitFor;

// MakeSplash(true) shows the window as a splash without the stop button. It must hide by itself on
// its first tick, and MakeSplash(false) must hide it at once.
TEST(StationWindows, SplashClosesOnItsFirstTickOrWhenTheBedListArrives)
{
    TFormStatus status;
    status.MakeSplash(true);
    EXPECT_TRUE(status.IsVisible());
    EXPECT_FALSE(status.btnStop->isVisible());
    // The 2500 ms bound leaves room over the roughly one-second splash.
    EXPECT_TRUE(WaitFor([&] { return !status.isVisible(); }, 2500)) << "about one second as a splash";
    EXPECT_FALSE(status.IsVisible());

    status.MakeSplash(true);
    status.MakeSplash(false); // the bed list arrived
    EXPECT_FALSE(status.isVisible());
    EXPECT_FALSE(status.IsVisible());
}

// DoRestart = true turns the same window into a restart countdown. The stop button shows, and
// MakeSplash(false), as a tile would call it, leaves the window open.
TEST(StationWindows, CountdownRestartsOnItsSixthTickAndASplashCloseDoesNotCancelIt)
{
    TFormStatus status;
    int restarts = 0;
    status.OnRestart = [&] { ++restarts; };
    status.DoRestart = true;
    status.MakeSplash(true);
    EXPECT_TRUE(status.btnStop->isVisible());
    status.MakeSplash(false); // a tile closing the splash
    EXPECT_TRUE(status.isVisible());
    // This waits up to 7 s for Seconds() to reach 5. OnRestart must still not have run; it must
    // then run exactly once within the next 2.5 s, and the window hides.
    WaitFor([&] { return status.Seconds() >= 5; }, 7000);
    EXPECT_EQ(restarts, 0) << "not before the sixth tick";
    ASSERT_TRUE(WaitFor([&] { return restarts == 1; }, 2500));
    EXPECT_FALSE(status.isVisible());
}

TEST(StationWindows, StopButtonStopsTheRestart)
{
    TFormStatus status;
    int restarts = 0;
    int stops = 0;
    status.OnRestart = [&] { ++restarts; };
    status.OnStopRestart = [&] { ++stops; };
    status.DoRestart = true;
    status.MakeSplash(true);
    // 1.2 s lets at least one countdown tick pass before Stop is clicked.
    WaitFor([] { return false; }, 1200);
    QTest::mouseClick(status.btnStop, Qt::LeftButton);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(status.isVisible());
    // 6 s is longer than the rest of the countdown, so a restart that was only delayed would have
    // shown up here.
    WaitFor([] { return false; }, 6000);
    EXPECT_EQ(restarts, 0);
}

TEST(StationWindows, WrongVersionShowsBothVersionsAndOkAccepts)
{
    // The expected text shows the argument order: the first argument is the server's version
    // (Corvane: 9.9.9) and the second is the station's (HLV: 2.4.1).
    TWrongVersionForm form("9.9.9", "2.4.1");
    form.show();
    EXPECT_EQ(form.MessageText(),
              "Halvora version is not compatible with Corvane Server version\nHLV: 2.4.1\nCorvane: 9.9.9");
    bool accepted = false;
    QObject::connect(&form, &QDialog::accepted, [&] { accepted = true; });
    QTest::mouseClick(form.btnOK, Qt::LeftButton);
    EXPECT_TRUE(accepted);
}

namespace {

// Replaces the field's text with aText and presses Return, which submits the prompt. If the edit
// is not found, the ASSERT leaves only this helper, and the modal is left unanswered.
void Type(QWidget &aPrompt, const char *aEdit, const QString &aText)
{
    auto *edit = aPrompt.findChild<QLineEdit *>(aEdit);
    ASSERT_TRUE(edit);
    edit->clear();
    QTest::keyClicks(edit, aText);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Message boxes and the station's prompts are QDialogs, so accept() closes either one as OK.
void Accept(QWidget &aWindow)
{
    static_cast<QDialog &>(aWindow).accept();
}

// reject() works like Cancel or closing the window.
void Reject(QWidget &aWindow)
{
    static_cast<QDialog &>(aWindow).reject();
}

// Presses the named button with a real mouse click, so the button's own checks run.
void Click(QWidget &aWindow, const char *aButton)
{
    QTest::mouseClick(aWindow.findChild<QPushButton *>(aButton), Qt::LeftButton);
}

} // namespace

// ModalAnswers answers each modal in the order listed and records each one's title or text in
// Seen. Done() tells whether every answer was used.
TEST(StationPrompts, TheStationAsksWithItsOwnPromptsAndTheirChecks)
{
    QtStationPrompts prompts;
    {
        // The first address has an octet above 255, which gives "Invalid IP Address". The empty
        // entry gives "Please, Insert the Server Ip Address". Only the third entry is returned.
        ModalAnswers answers(
            {{"TfrmRequestServerIpAddress", [](QWidget &w) { Type(w, "ServerIpAddressEdit", "256.1.1.1"); }},
             {"QMessageBox", Accept},
             {"TfrmRequestServerIpAddress", [](QWidget &w) { Type(w, "ServerIpAddressEdit", ""); }},
             {"QMessageBox", Accept},
             {"TfrmRequestServerIpAddress", [](QWidget &w) { Type(w, "ServerIpAddressEdit", "10.1.20.5"); }}});
        EXPECT_EQ(prompts.AskServerAddress(), QString("10.1.20.5"));
        EXPECT_EQ(answers.Seen,
                  QStringList({"Request Server Ip Address",
                               "Invalid IP Address",
                               "Request Server Ip Address",
                               "Please, Insert the Server Ip Address",
                               "Request Server Ip Address"}));
    }
    {
        // Cancel gives nullopt and no retry: this list holds one answer, and Done() confirms it
        // was used.
        ModalAnswers answers({{"TfrmRequestServerIpAddress", Reject}});
        EXPECT_EQ(prompts.AskServerAddress(), std::nullopt) << "Cancel: the caller ends the station";
        EXPECT_TRUE(answers.Done());
    }
    {
        // An empty first entry: Confirm names what is missing and the prompt stays.
        ModalAnswers answers({{"TfrmRequestDepartment", [](QWidget &w) { Click(w, "btnConfirm"); }},
                              {"QMessageBox", Accept},
                              {"TfrmRequestDepartment", [](QWidget &w) {
                                   // ",ICU,CARDIO," splits into "", "ICU", "CARDIO", "", so index
                                   // 0 is the empty entry and index 2 is CARDIO.
                                   w.findChild<QComboBox *>("DepartmentComboBox")->setCurrentIndex(2);
                                   Click(w, "btnConfirm");
                               }}});
        EXPECT_EQ(prompts.ChooseDepartment(",ICU,CARDIO,"), QString("CARDIO"));
        EXPECT_EQ(answers.Seen, QStringList({"Request Department", "Please Choose Department", "Request Department"}));
    }
    {
        ModalAnswers answers({{"TFormPsw", [](QWidget &w) { Type(w, "psw", "Ward7"); }}});
        EXPECT_EQ(prompts.AskPassword(), QString("Ward7"));
        EXPECT_EQ(answers.Seen, QStringList{"Authentication"});
    }
}

// Messages of the configuration and of the station come before a prompt: a
// modal prompt on top would hide them and block their OK.
TEST(StationPrompts, OpenMessagesAreAnsweredBeforeAPromptShows)
{
    // One message comes from the configuration's ui and one from the prompts. Both are still open
    // when AskServerAddress is called.
    const TConfigurationEnvironment environment = StationConfigurationEnvironment();
    environment.ui->ShowMessage("halvora.ini cannot be read");
    QtStationPrompts prompts;
    prompts.ShowMessage("skorvex not found");
    bool messagesOpenUnderPrompt = true;
    ModalAnswers answers(
        {{"QMessageBox", Accept}, {"QMessageBox", Accept}, {"TfrmRequestServerIpAddress", [&](QWidget &w) {
                                                                // The flag is reset when the prompt appears and set
                                                                // again if any message box is still visible at that
                                                                // moment.
                                                                messagesOpenUnderPrompt = false;
                                                                for (QWidget *window : QApplication::topLevelWidgets())
                                                                    messagesOpenUnderPrompt |=
                                                                        window->isVisible() &&
                                                                        qobject_cast<QMessageBox *>(window);
                                                                Reject(w);
                                                            }}});
    EXPECT_EQ(prompts.AskServerAddress(), std::nullopt);
    EXPECT_EQ(answers.Seen,
              QStringList({"halvora.ini cannot be read", "skorvex not found", "Request Server Ip Address"}));
    EXPECT_FALSE(messagesOpenUnderPrompt);
}
