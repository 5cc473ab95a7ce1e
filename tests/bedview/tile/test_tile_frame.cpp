// The tile widget with real clicks: rows, anchors, header, timer and the
// services it hands its work to.
#include "TileTestKit.h"

#include "bedview/markup/THTMLabel.h"
#include "bedview/markup/THTMListBox.h"
#include "bedview/markup/uCommonData.h"
#include "bedview/tile/frmBed.h"
#include "markup/FreshListDrawing.h"
#include "protocol/uMessaging.h"
#include "protocol/uStompHeadersFactory.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <map>

#include <gtest/gtest.h>

using namespace tile_test;

namespace {

// Unlike the escalation tests' poster, this one never calls the completion, so no request is ever
// answered here.
struct RecordingPoster final : IRequestPoster {
    void Post(TOutgoingRequest aRequest, TRequestDone) override { Posted.push_back(std::move(aRequest)); }
    std::vector<TOutgoingRequest> Posted;
};

struct RecordingJournal final : IJournalSink {
    void Record(TJournalEvent aEvent) override { Events.push_back(std::move(aEvent)); }
    // "alarm_painted A1" for each painted row, in order.
    QStringList Painted() const
    {
        // Keeps only the AlarmPainted events, in the order they were recorded. Each is written as
        // "alarm_painted <GUID>".
        QStringList painted;
        for (const TJournalEvent &e : Events)
            if (e.Kind == TJournalKind::AlarmPainted)
                painted << JournalKindName(e.Kind) + u' ' + e.Guid;
        return painted;
    }
    std::vector<TJournalEvent> Events;
};

struct RecordingSound final : ITileSound {
    void PlaySound(const QString &aSoundFile, TSoundEvent aEvent, TSoundStarted) override
    {
        Calls << QStringLiteral("play %1 %2").arg(SoundEventName(aEvent), aSoundFile);
    }
    void StopSound() override { Calls << QStringLiteral("stop"); }
    QStringList Calls;
};

class TileFrame : public ::testing::Test {
protected:
    // The frame is built unshown, so tests that need painting call show(). Its clock returns the
    // fixture's Now, which lets a test move time by assigning Now. A non-zero aViewRefreshMs makes
    // view updates wait, as the storm tests show. The confirm callback logs each question and
    // answers with ConfirmAnswer. The 3 reappears in the object name "Bed3".
    std::unique_ptr<TBedFrame> Make(const QString &aName, TTileSettings aSettings = Settings(), int aViewRefreshMs = 0,
                                    IJournalSink *aJournal = nullptr)
    {
        auto frame = std::make_unique<TBedFrame>(nullptr,
                                                 aName,
                                                 3,
                                                 Common,
                                                 TBedFrameServices{std::move(aSettings),
                                                                   Poster,
                                                                   Sound,
                                                                   Bus,
                                                                   [this] { return Now; },
                                                                   {},
                                                                   aViewRefreshMs,
                                                                   {},
                                                                   [this](const QString &aQuestion) {
                                                                       Questions << aQuestion;
                                                                       return ConfirmAnswer;
                                                                   },
                                                                   {},
                                                                   aJournal});
        frame->resize(600, 300);
        return frame;
    }

    // The viewport point of the first anchor of a row whose href starts so.
    static QPoint AnchorPoint(THTMListBox &aList, int aRow, const QString &aPrefix)
    {
        // Scans the row's rectangle in 2 px steps, top to bottom and left to right. It returns the
        // first point whose anchor starts with aPrefix, or (-1, -1) when there is none, so callers
        // check x >= 0.
        const QRect rect = aList.itemRect(aRow);
        for (int y = rect.top(); y <= rect.bottom(); y += 2)
            for (int x = rect.left(); x <= rect.right(); x += 2)
                if (aList.anchorAt(QPoint(x, y)).startsWith(aPrefix))
                    return QPoint(x, y);
        return QPoint(-1, -1);
    }

    // A nurse's click: once the row has stood still under the pointer long
    // enough for it to count (a row that just moved there does not).
    static void ClickWhenStill(THTMListBox &aList, QPoint aPoint)
    {
        // Moves the pointer first, then waits up to 3 s for the list to accept a press at that
        // point, and only then clicks.
        QTest::mouseMove(aList.viewport(), aPoint);
        ASSERT_TRUE(QTest::qWaitFor([&] { return aList.pressWouldCount(aPoint); }, 3000));
        QTest::mouseClick(aList.viewport(), Qt::LeftButton, {}, aPoint);
    }

    // Wraps each posted request as a Request action so Describe renders it in the same short form
    // as the action tests, such as "confirm G-A1" or "request ch1 G-A1".
    QStringList Requests() const
    {
        TTileActions actions;
        for (const TOutgoingRequest &r : Poster.Posted)
            actions.push_back({TTileAction::TKind::Request, {}, {}, r, {}});
        return Describe(actions);
    }

