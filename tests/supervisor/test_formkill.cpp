/*
 * Tests of the supervisor's small window, which runs a TSkorvexWork to its end from the arguments
 * it is given. Each test builds a temporary folder with its own Skorvex.ini, a TSystemProcesses
 * and a work with short timer intervals, then builds the form on that work and shows it. Each test
 * then waits on the work's Finished signal and checks the window, the boxes it showed and any
 * started processes.
 */
#include "DummyProcess.h"
#include "SkorvexTestKit.h"

#include "supervisor/Main.h"
#include "supervisor/uUsage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace halvora::test;

TEST(Formkill, SmallCaptionedWindowShowsTheNameAndEnds)
{
    TSkorvexFolder folder;
    TSystemProcesses system;
    TSkorvexWork work(system, {}, folder.Own(), ShortIntervals());
    const QString name = UniqueName(QStringLiteral("skvx"));
    TFormkill form(work, {name});

    EXPECT_EQ(form.windowTitle(), QStringLiteral("Skorvex"));
    EXPECT_EQ(form.size(), QSize(201, 32));
    EXPECT_FALSE(form.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                                       Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint));
    EXPECT_EQ(form.ProgressText(), QStringLiteral("-"));

    // The spy records only from its construction on, so it must exist before show() starts the
    // work, or an early Finished would be missed.
    QSignalSpy finished(&work, &TSkorvexWork::Finished);
    form.show();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(form.PanelCaption(), name);
    EXPECT_FALSE(form.isVisible());
}

TEST(Formkill, WithoutArgumentsShowsTheUsageThenEnds)
{
    TSkorvexFolder folder;
    TSystemProcesses system;
    TSkorvexWork work(system, {}, folder.Own(), ShortIntervals());
    TFormkill form(work, {});
    QString shown;
    // The usage box is modal: read and dismiss it from inside its loop.
    QTimer dismiss;
    // The usage box runs its own modal event loop; the 20 ms timer still fires inside it, so the
    // box text is copied and the box accepted without blocking the test.
    QObject::connect(&dismiss, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    dismiss.start(20);

    QSignalSpy finished(&work, &TSkorvexWork::Finished);
    form.show();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(shown, SkorvexUsageText());
    EXPECT_FALSE(form.isVisible());
}

TEST(Formkill, HideHidesTheWindowWhileWorking)
{
    TDummyProgram dummy;
    dummy.Start();
    TSkorvexFolder folder;
    TSystemProcesses system;
    TSkorvexWork work(system, {}, folder.Own(), ShortIntervals());
    TFormkill form(
        work,
        {dummy.Name(), QStringLiteral("HIDE"), QStringLiteral("RESTART"), QStringLiteral("DIR=") + dummy.Folder()});
    // Starts at true and is overwritten on every ProgressChanged, so the check fails both when the
    // form was visible at the last progress step and when no progress was ever reported.
    bool visibleAtKill = true;
    QObject::connect(&work, &TSkorvexWork::ProgressChanged, [&] { visibleAtKill = form.isVisible(); });

    QSignalSpy finished(&work, &TSkorvexWork::Finished);
    form.show();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(visibleAtKill);
    // Two starts: the test's own and the one done for RESTART; the last start must carry exactly
    // the single argument HIDE.
    ASSERT_TRUE(dummy.WaitForStarts(2));
    EXPECT_EQ(dummy.Starts().back().arguments, QStringList{QStringLiteral("HIDE")});
}

TEST(Formkill, AFailedElevationIsShownForALimitedTimeOnlyThenEndsWithOne)
{
    // shownMs becomes errorShownMs: at 300 ms an unanswered box has to close itself well before
    // the 3000 ms rescue limit, while at 60000 ms only the hidden run or the OK click can end the
    // run in time.
    const struct {
        const char *label;
        bool hide;
        bool clickOk;
        int shownMs;
        bool boxShown;
    } cases[] = {
        {"hidden: logged, never shown", true, false, 60000, false},
        {"nobody answers", false, false, 300, true},
        {"OK clicked", false, true, 60000, true},
    };
    for (const auto &c : cases) {
        TSkorvexFolder folder;
        TSystemProcesses system;
        TServiceHost host;
        // The host is stubbed: the service pid lookup gives 0 and every elevated start throws
        // EElevatedStart with the text the watcher compares the box against.
        host.ServicePid = [](const QString &) { return 0u; };
        host.RunElevated = [](const QString &) { throw EElevatedStart("elevation was refused"); };
        TSkorvexIntervals intervals = ShortIntervals();
        intervals.errorShownMs = c.shownMs;
        TSkorvexWork work(system, host, folder.Own(), intervals);
        QStringList arguments{UniqueName(QStringLiteral("wardservice")), QStringLiteral("now")};
        if (c.hide)
            arguments << QStringLiteral("HIDE");
        TFormkill form(work, arguments);

        bool boxSeen = false;
        bool rescued = false;
        QElapsedTimer running;
        QTimer watch;
        // boxSeen is true only when a visible box shows that exact text; after 3000 ms any modal
        // widget is closed and flagged as rescued, which fails the case.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto *box = form.findChild<QMessageBox *>(); box && box->isVisible()) {
                boxSeen = box->text() == QStringLiteral("elevation was refused");
                if (c.clickOk)
                    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            }
            // A box that keeps the program waiting is dismissed so the test can go on.
            if (auto *modal = QApplication::activeModalWidget(); modal && running.elapsed() > 3000) {
                rescued = true;
                modal->close();
            }
        });
        watch.start(20);

        QSignalSpy finished(&work, &TSkorvexWork::Finished);
        running.start();
        form.show();
        ASSERT_TRUE(finished.wait(10000)) << c.label;
        EXPECT_EQ(finished.first().first().toInt(), 1) << c.label;
        EXPECT_FALSE(rescued) << c.label;
        EXPECT_LT(running.elapsed(), 3000) << c.label;
        EXPECT_EQ(boxSeen, c.boxShown) << c.label;
        // Lets pending hide and close events run before checking that no box is left visible.
        QCoreApplication::processEvents();
        const QMessageBox *left = form.findChild<QMessageBox *>();
        EXPECT_TRUE(!left || !left->isVisible()) << c.label;
    }
}
