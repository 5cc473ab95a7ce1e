// The password prompt, the column chooser and the monitor chooser.
#include "config/ConfigTestSupport.h"
#include "config/IniFile.h"
#include "config/dialogs/FormCol.h"
#include "config/dialogs/FormMultipleMonitor.h"
#include "config/dialogs/FormPsw.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace halvora::test;

// Each case types the same password and then ends the dialog in a different way. Only Return in
// the field and the OK button count as confirming. Closing the window and Escape both leave
// Confirmed false and Password empty.
TEST(FormPswTest, OnlyOkOrEnterConfirmsAndAnyOtherCloseIsARefusal)
{
    // Pairing each way of finishing with its expected answer lets all four exits run through one
    // set of checks.
    const struct {
        const char *name;
        std::function<void(TFormPsw &)> finish;
        bool confirmed;
    } cases[] = {
        {"enter", [](TFormPsw &f) { QTest::keyClick(f.psw, Qt::Key_Return); }, true},
        {"ok", [](TFormPsw &f) { QTest::mouseClick(f.btnOK, Qt::LeftButton); }, true},
        {"window closed", [](TFormPsw &f) { f.close(); }, false},
        {"escape", [](TFormPsw &f) { QTest::keyClick(f.psw, Qt::Key_Escape); }, false},
    };
    for (const auto &c : cases) {
        TFormPsw form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QTest::keyClicks(form.psw, "Nurse1");
        // The masking is checked before the dialog is finished, so it holds for every exit in the
        // table.
        EXPECT_EQ(form.psw->echoMode(), QLineEdit::Password);
        c.finish(form);
        EXPECT_FALSE(form.isVisible()) << c.name;
        EXPECT_EQ(form.Confirmed(), c.confirmed) << c.name;
        EXPECT_EQ(form.Password(), c.confirmed ? "Nurse1" : "") << c.name;
        // After a confirmation the field itself is cleared, so the typed text survives only in
        // Password(). After a refusal the field's content is not checked.
        EXPECT_TRUE(form.psw->text().isEmpty() || !c.confirmed) << c.name;
        form.show(); // a new showing forgets the last answer
        EXPECT_EQ(form.Password(), "");
        EXPECT_FALSE(form.Confirmed());
    }
}

// Column() starts at "1" and returns the field's value after OK. SetColumn clamps to the field's
// range, so "12" reads back as "8". After Cancel, Column() returns an empty string.
TEST(FormColTest, CancelGivesAnEmptyTextAndOkTheNumber)
{
    TformCol chooser;
    EXPECT_EQ(chooser.Column(), "1");
    chooser.SetColumn("3");
    chooser.show();
    QTest::mouseClick(chooser.btnOK, Qt::LeftButton);
    EXPECT_EQ(chooser.Column(), "3");
    chooser.SetColumn("12");
    EXPECT_EQ(chooser.Column(), "8"); // the field holds 1 to 8
    chooser.show();
    QTest::mouseClick(chooser.btnCancel, Qt::LeftButton);
    EXPECT_EQ(chooser.Column(), "");
    EXPECT_FALSE(chooser.isVisible());
}

class MonitorChooserTest : public ConfigFixture {};

// Six monitors push the buttons into a second row, which makes the dialog 190 pixels taller than
// the four-monitor one. Buttons 5 and 6 sit at y 260 and are 170 square, 20 from the left edge and
// 190 apart (x 20 and 210).
TEST_F(MonitorChooserTest, SixMonitorsMakeASecondRowAndAClickStoresTheChoiceAtOnce)
{
    monitors = 6;
    WriteIni("[SETTING]\nFORMAT_LAYOUT=1\n[LAYOUT_1]\nMONITOR=1\n");
    auto conf = Make();
    QList<QRect> desktop;
    for (int i = 0; i < 6; ++i)
        desktop << QRect(i * 1920, 0, 1920, 1080);
    // Built only to compare heights against, so its callback is empty.
    TformMultipleMonitor four(*conf, desktop.mid(0, 4), {});
    std::vector<int> moved;
    TformMultipleMonitor chooser(*conf, desktop, [&](int monitor) { moved.push_back(monitor); });
    EXPECT_EQ(chooser.height() - four.height(), 190);
    EXPECT_EQ(chooser.MonitorButton(5)->geometry(), QRect(20, 260, 170, 170));
    EXPECT_EQ(chooser.MonitorButton(6)->geometry(), QRect(210, 260, 170, 170));
    EXPECT_EQ(chooser.MonitorButton(6)->text(), "6");

    chooser.move(100, 100); // on monitor 1
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    // A click stores the choice at once, so no Save button is shown.
    EXPECT_FALSE(chooser.btnSave->isVisible());
    EXPECT_EQ(chooser.NewPosition(), -1);
    // The button for the monitor the window stands on is disabled: x 100 lies inside the first
    // 1920-wide rectangle.
    EXPECT_FALSE(chooser.MonitorButton(1)->isEnabled());
    EXPECT_TRUE(chooser.MonitorButton(3)->isEnabled());

    // One click writes MONITOR to the layout section, calls the callback once with the number, and
    // moves the disabled state from button 1 to button 3.
    QTest::mouseClick(chooser.MonitorButton(3), Qt::LeftButton);
    EXPECT_EQ(chooser.NewPosition(), 3);
    EXPECT_EQ(moved, std::vector<int>{3});
    EXPECT_EQ(TIniFile(iniFile).ReadString("LAYOUT_1", "MONITOR", ""), "3");
    EXPECT_FALSE(chooser.MonitorButton(3)->isEnabled());
    EXPECT_TRUE(chooser.MonitorButton(1)->isEnabled());
    QTest::mouseClick(chooser.btnExit, Qt::LeftButton);
    EXPECT_FALSE(chooser.isVisible());
}
