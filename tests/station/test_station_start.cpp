// What a station shows as it starts, on the real broker with the ward
// simulator and no window manager: the first-start advice on the shown main
// window with the station's own prompts, and a settings folder the station
// may not write.
#include "station/ModalAnswers.h"
#include "station/StationHarness.h"
#include "station/StationTestSupport.h"

#include "broker/BrokerAddress.h"
#include "config/ConfigTestSupport.h"
#include "config/uConfiguration.h"
#include "l10n/fmResourceLocalizer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWindow>

using namespace station_harness;
using halvora::test::RefusedSettingsFolder;
using station_test::ModalAnswers;
using station_test::WaitFor;

namespace {

TStationOptions Options()
{
    TStationOptions options;
    options.Host = halvora::test::brokerHost();
    options.BrokerPort = halvora::test::brokerPort();
    return options;
}

bool Registered(TMainForm &aForm)
{
    return WaitFor([&] { return aForm.Registered() && aForm.ListenersRunning(); }, 30000);
}

int VisibleMessageBoxes()
{
    int count = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        count += window->isVisible() && qobject_cast<QMessageBox *>(window) ? 1 : 0;
    return count;
}

} // namespace

// A first start (the shipped defaults installed) with the station's own
// prompts: the advice opens only once the main window shows, on it (its
// parent, and its transient parent for the display), and names the password
// a new configuration has. Registration, which here asks for the ward, asks
// only once the advice is answered, and completes.
TEST(StationStart, TheFirstStartAdviceOpensOnTheShownWindowAndRegistrationFollowsItsAnswer)
{
    TStationOptions options = Options();
    options.Department.clear(); // the server offers its wards
    const TStationFolder folder(options);
    // This folder's settings are the shipped defaults, and there is no halvora.ini yet.
    ASSERT_TRUE(QFile::remove(folder.Path() + "def/halvora.ini"));
    ASSERT_TRUE(QFile::rename(folder.Path() + "halvora.ini", folder.Path() + "def/halvora.ini"));
    TWardsim sim(folder.WardsimDestinations());
    ASSERT_TRUE(sim.WaitListening()) << sim.Log().toStdString();

    QtStationPrompts prompts;
    TStation station(folder, prompts);
    TMainForm &form = station.Form();
    EXPECT_EQ(VisibleMessageBoxes(), 0) << "nothing opens before the window shows";

    struct {
        bool OnWindow = false;
        bool TransientForWindow = false;
        bool WindowShown = false;
        bool Registered = true;
    } advice;
    ModalAnswers answers({{"QMessageBox",
                           [&](QWidget &aBox) {
                               advice.OnWindow = aBox.parentWidget() == &form;
                               advice.TransientForWindow =
                                   aBox.windowHandle() && aBox.windowHandle()->transientParent() == form.windowHandle();
                               advice.WindowShown = form.isVisible();
                               advice.Registered = form.Registered();
                               QTest::mouseClick(static_cast<QMessageBox &>(aBox).button(QMessageBox::Ok),
                                                 Qt::LeftButton);
                           }},
                          {"TfrmRequestDepartment", [](QWidget &aPrompt) {
                               auto *wards = aPrompt.findChild<QComboBox *>("DepartmentComboBox");
                               wards->setCurrentIndex(wards->findText("ICU"));
                               QTest::mouseClick(aPrompt.findChild<QPushButton *>("btnConfirm"), Qt::LeftButton);
                           }}});
    form.show();
    ASSERT_TRUE(Registered(form)) << answers.Seen.join('|').toStdString() << sim.Log().toStdString();
    EXPECT_TRUE(answers.Done());
    ASSERT_EQ(answers.Seen.size(), 2) << answers.Seen.join('|').toStdString();
    EXPECT_TRUE(answers.Seen[0].startsWith("To start you need to configure the Beds")) << answers.Seen[0].toStdString();
    EXPECT_TRUE(answers.Seen[0].contains("Password: 403172")) << "the password a new configuration has";
    EXPECT_EQ(answers.Seen[1], "Request Department");
    EXPECT_TRUE(advice.OnWindow);
    EXPECT_TRUE(advice.TransientForWindow);
    EXPECT_TRUE(advice.WindowShown);
    EXPECT_FALSE(advice.Registered) << "the ward is asked for after the advice is answered";
    EXPECT_TRUE(folder.IniText().contains("DEPARTMENT=ICU"));
}

// halvora.ini in a folder the station's user may not write: the station
// starts on what it reads (the load's own default write is refused),
// registers (the PIN the server hands out cannot be stored either), runs on,
// and says once, on its window and in its language, which file and why.
TEST(StationStart, ASettingsFolderThatCannotBeWrittenStartsTheStationAndIsToldOnce)
{
    TStationOptions options = Options();
    options.Language = QStringLiteral("de");
    const TStationFolder folder(options);
    TWardsim sim(folder.WardsimDestinations());
    ASSERT_TRUE(sim.WaitListening()) << sim.Log().toStdString();
    const QString before = folder.IniText();
    const RefusedSettingsFolder refused(folder.Path());

    RecordingPrompts prompts;
    TStation station(folder, prompts);
    TMainForm &form = station.Form();
    EXPECT_TRUE(prompts.Messages.isEmpty()) << "told once the window shows";
    form.show();
    ASSERT_TRUE(Registered(form)) << sim.Log().toStdString();
    EXPECT_FALSE(GetConfiguration().Corvane().fPIN.isEmpty()) << "the server's PIN, kept in memory";
    ASSERT_TRUE(WaitFor([&] { return !prompts.Messages.isEmpty(); }, 2000));
    WaitFor([] { return false; }, 300);

    const QString german = TDAResourceLocalizer::GetString(TDAResourceLocalizer::GetOffset("de"), 326);
    const QString expected = TDAResourceLocalizer::MessageText(german).arg(
        QDir::toNativeSeparators(folder.Path() + "halvora.ini"), QStringLiteral("Permission denied"));
    EXPECT_EQ(prompts.Messages, QStringList{expected});
    EXPECT_TRUE(expected.contains("kann nicht geschrieben werden")) << expected.toStdString();
    EXPECT_FALSE(station.Terminated());
    EXPECT_FALSE(form.Ending());
    EXPECT_EQ(folder.IniText(), before);
}
