// The status window as splash and as restart countdown, and the
// wrong-version window, with real clicks.
#include "station/StationTestSupport.h"
#include "station/StatusWindow.h"
#include "station/WrongVersionForm.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

using station_test::WaitFor;

TEST(StationWindows, SplashClosesOnItsFirstTickOrWhenTheBedListArrives)
{
    TFormStatus status;
    status.MakeSplash(true);
    EXPECT_TRUE(status.IsVisible());
    EXPECT_FALSE(status.btnStop->isVisible());
    EXPECT_TRUE(WaitFor([&] { return !status.isVisible(); }, 2500)) << "about one second as a splash";
    EXPECT_FALSE(status.IsVisible());

    status.MakeSplash(true);
    status.MakeSplash(false); // the bed list arrived
    EXPECT_FALSE(status.isVisible());
    EXPECT_FALSE(status.IsVisible());
}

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
    WaitFor([] { return false; }, 1200);
    QTest::mouseClick(status.btnStop, Qt::LeftButton);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(status.isVisible());
    WaitFor([] { return false; }, 6000);
    EXPECT_EQ(restarts, 0);
}

TEST(StationWindows, WrongVersionShowsBothVersionsAndOkAccepts)
{
    TWrongVersionForm form("9.9.9", "2.4.1");
    form.show();
    EXPECT_EQ(form.MessageText(),
              "Halvora version is not compatible with Corvane Server version\nHLV: 2.4.1\nCorvane: 9.9.9");
    bool accepted = false;
    QObject::connect(&form, &QDialog::accepted, [&] { accepted = true; });
    QTest::mouseClick(form.btnOK, Qt::LeftButton);
    EXPECT_TRUE(accepted);
}