    Tdm_CommonData Common;
    RecordingPoster Poster;
    RecordingSound Sound;
    TMessageManager Bus;
    // Noon() unless a test moves it; the frame's clock reads this value.
    QDateTime Now = Noon();
    QStringList Questions;
    // The answer the confirm callback gives; the Code Blue test turns it off to refuse.
    bool ConfirmAnswer = true;
};

// The settings given to the frame end up in the shared common data: ColDevice 170 is read back
// there. A TimerClose of 60 s runs the close timer every 60 000 ms.
TEST_F(TileFrame, CreationNamesColoursAndHeader)
{
    TTileSettings s = Settings();
    s.ColDevice = 170;
    s.TimerClose = 60;
    auto frame = Make(QStringLiteral("B1"), s);
    EXPECT_EQ(frame->objectName(), "Bed3");
    EXPECT_EQ(frame->BedName(), "B1");
    EXPECT_EQ(frame->Hint(), "B1");
    EXPECT_EQ(Common.ColDevice(), 170);
    for (const char *name : {"BedPanel", "HTMLHeader", "HTMLImageCamera", "HTMLImage", "ImageDetail", "AlarmsListBox"})
        EXPECT_NE(frame->findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(frame->AlarmsListBox()->palette().color(QPalette::Base), QColor(Qt::black));
    EXPECT_EQ(frame->AlarmsListBox()->palette().color(QPalette::Text), QColor(Qt::white));
    EXPECT_EQ(frame->HTMLHeader()->HTMLText(), " B1 ");
    EXPECT_EQ(frame->HTMLHeader()->Hint(), "empty|BED_ERROR||clBlack|clWhite|");
    EXPECT_TRUE(frame->TimerClose().isActive());
    EXPECT_EQ(frame->TimerClose().interval(), 60000);

    // A bed named "_" gets no visible header panel, even once the frame is shown.
    auto headless = Make(QStringLiteral("_"));
    headless->show();
    EXPECT_FALSE(headless->BedPanel()->isVisible());
}

// What a nurse sees from across the room is the header's painted colour.
TEST_F(TileFrame, HeaderIsPaintedInTheSeverityColour)
{
    // No-connection alarms are painted in the same red as high-severity ones.
    const struct {
        TAlarmSeverity severity;
        QColor colour;
    } cases[] = {{asHigh, QColor(0xCC, 0, 0)},
                 {asMedium, QColor(0xFF, 0x6D, 0x09)},
                 {asLow, QColor(0xFF, 0xFF, 0)},
                 {asTechnical, QColor(0, 0xFF, 0xFF)},
                 {asNoConnection, QColor(0xCC, 0, 0)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.severity));
        auto frame = Make(QStringLiteral("B1"));
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        frame->OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A1"), c.severity));
        // Grabs the header panel as painted. Three points 2 px above its bottom edge are sampled,
        // at the left, the middle and the right, because that edge lies under the name, the
        // pictures and the detail button alike.
        const QImage header = frame->BedPanel()->grab().toImage();
        ASSERT_FALSE(header.isNull());
        // Along the bottom edge, under the bed name, the pictures and the detail button.
        for (int x : {2, header.width() / 2, header.width() - 3})
            EXPECT_EQ(header.pixelColor(x, header.height() - 2), c.colour) << x;
    }
}

// The alarm's moment is when the station received it (stamped on arrival),
// in its receipt and its header time; the clock stands in only without a stamp.
TEST_F(TileFrame, AnAlarmIsDatedWhenTheStationReceivedIt)
{
    // The stamp is 65 s before noon and the clock reads an hour after noon. A stamped alarm must
    // use the stamp; an unstamped one falls back to the clock.
    const QDateTime received = Noon().addSecs(-65);
    Now = Noon().addSecs(3600);
    const struct {
        bool stamped;
        QDateTime expected;
    } cases[] = {{true, received}, {false, Noon().addSecs(3600)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stamped);
        Poster.Posted.clear();
        auto frame = Make(QStringLiteral("B1"));
        auto alarm = Alarm(QStringLiteral("A1"));
        alarm->SetTimeAlarmReceived(c.stamped ? received : QDateTime());
        frame->OnStompNotificationAlarmMessage(std::move(alarm));
        ASSERT_EQ(Poster.Posted.size(), 1u);
        // The receipt's "datereceive" header, the tile's HH:mm:ss alarm time and the stored record
        // must all carry the same moment.
        EXPECT_EQ(Poster.Posted[0].Headers->Value(QStringLiteral("datereceive")),
                  TStompHeadersFactory::RequestTimeStamp(c.expected));
        EXPECT_EQ(frame->State().AlarmTime(), c.expected.toString(QStringLiteral("HH:mm:ss")));
        EXPECT_EQ(frame->AlarmRecord(0)->TimeAlarmReceived(), c.expected);
    }
}

TEST_F(TileFrame, ClickOnTakeChargeSendsTheRequestAndTheAnswerMarksTheRow)
{
    auto frame = Make(QStringLiteral("B1"));
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    // On arrival, the tile sends a confirm request for the alarm's GUID and plays the alarm sound.
    frame->OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A1")));
    EXPECT_EQ(Requests(), QStringList{"confirm G-A1"});
    EXPECT_EQ(Sound.Calls, QStringList{"play alarm alarm.wav"});
    ASSERT_EQ(frame->AlarmsListBox()->count(), 1);
    EXPECT_EQ(frame->AlarmRecord(0)->AlarmId(), "A1");

    THTMListBox &list = *frame->AlarmsListBox();
    const QPoint tic = AnchorPoint(list, 0, QStringLiteral("takecharge:"));
    ASSERT_GE(tic.x(), 0) << list.itemText(0).toStdString();
    ClickWhenStill(list, tic);
    // The click sends a take-charge request ("ch1"), but the row only shows "EMPTY" until the
    // server answers.
    EXPECT_EQ(Requests(), (QStringList{"confirm G-A1", "request ch1 G-A1"}));
    EXPECT_TRUE(list.itemText(0).contains(QStringLiteral("\"EMPTY\""))) << "the row waits for the server";

    int stops = 0;
    QObject::connect(frame.get(), &TBedFrame::SoundStopped, frame.get(), [&stops] { ++stops; });
    // The server's answer marks the row ALARM_TIC, removes its take-charge button, stops the sound
    // and emits SoundStopped exactly once.
    frame->OnStompTakeInChargeAlarm(TakeCharge(QStringLiteral("A1")));
    EXPECT_TRUE(list.itemText(0).contains(QStringLiteral("ALARM_TIC")));
    EXPECT_LT(AnchorPoint(list, 0, QStringLiteral("takecharge:")).x(), 0) << "no button on a taken row";
    EXPECT_EQ(Sound.Calls.last(), "stop");
    EXPECT_EQ(stops, 1);
}

// The patient name, description and parameter name all contain markup. They must show as plain
// text: the header gets no anchor at all, and the row keeps only its own two buttons.
TEST_F(TileFrame, ServerTextsShowAsTextAndPlantNoAnchors)
{
    TTileSettings s = Settings();
    s.BedHtml = s.BedAlarmHtml = QStringLiteral("%PATIENT%<B>%BEDNAME%</B>");
    auto frame = Make(QStringLiteral("B1"), s);
    frame->show();
    auto bed = std::make_unique<TStompBedList>(QStringLiteral("ID-1"), QStringLiteral("B1"));
    bed->SetPatientLastName(QStringLiteral("Rossi <A href=\"takecharge:X|alarm\">"));
    frame->OnStompBedList(std::move(bed));
    auto alarm = Alarm(QStringLiteral("A1"));
    alarm->SetDescription(QStringLiteral("<!-- <B>x"));
    alarm->SetParameterName(QStringLiteral("Rossi <A href=\"takecharge:X|alarm\">"));
    frame->OnStompNotificationAlarmMessage(std::move(alarm));

    // Collects every distinct non-empty anchor in an area, sampled on a 2 px grid.
    const auto anchors = [](const std::function<QString(QPoint)> &aAt, const QRect &aArea) {
        QSet<QString> found;
        for (int y = aArea.top(); y <= aArea.bottom(); y += 2)
            for (int x = aArea.left(); x <= aArea.right(); x += 2)
                if (const QString a = aAt(QPoint(x, y)); !a.isEmpty())
                    found.insert(a);
        return found;
    };
    THTMLabel &header = *frame->HTMLHeader();
    EXPECT_TRUE(anchors([&](QPoint p) { return header.anchorAt(p); }, header.rect()).isEmpty());
    THTMListBox &list = *frame->AlarmsListBox();
    EXPECT_EQ(anchors([&](QPoint p) { return list.anchorAt(p); }, list.itemRect(0)),
              (QSet<QString>{"takecharge:G-A1|alarm", "helpme:G-A1|alarm"}));
    EXPECT_GE(AnchorPoint(list, 0, QStringLiteral("takecharge:")).x(), 0) << "the buttons are still there";
}

// The nurse aims at an alarm's take-charge button; another alarm arrives and
// moves the rows half a second before the click. Nothing is taken in charge;
// once the rows have stood still, a click takes the alarm now under it.
TEST_F(TileFrame, AnAlarmArrivingBetweenAimAndClickIsNotTakenInCharge)
{
    // A cap of 10 lets the list grow when A3 arrives. A cap of 2 makes A3 push the oldest row out.
    const struct {
        const char *name;
        int maxRows;
    } cases[] = {
        {"the list grows", 10},
        {"a full list: the oldest row leaves", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Poster.Posted.clear();
        TTileSettings s = Settings();
        s.MaxAlarmsPerBed = c.maxRows;
        auto frame = Make(QStringLiteral("B1"), s);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        frame->OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A1")));
        frame->OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A2")));
        THTMListBox &list = *frame->AlarmsListBox();
        // A2 is newest and sits in row 0, so the aim is A1's button in row 1.
        const QPoint aim = AnchorPoint(list, 1, QStringLiteral("takecharge:G-A1|"));
        ASSERT_GE(aim.x(), 0);
        QTest::mouseMove(list.viewport(), aim);
        ASSERT_TRUE(QTest::qWaitFor([&] { return list.pressWouldCount(aim); }, 3000));

        QSignalSpy refused(&list, &THTMListBox::clickRefused);
        // A3 arrives under a pointer that is already still. The rows move, so the click half a
        // second later must be refused: no request, and one clickRefused signal.
        frame->OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A3")));
        QTest::qWait(500);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, aim);
        EXPECT_EQ(Requests(), (QStringList{"confirm G-A1", "confirm G-A2", "confirm G-A3"}));
        EXPECT_EQ(refused.count(), 1) << "the nurse is shown that nothing was done";

        // Once the rows have stood still again, a click at the same point hits A2, which A3's
        // arrival moved there.
        ClickWhenStill(list, aim);
        EXPECT_EQ(Requests().last(), "request ch1 G-A2") << "the row now there";
    }
}

// However long a server text, the row keeps its time and buttons in sight,
// the bed's other alarm stays in sight below it, and the whole text is one
// click away.
TEST_F(TileFrame, LongServerTextsKeepTheRowsAndTheirButtonsInSight)
{
    // The word carries a placeholder, %BUTTON_TIC%, inside the server text. It must stay text: the
    // row ends up with exactly three "<A " links.
    const QString word = QStringLiteral("Occlusion%BUTTON_TIC% ");
    for (const qsizetype length : {qsizetype(1000), qsizetype(100'000), qsizetype(2'000'000)}) {
        SCOPED_TRACE(length);
        auto frame = Make(QStringLiteral("B1"));
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        frame->OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A1")));
        auto alarm = Alarm(QStringLiteral("A2"));
        // The word is 22 characters. For length 1000 it is repeated 1000 / 22 + 1 = 46 times,
        // which gives 1012 characters, then cut to exactly 1000.
        const QString description = word.repeated(length / word.size() + 1).left(length);
        alarm->SetDescription(description);
        alarm->SetParameterName(QStringLiteral("x").repeated(length));
        frame->OnStompNotificationAlarmMessage(std::move(alarm));

        THTMListBox &list = *frame->AlarmsListBox();
        ASSERT_EQ(list.count(), 2);
        const QRect view = list.viewport()->rect();
        // Row 1 is A1, which must stay inside the viewport however tall A2's text could make row
        // 0.
        EXPECT_TRUE(view.contains(list.itemRect(1))) << "the other alarm is in sight";
        for (const char *anchor : {"takecharge:G-A2|", "helpme:G-A2|", "alarmtext"})
            EXPECT_TRUE(view.contains(AnchorPoint(list, 0, QString::fromLatin1(anchor)))) << anchor;
        EXPECT_TRUE(list.itemText(0).contains(QStringLiteral(">10.40.00<"))) << "the time";
        EXPECT_EQ(list.itemText(0).count(QStringLiteral("<A ")), 3) << "two buttons and the whole text's link";

        ClickWhenStill(list, AnchorPoint(list, 0, QStringLiteral("alarmtext")));
        auto *text = frame->findChild<QPlainTextEdit *>(QStringLiteral("AlarmTextView"));
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(text->isVisible());
        // Line breaks are removed before the search, so the check does not depend on how the view
        // breaks lines.
        EXPECT_TRUE(text->toPlainText().remove(u'\n').contains(description)) << "the whole description";
        // Opening the whole text must send no request.
        EXPECT_TRUE(Requests().filter(QStringLiteral("request")).isEmpty());
    }
}

// The whole text is offered to the station as a page only while a receiver
// listens; once the receiver is gone it opens as the tile's own window, so
// a page is never made for nobody.
TEST_F(TileFrame, TheWholeTextIsAStationPageWhileOneListensAndTheTilesWindowOnceItIsGone)
{
    // A 400-character description is cut in the row, which makes the row offer an "alarmtext"
    // link.
    auto frame = Make(QStringLiteral("B1"));
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    auto alarm = Alarm(QStringLiteral("A1"));
    alarm->SetDescription(QStringLiteral("Occlusion ").repeated(40)); // cut: the row links to the whole text
    frame->OnStompNotificationAlarmMessage(std::move(alarm));
    THTMListBox &list = *frame->AlarmsListBox();
    const auto ownWindow = [&] { return frame->findChild<QPlainTextEdit *>(QStringLiteral("AlarmTextView")); };

    auto station = std::make_unique<QObject>();
    std::unique_ptr<QWidget> page;
    // The receiver takes the offered page and owns it through page. While this connection exists,
    // the tile must not open a window of its own.
    QObject::connect(
        frame.get(), &TBedFrame::PageOffered, station.get(), [&page](QWidget *aPage) { page.reset(aPage); });
    ClickWhenStill(list, AnchorPoint(list, 0, QStringLiteral("alarmtext")));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), "AlarmTextView");
    EXPECT_TRUE(page->windowTitle().endsWith(QStringLiteral("B1")));
    EXPECT_EQ(ownWindow(), nullptr);

    // Destroying the receiving QObject drops its Qt connection. The next click then finds no
    // listener and must open the tile's own top-level window.
    station.reset();
    page.reset();
    ClickWhenStill(list, AnchorPoint(list, 0, QStringLiteral("alarmtext")));
    ASSERT_NE(ownWindow(), nullptr);
    EXPECT_TRUE(ownWindow()->isWindow());
    EXPECT_TRUE(ownWindow()->isVisible());
}

// Where each widget of a tile was painted, in the tile's coordinates.
struct TilePaints : QObject {
    explicit TilePaints(QWidget &aTile) : Tile(aTile)
    {
        for (QWidget *w : aTile.findChildren<QWidget *>())
            w->installEventFilter(this);
        aTile.installEventFilter(this);
    }
    bool eventFilter(QObject *aWatched, QEvent *aEvent) override
    {
        if (aEvent->type() == QEvent::Paint) {
            auto *widget = static_cast<QWidget *>(aWatched);
            const QPoint at = widget == &Tile ? QPoint() : widget->mapTo(&Tile, QPoint());
            Painted += static_cast<QPaintEvent *>(aEvent)->region().translated(at);
        }
        return false;
    }
    QWidget &Tile;
    QRegion Painted;
};

// What the window shows: its backing store, painted piece by piece.
QImage Shown(QWidget &aTile)
{
    // Reads the window back as shown on screen and converts it to RGB32, so it can be compared
    // with a widget grab pixel for pixel.
    return aTile.screen()->grabWindow(aTile.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// A change on a tile full of striped rows draws only the row it changed
// (and, for a new alarm, the row below it in its other stripe the first
// time it has one); the others, moved or not, are drawn from what they were.
// Only the part of the tile that changed is painted, the header only when
// what it shows changed, and the window shows what a whole repaint shows.
TEST_F(TileFrame, ARowChangePaintsOnlyWhatChangedAndLooksLikeAWholeRepaint)
{
    // A tall tile with eleven alarms. The 5 ms waits let each row be drawn in both stripes as
    // later arrivals shift it.
    auto frame = Make(QStringLiteral("B1"));
    frame->resize(600, 800);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    // Shown after each: every row has been drawn with both stripes.
    for (int i = 0; i < 11; ++i) {
        frame->OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A%1").arg(i)));
        QTest::qWait(5);
    }
    THTMListBox &list = *frame->AlarmsListBox();
    ASSERT_FALSE(Settings().AlarmRowBgColorAlt.isEmpty()) << "striped rows";
    // Finds a row by its "G-<id>" GUID, or returns -1 if that alarm is no longer listed.
    const auto rowOf = [&](const QString &aId) {
        for (int i = 0; i < frame->AlarmCount(); ++i)
            if (frame->AlarmRecord(i)->AlarmGUID() == QStringLiteral("G-") + aId)
                return i;
        return -1;
    };
    const auto inTile = [&](QRect aViewportRect) {
        return aViewportRect.translated(list.viewport()->mapTo(frame.get(), QPoint()));
    };
    const QRect wholeList = inTile(list.viewport()->rect());
    // Counts the rows that overlap the viewport, which are the rows a resize or a font change must
    // draw again.
    const auto shownRows = [&] {
        std::uint64_t shown = 0;
        for (int i = 0; i < list.count(); ++i)
            shown += list.itemRect(i).intersects(list.viewport()->rect()) ? 1 : 0;
        return shown;
    };
    // A changed row, and the rows below it (down to where the rows ended
    // before or end now) when its height changed and moved them.
    std::map<QString, int> heightsBefore;
    int rowsBottomBefore = 0;
    const auto rowsBottom = [&] { return list.itemRect(list.count() - 1).bottom(); };
    // An unchanged height repaints just the row. A changed height also repaints everything below
    // it, down to the lower of the old and new bottoms of the list.
    const auto rowAndBelow = [&](const QRect &aRow, bool aMoved) {
        if (!aMoved)
            return QRegion(inTile(aRow));
        return QRegion(inTile(QRect(aRow.topLeft(), QPoint(aRow.right(), std::max(rowsBottomBefore, rowsBottom())))));
    };
    const auto changedRow = [&](const QString &aId) {
        const QRect row = list.itemRect(rowOf(aId));
        return rowAndBelow(row, row.height() != heightsBefore[aId]);
    };
    QFont larger = frame->font();
    // A font set in points has a pixel size of -1, so such a font jumps to 16 px instead of
    // getting 2 px more.
    larger.setPixelSize(larger.pixelSize() > 0 ? larger.pixelSize() + 2 : 16);
    const struct {
        const char *name;
        std::function<void()> change;
        std::function<std::uint64_t()> drawn; // rows drawn into their images again
        std::function<QRegion()> painted;     // in the list
    } cases[] = {
        {"a new alarm at the top, the oldest leaving",
         [&] { frame->OnStompNotificationAlarmMessage(Alarm(QStringLiteral("N"))); },
         [] { return 2; },
         [&] { return rowAndBelow(list.itemRect(0), true); }},
        {"a row taken in charge",
         [&] { frame->OnStompTakeInChargeAlarm(TakeCharge(QStringLiteral("A5"))); },
         [] { return 1; },
         [&] { return changedRow(QStringLiteral("A5")); }},
        {"a row closed",
         [&] { frame->OnStompStatusAlarm(Status(QStringLiteral("A6"), asAlarmOff)); },
         [] { return 1; },
         [&] { return changedRow(QStringLiteral("A6")); }},
        {"a narrower tile", [&] { frame->resize(560, 800); }, shownRows, [&] { return QRegion(wholeList); }},
        {"a larger font", [&] { frame->setFont(larger); }, shownRows, [&] { return QRegion(wholeList); }},
    };
    const auto headerLabels = [&] { return frame->BedPanel()->findChildren<THTMLabel *>(); };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Lets earlier paints settle, so they are not counted as paints of this change.
        QTest::qWait(20);
        const std::uint64_t drawn = list.rowsRendered();
        std::vector<QString> headerBefore;
        // The header snapshot is each label's text plus its background colour. A label counts as
        // changed when either one differs.
        for (THTMLabel *label : headerLabels())
            headerBefore.push_back(label->HTMLText() + label->palette().color(QPalette::Window).name());
        const QSize sizeBefore = frame->size();
        const QFont fontBefore = frame->font();
        // Installed after the snapshots, so that only paints caused by c.change() are recorded.
        TilePaints paints(*frame);
        for (const QString &id : {QStringLiteral("A5"), QStringLiteral("A6")})
            heightsBefore[id] = list.itemRect(rowOf(id)).height();
        rowsBottomBefore = rowsBottom();
        c.change();
        QTest::qWait(20);
        EXPECT_EQ(list.rowsRendered() - drawn, c.drawn());
        // The header is painted only where a label shows something else.
        QRegion header;
        const auto labels = headerLabels();
        for (qsizetype i = 0; i < labels.size(); ++i)
            if (labels[i]->HTMLText() + labels[i]->palette().color(QPalette::Window).name() != headerBefore[size_t(i)])
                header += QRect(labels[i]->mapTo(frame.get(), QPoint()), labels[i]->size());
        // The exact painted region is checked only when size and font stayed the same. A resize or
        // a new font changes every row, so the whole list must be painted.
        if (frame->size() == sizeBefore && frame->font() == fontBefore)
            EXPECT_EQ(paints.Painted, c.painted() + header);
        else
            EXPECT_TRUE(paints.Painted.contains(wholeList)) << "every row looks different";
        // The window shown on screen must equal a fresh grab of the tile, and the list viewport
        // must equal a fresh drawing of the list.
        const QImage shown = Shown(*frame);
        EXPECT_TRUE(shown == frame->grab().toImage().convertToFormat(QImage::Format_RGB32)) << "pixel for pixel";
        const QImage rows = list.viewport()->grab().toImage();
        EXPECT_TRUE(rows == markup_samples::FreshListDrawing(list, rows.format())) << "pixel for pixel";
    }
}

TEST_F(TileFrame, HelpCallsReachTheStationThroughTheTilesSignals)
{
    auto frame = Make(QStringLiteral("B1"));
    frame->show();
    std::vector<THelpMeEvent> received;
    std::vector<std::pair<QString, bool>> confirmed;
    QObject::connect(
        frame.get(), &TBedFrame::HelpMeReceived, frame.get(), [&](const THelpMeEvent &e) { received.push_back(e); });
    QObject::connect(frame.get(), &TBedFrame::HelpMeConfirmed, frame.get(), [&](const QString &g, bool blue) {
        confirmed.emplace_back(g, blue);
    });

    // The bed part of the call's "A|B1" value resolves to bed B1. The tile emits HelpMeReceived
    // and changes its header hint to HELP.
    frame->OnStompHelpMeAlarm(HelpCall(QStringLiteral("H1"), QStringLiteral("A|B1")));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].GUID, "G-H1");
    EXPECT_FALSE(received[0].BlueCode);
    EXPECT_EQ(received[0].BedName, "B1");
    EXPECT_EQ(received[0].Department, "ICU");
    EXPECT_EQ(received[0].UserHelpMe, "Nurse 202");
    EXPECT_EQ(received[0].TimeHelpMe, "10:41");
    EXPECT_EQ(frame->HTMLHeader()->Hint(), "HELP|BED_ERROR||||");

