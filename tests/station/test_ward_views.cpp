// The ward views' widgets with real clicks: help popups.
#include "station/views/HelpMePopups.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QRect kWork(0, 0, 1920, 1040);

struct PopupBook {
    QStringList events;
    std::function<void(const QString &)> pendingDone;
    THelpMePopups popups{[] { return kWork; },
                         [this](const QString &aGuid, bool aBlue, std::function<void(const QString &)> aDone) {
                             events << "confirm " + aGuid + (aBlue ? " blue" : "");
                             pendingDone = std::move(aDone);
                         },
                         [this] { events << "stop sound"; }};
};

THelpMeCall Call(const QString &aGuid, bool aBlue = false)
{
    return {aGuid, aBlue, "12", "ICU", "Nurse A", "10:20"};
}

} // namespace

TEST(HelpMePopups, CascadeTextsAndOneWindowPerCall)
{
    PopupBook book;
    std::vector<TPopupHelpMeForm *> shown;
    for (int n = 0; n < 3; ++n)
        shown.push_back(book.popups.ShowHelpMePopup(Call(QString("G%1").arg(n), n == 2)));
    const QPoint centre((1920 - 536) / 2, (1040 - 264) / 2);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(shown[n]->pos(), centre + QPoint(25 * n, 25 * n)) << n;
    EXPECT_EQ(shown[2]->TitleText(), "BLUE CODE - 12 - ICU");
    EXPECT_EQ(shown[2]->LineTexts(), "BLUE CODE\nHelp me requested from: Nurse A\nRiceved at: 10:20");
    EXPECT_EQ(shown[0]->TitleText(), "HELP ME - 12 - ICU");

    EXPECT_EQ(book.popups.ShowHelpMePopup(Call("G1")), shown[1]) << "a repeated call opens no second window";
    EXPECT_EQ(book.popups.HelpMePopups().size(), 3u);

    auto *notice = book.popups.ShowHelpMeInChargePopup(true, "12", "7001,Nurse B", "10:21");
    EXPECT_EQ(notice->pos(), centre) << "each kind cascades on its own";
    EXPECT_EQ(notice->TitleText(), "BLUE CODE");
    EXPECT_EQ(notice->LineTexts(), "Help request taken in charge by: 7001,Nurse B\nBedName: 12\nAt: 10:21");
    QTest::mouseClick(notice->OkButton(), Qt::LeftButton);
    EXPECT_TRUE(book.popups.InChargePopups().empty());
    EXPECT_EQ(TakerPin("7001,Nurse B"), "7001");
    EXPECT_EQ(TakerPin("7001"), "7001");
    for (auto *p : shown)
        p->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(HelpMePopups, DismissStopsSoundConfirmClosesOnlyOnceSent)
{
    PopupBook book;
    QPointer<TPopupHelpMeForm> dismissed = book.popups.ShowHelpMePopup(Call("D"));
    QTest::mouseClick(dismissed->DismissButton(), Qt::LeftButton);
    EXPECT_EQ(book.events, QStringList({"stop sound"}));
    EXPECT_TRUE(book.popups.HelpMePopups().empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dismissed.isNull()) << "released after its own click";

    book.events.clear();
    QPointer<TPopupHelpMeForm> popup = book.popups.ShowHelpMePopup(Call("C", true));
    QTest::mouseClick(popup->ConfirmButton(), Qt::LeftButton);
    EXPECT_EQ(book.events, QStringList({"confirm C blue"}));
    EXPECT_FALSE(popup->ConfirmButton()->isEnabled()) << "one take-in-charge at a time";
    book.pendingDone("broker unreachable");
    ASSERT_FALSE(popup.isNull());
    EXPECT_TRUE(popup->isVisible()) << "a call not sent stays in front of the nurse";
    EXPECT_TRUE(popup->ErrorText().contains("broker unreachable"));
    EXPECT_EQ(book.popups.HelpMePopups().size(), 1u);

    QTest::mouseClick(popup->ConfirmButton(), Qt::LeftButton);
    book.pendingDone(QString());
    EXPECT_TRUE(book.popups.HelpMePopups().empty());
    EXPECT_EQ(book.events, QStringList({"confirm C blue", "confirm C blue"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popup.isNull());

    QPointer<TPopupHelpMeForm> unassigned = new TPopupHelpMeForm(Call("U"), nullptr, nullptr);
    unassigned->show();
    QTest::mouseClick(unassigned->ConfirmButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(unassigned.isNull()) << "closes without a confirm handler";
}
