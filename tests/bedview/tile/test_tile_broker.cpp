// The ward simulator raises an alarm on the real broker; the station's frame
// reader and parser deliver it to a real tile, and the nurse's click on the
// row's take-charge button reaches the simulator as a take-in-charge request
// whose answer marks the row.
#include "TileTestKit.h"
#include "TileWard.h"

#include "bedview/markup/THTMListBox.h"
#include "bedview/markup/uCommonData.h"
#include "bedview/tile/frmBed.h"
#include "broker/BrokerAddress.h"
#include "parser/ParserTargetFakes.h"
#include "protocol/parser/uStompParser.h"
#include "protocol/uMessaging.h"
#include "protocol/uStompSender.h"
#include "transport/StompClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

using namespace tile_test;

namespace {

// The one pin plays three parts: the parser's own pin, the only entry in the alarm's pins, and the
// router's addressee, so the alarm is delivered to this station and the take-charge request later
// carries it as its pager header.
const QString kPin = QStringLiteral("7001");

// Sends at once, as the station's request worker would on its own thread.
struct SendingPoster final : IRequestPoster {
    // The completion callback is ignored here, so the tile's row can only be marked by frames the
    // pump below feeds from the listener to the parser.
    void Post(TOutgoingRequest aRequest, TRequestDone) override
    {
        // Filled by SendOnTestBroker with the failure text; it stays empty when the request went
        // through.
        QString error;
        SendOnTestBroker(aRequest, error);
        // One entry per posted request; the test's last loop requires each of them to be empty.
        Errors << error;
    }
    QStringList Errors;
};

} // namespace

TEST(TileThroughBroker, AlarmFromTheSimulatorAndTakeChargeBack)
{
    // The prefix names this run's destinations, so frames from other broker tests do not reach
    // this listener.
    TileWard sim(QStringLiteral("tile"));
    const WardDestinations &dest = sim.Destinations();
    WardState &ward = sim.Ward();
    WardServer &server = sim.Server();
    WardBroker *simBroker = &sim.Broker();
    // Held by reference, so the waits below see requests the simulator records while the pump
    // runs.
    const auto &requests = sim.Requests;

    // The station side: its listened alarm destination, parser and one tile.
    StompClientPtr listener = SubscribedSession(dest.alarm);
    ASSERT_TRUE(listener);

    TMessageManager bus;
    parser_fakes::FakeSettings parserSettings;
    parserSettings.Pin = kPin;
    parserSettings.Alarm = dest.alarm;
    parser_fakes::FakePictures pictures;
    parser_fakes::RecordingLog log;
    TStompParser parser({parserSettings, pictures, bus, log});

    TTileSettings settings = Settings();
    settings.Station = std::make_shared<const TStationIdentity>(TStationIdentity{kPin, settings.Department()});
    settings.EchoQueue = dest.echo;
    Tdm_CommonData common;
    SendingPoster poster;
    SilentSound sound;
    const QString bedName = ward.beds()[0].name;
    TBedFrame tile(nullptr,
                   bedName,
                   1,
                   common,
                   TBedFrameServices{
                       settings, poster, sound, bus, [] { return QDateTime::currentDateTime(); }, {}, 0, {}, {}, {}});
    TTileRouterHooks hooks;
    hooks.Addressee = [] { return TAlarmAddressee{kPin, false}; };
    const TTileRouter router(bus, {&tile}, std::move(hooks));
    // Shown and sized so the alarm list lays out real item rectangles for the button search and
    // the mouse click below.
    tile.resize(600, 300);
    tile.show();

    // Frames to the parser, the simulator's requests to the simulator, until
    // the condition holds.
    const auto pumpUntil = [&](const std::function<bool()> &aDone) {
        QElapsedTimer clock;
        clock.start();
        // Each pass waits at most 50 ms for one frame and then runs the event loop so the tile's
        // queued work, timers and painting proceed; after 10 s the loop stops and the final check
        // reports the failure.
        while (!aDone() && clock.elapsed() < 10000) {
            StompFramePtr frame;
            // Only MESSAGE frames reach the parser, keyed by their destination header; frames with
            // any other command are dropped.
            if (listener->Receive(frame, 50) && frame && frame->Command() == u"MESSAGE")
                parser.ParseMessageWithEvent(frame, frame->Headers()->Value(QStringLiteral("destination")));
            QCoreApplication::processEvents();
        }
        // Checked once more so a condition reached during the last pass still counts.
        return aDone();
    };

    // Every message the simulator builds for the alarm must be accepted by its broker; the
    // listener picks up what lands on the alarm destination.
    for (const WardMessage &m :
         server.raiseAlarm(QStringLiteral("spo2_low"), bedName, {{QStringLiteral("pins"), kPin}}))
        ASSERT_TRUE(simBroker->send(m));
    // On timeout the parser's logged errors are printed to show why no alarm reached the tile.
    ASSERT_TRUE(pumpUntil([&] { return tile.AlarmCount() == 1; })) << log.Errors.join('\n').toStdString();
    const TStompNotificationAlarmMessage &alarm = *tile.AlarmRecord(0);
    EXPECT_EQ(alarm.Description(), "SpO2 Low");
    EXPECT_EQ(alarm.Severity(), asHigh);
    THTMListBox &list = *tile.AlarmsListBox();
    ASSERT_EQ(list.count(), 1);
    EXPECT_TRUE(list.itemText(0).contains(QStringLiteral("SpO2 Low")));
    // The tile confirms receipt with a request of its own; waiting for it means the count taken
    // before the click already includes it, so the next request recorded is the take-charge one.
    EXPECT_TRUE(pumpUntil([&] { return !requests.isEmpty(); })) << "the receipt confirmation";

    const QRect row = list.itemRect(0);
    QPoint button(-1, -1);
    // Scans the row on a 2-pixel grid for the first point whose anchor starts with "takecharge:",
    // which is the button drawn inside the row's markup; both loops stop once a point is found.
    for (int y = row.top(); y <= row.bottom() && button.x() < 0; y += 2)
        for (int x = row.left(); x <= row.right() && button.x() < 0; x += 2)
            if (list.anchorAt(QPoint(x, y)).startsWith(QLatin1String("takecharge:")))
                button = QPoint(x, y);
    ASSERT_GE(button.x(), 0);
    const qsizetype before = requests.size();
    QTest::mouseMove(list.viewport(), button);
    // Waits up to 3 s until the list would count a press at that point, and only then clicks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.pressWouldCount(button); }, 3000)) << "the row stands still";
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, button);

    // The row's record turns taken-in-charge once the simulator's answer returns through the
    // listener and the parser.
    ASSERT_TRUE(pumpUntil([&] { return tile.AlarmRecord(0)->TakeCharge(); }));
    // The first request recorded after the click: ch=1, the alarm's GUID and this station's pin as
    // pager.
    const QList<QPair<QString, QString>> &takeCharge = requests.at(before);
    EXPECT_TRUE(takeCharge.contains(qMakePair(QStringLiteral("ch"), QStringLiteral("1"))));
    EXPECT_TRUE(takeCharge.contains(qMakePair(QStringLiteral("guid"), alarm.AlarmGUID())));
    EXPECT_TRUE(takeCharge.contains(qMakePair(QStringLiteral("pager"), kPin)));
    EXPECT_EQ(tile.AlarmRecord(0)->TakeInChargePin(), kPin);
    EXPECT_TRUE(list.itemText(0).contains(QStringLiteral("ALARM_TIC")));
    EXPECT_TRUE(server.takeNotes().isEmpty());
    for (const QString &error : poster.Errors)
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}