    THTMListBox &list = *frame->AlarmsListBox();
    const QPoint tic = AnchorPoint(list, 0, QStringLiteral("takecharge:"));
    ASSERT_GE(tic.x(), 0) << list.itemText(0).toStdString();
    // Taking a help call in charge confirms it through HelpMeConfirmed with the GUID and no blue
    // code. Nothing is posted, since the station answers the call.
    ClickWhenStill(list, tic);
    ASSERT_EQ(confirmed.size(), 1u);
    EXPECT_EQ(confirmed[0], std::make_pair(QStringLiteral("G-H1"), false));
    EXPECT_TRUE(Requests().isEmpty()) << "the station answers the call";
}

TEST_F(TileFrame, HeaderDoubleClickAsksForTheBedsParameters)
{
    auto frame = Make(QStringLiteral("B1"));
    frame->show();
    QStringList shown;
    Bus.SubscribeToMessage<TShowBedParams>([&](TShowBedParams &m) { shown << m.Value(); });
    // A double click on the header publishes TShowBedParams on the bus, carrying the bed's name.
    QTest::mouseDClick(frame->HTMLHeader(), Qt::LeftButton);
    EXPECT_EQ(shown, QStringList{"B1"});
}

TEST_F(TileFrame, TimerClosesOldRowsAndResizeChangesTheRowLayout)
{
    auto frame = Make(QStringLiteral("B1"));
    frame->show();
    frame->OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A1")));
    const QString wide = frame->AlarmsListBox()->itemText(0);
    // At 600 px wide the take-charge column sits at x=300. At 470 px it moves to 240, and showing
    // the bed list moves it again to 180.
    EXPECT_TRUE(wide.contains(QStringLiteral("x=\"300\""))) << "wide take-charge column";

    frame->resize(470, 300);
    const QString narrow = frame->AlarmsListBox()->itemText(0);
    EXPECT_TRUE(narrow.contains(QStringLiteral("<IND x=\"240\">"))) << narrow.toStdString();
    frame->SetBedListShown(true);
    EXPECT_TRUE(frame->AlarmsListBox()->itemText(0).contains(QStringLiteral("<IND x=\"180\">")));

    // The alarm arrived at Noon(). At 60 s the close timer leaves it open, and at 61 s it closes
    // it: the sound stops and the header hint returns to its empty form.
    Now = Noon().addSecs(60);
    frame->TimerCloseTimer();
    EXPECT_FALSE(frame->AlarmsListBox()->itemText(0).contains(QStringLiteral("ALARM_OFF")));
    Now = Noon().addSecs(61);
    frame->TimerCloseTimer();
    EXPECT_TRUE(frame->AlarmsListBox()->itemText(0).contains(QStringLiteral("ALARM_OFF")));
    EXPECT_EQ(Sound.Calls.last(), "stop");
    EXPECT_EQ(frame->HTMLHeader()->Hint(), "empty|BED_ERROR||clBlack|clWhite|");
    EXPECT_TRUE(frame->TimerClose().isActive());

    // Clearing removes the drawn rows and the stored records alike.
    frame->Clearalarms1Click();
    EXPECT_EQ(frame->AlarmsListBox()->count(), 0);
    EXPECT_EQ(frame->AlarmCount(), 0);
}

