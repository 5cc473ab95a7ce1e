#include "DummyProcess.h"
#include "SkorvexTestKit.h"

#include "supervisor/Main.h"
#include "supervisor/uUsage.h"

#include <QApplication>
#include <QMessageBox>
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
    EXPECT_FALSE(form.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint
                                       | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint));
    EXPECT_EQ(form.ProgressText(), QStringLiteral("-"));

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
    TFormkill form(work, {dummy.Name(), QStringLiteral("HIDE"), QStringLiteral("RESTART"),
                          QStringLiteral("DIR=") + dummy.Folder()});
    bool visibleAtKill = true;
    QObject::connect(&work, &TSkorvexWork::ProgressChanged, [&] { visibleAtKill = form.isVisible(); });

    QSignalSpy finished(&work, &TSkorvexWork::Finished);
    form.show();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(visibleAtKill);
    ASSERT_TRUE(dummy.WaitForStarts(2));
    EXPECT_EQ(dummy.Starts().back().arguments, QStringList{QStringLiteral("HIDE")});
}