TEST_F(TileFrame, RowButtonsStayWholeAndClickableAtEveryWidth)
{
    // Item height 0 and 60 are each tried at six widths from 300 to 700 px.
    for (const int itemHeight : {0, 60}) {
        for (const int width : {300, 348, 365, 470, 600, 700}) {
            TTileSettings s = Settings();
            s.ItemAlarmHeight = itemHeight;
            auto frame = Make(QStringLiteral("B1"), s);
            frame->resize(width, 300);
            frame->show();
            auto alarm = Alarm(QStringLiteral("A1"));
            alarm->SetParameterName(QStringLiteral("HR"));
            alarm->SetParameterValue(QStringLiteral("142 bpm"));
            frame->OnStompNotificationAlarmMessage(std::move(alarm));
            THTMListBox &list = *frame->AlarmsListBox();
            SCOPED_TRACE(std::to_string(width) + " px, rows " + std::to_string(itemHeight));
            const QRect row = list.itemRect(0).intersected(list.viewport()->rect());
            for (const char *anchor : {"takecharge:", "helpme:"}) {
                const QPoint at = AnchorPoint(list, 0, QString::fromLatin1(anchor));
                ASSERT_GE(at.x(), 0) << anchor << list.itemText(0).toStdString();
                // The whole 28 px picture lies inside the visible row.
                int right = at.x();
                // Walks right along the button's anchor to find its right edge, which must not
                // pass the visible row's right edge.
                while (list.anchorAt(QPoint(right + 1, at.y())).startsWith(QLatin1String(anchor)))
                    ++right;
                EXPECT_LE(right, row.right()) << anchor;
                EXPECT_TRUE(row.contains(at)) << anchor;
            }
        }
    }
}

TEST_F(TileFrame, SoundIsAskedAgainWhileSomethingIsOpen)
{
    auto frame = Make(QStringLiteral("B1"));
    // With nothing open, asking again plays nothing. With A1 open, the call asks for its alarm
    // sound once more.
    frame->RequestSoundIfOpen();
    EXPECT_TRUE(Sound.Calls.isEmpty());
    frame->OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A1")));
    Sound.Calls.clear();
    frame->RequestSoundIfOpen();
    EXPECT_EQ(Sound.Calls, QStringList{"play alarm alarm.wav"});
}

TEST_F(TileFrame, InAStormTheViewCatchesUpWhileSoundAndRequestsDoNotWait)
{
    // The view refreshes every 200 ms. The first alarm shows at once. The next two are stored,
    // confirmed and sounded at once, but they reach the list only at the next refresh, with the
    // newest on top.
    auto frame = Make(QStringLiteral("B1"), Settings(), 200);
    frame->OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A1")));
    EXPECT_EQ(frame->AlarmsListBox()->count(), 1) << "a first alarm shows at once";
    frame->OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A2")));
    frame->OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A3")));
    EXPECT_EQ(frame->AlarmCount(), 3);
    EXPECT_EQ(frame->AlarmsListBox()->count(), 1);
    EXPECT_EQ(Requests(), (QStringList{"confirm G-A1", "confirm G-A2", "confirm G-A3"}));
    EXPECT_EQ(Sound.Calls.size(), 3);
    QTest::qWait(300);
    ASSERT_EQ(frame->AlarmsListBox()->count(), 3);
    EXPECT_TRUE(frame->AlarmsListBox()->itemText(0).contains(QStringLiteral("G-A3")));
}

TEST_F(TileFrame, AnUpdateThatShowsNothingNewDoesNotHoldBackTheNextAlarm)
{
    auto frame = Make(QStringLiteral("B1"), Settings(), 200);
    // The first pager list is a change. After 300 ms the refresh window has passed, and an
    // identical list starts no new window, so the next alarm shows at once.
    frame->OnStompPagerList(QStringLiteral("Ann"));
    QTest::qWait(300);
    frame->OnStompPagerList(QStringLiteral("Ann")); // the periodic pager list, unchanged
    frame->OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A1")));
    EXPECT_EQ(frame->AlarmsListBox()->count(), 1) << "the alarm shows at once";
    frame->OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A2")));
    EXPECT_EQ(frame->AlarmsListBox()->count(), 1) << "a second change within the window waits";
}

TEST_F(TileFrame, CodeBlueFromTheMenu)
{
    auto frame = Make(QStringLiteral("B1"));
    auto bed = std::make_unique<TStompBedList>(QStringLiteral("ID-1"), QStringLiteral("B1"));
    frame->OnStompBedList(std::move(bed));
    ConfirmAnswer = false;
    // A refused confirmation sends nothing. Once confirmed, a Code Blue goes out as "hl2" with the
    // bed's server id ID-1, and both tries asked the same question.
    frame->mnuCodeBlueClick();
    EXPECT_EQ(Requests(), QStringList{}) << "a code blue goes out only once confirmed";
    ConfirmAnswer = true;
    frame->mnuCodeBlueClick();
    EXPECT_EQ(Requests(), QStringList{"request hl2 ID-1"});
    EXPECT_EQ(Questions, QStringList(2, "Call a Code Blue for B1?"));
}

} // namespace

// An alarm is painted for the journal when a nurse could see it: a tile off
// screen (a hidden window, another page over the ward) records its rows once
// it shows, and each row once.
TEST_F(TileFrame, OnlyATileOnScreenRecordsItsRowsAsPainted)
{
    RecordingJournal journal;
    auto frame = Make(QStringLiteral("B1"), Settings(), 0, &journal);
    // Posts an alarm and returns the journal line that painting its row should produce.
    auto guidOf = [&](const char *aId) {
        auto alarm = Alarm(QString::fromLatin1(aId));
        const QString guid = alarm->AlarmGUID();
        frame->OnStompNotificationAlarmMessage(std::move(alarm));
        return QStringLiteral("alarm_painted ") + guid;
    };
    const QString first = guidOf("A1");
    // A frame that was never shown has painted nothing a nurse could see, so nothing is recorded.
    EXPECT_EQ(journal.Painted(), QStringList()) << "never shown";
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    EXPECT_EQ(journal.Painted(), QStringList{first});
    const QString second = guidOf("A2");
    EXPECT_EQ(journal.Painted(), (QStringList{first, second})) << "on screen: at once";
    frame->hide();
    // A3 arrives while the tile is hidden, so its painting is recorded only when the tile shows
    // again. A1 and A2 are not recorded a second time.
    const QString third = guidOf("A3");
    EXPECT_EQ(journal.Painted(), (QStringList{first, second})) << "hidden again";
    frame->show();
    EXPECT_EQ(journal.Painted(), (QStringList{first, second, third})) << "shown again: only the new row";
}
