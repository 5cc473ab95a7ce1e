// The router between the bus and the tiles: each kind of record reaches the
// tiles it is for, found by bed, by alarm id or by bed identifier.
#include "protocol/routing/TileRouter.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Lists the alarm ids it is given; counts and keeps what it receives.
class Tile final : public IRoutedTile {
public:
    // A test tile whose BedName and Hint both return FBed; FBedId is the bed identifier that
    // TileWithBedID and device lists match against, and stays empty for tiles made with a name
    // only.
    Tile(QString aBed, QString aBedId = {}) : FBed(std::move(aBed)), FBedId(std::move(aBedId)) {}
    QString BedName() const override { return FBed; }
    QString Hint() const override { return FBed; }
    QString BedID() const override { return FBedId; }
    // The router consults this to find the tiles a status, take-in-charge or help-taken record is
    // for, so a tile receives such records only for ids the test put in Listed.
    bool ListsAlarm(const QString &aAlarmId) const override { return Listed.contains(aAlarmId); }
    void OnStompNotificationAlarmMessage(std::unique_ptr<TStompNotificationAlarmMessage> aRecord) override
    {
        // Ownership of the record moves into the tile, so AlarmCount counts deliveries and the
        // record stays alive after the call.
        Alarms.push_back(std::move(aRecord));
    }
    void OnStompBedList(std::unique_ptr<TStompBedList> aRecord) override { Beds << aRecord->BedName(); }
    void OnStompStatusAlarm(std::unique_ptr<TStompStatusAlarmMessage> aRecord) override
    {
        Got << QStringLiteral("status ") + aRecord->AlarmId();
    }
    void OnStompTakeInChargeAlarm(std::unique_ptr<TStompTakeInChargeAlarm> aRecord) override
    {
        // With an empty PIN this yields "taken A1 " with a trailing space; a help-taken record
        // with user text "7003,Joe" arrives here as "taken SYS 7003".
        Got << QStringLiteral("taken ") + aRecord->AlarmId() + u' ' + aRecord->PINTakeInCharge();
    }
    void OnStompHelpMeAlarm(std::unique_ptr<TStompHelpMeAlarm> aRecord) override
    {
        Got << QStringLiteral("help ") + aRecord->AlarmId();
    }
    // A code-blue call uses the same record type as help-me; only SetBlueCode decides which of the
    // two handlers the router calls.
    void OnStompCodeBlueAlarm(std::unique_ptr<TStompHelpMeAlarm> aRecord) override
    {
        Got << QStringLiteral("blue ") + aRecord->AlarmId();
    }
    void OnStompPagerList(const QString &aNurseName) override { Got << QStringLiteral("pagers ") + aNurseName; }
    void OnStompDeviceList(std::unique_ptr<TStompDeviceListMessage>, bool) override
    {
        Got << QStringLiteral("devices");
    }
    void OnStompRealTime(std::unique_ptr<TStompDeviceRealTime>) override { Got << QStringLiteral("live"); }
    int AlarmCount() const { return int(Alarms.size()); }

    // Listed is filled by each test; Got logs every non-alarm delivery in arrival order, so the
    // expectations check both which records arrived and in what order.
    QString FBed, FBedId;
    QStringList Listed;
    QStringList Got;
    QStringList Beds;
    std::vector<std::unique_ptr<TStompNotificationAlarmMessage>> Alarms;
};

// The caller "7002" and the time are fixed; only the bed, the alarm id and whether the call is a
// code blue vary between calls.
std::unique_ptr<TStompHelpMeAlarm> Call(const QString &aBed, const QString &aAlarmId, bool aBlue)
{
    auto call = std::make_unique<TStompHelpMeAlarm>(
        QStringLiteral("7002"), aBed, QStringLiteral("10:00"), QStringLiteral("Nurse 7002"));
    call->SetAlarmId(aAlarmId);
    call->SetBlueCode(aBlue);
    return call;
}

} // namespace

TEST(TileRouter, AlarmsReachTheirTileByPinAndBed)
{
    // pins is the alarm's comma-separated PIN list, bed its bed name, and seeAll whether the
    // station sees every bed; the station's own PIN is always "7001".
    struct Case {
        const char *pins, *bed;
        bool seeAll;
        std::vector<int> expected; // alarms per tile afterwards
    };
    const std::vector<Case> cases{
        {"7001", "BED02", false, {0, 1, 0, 0}},
        {"", "BED02", false, {0, 1, 0, 0}},           // no PIN list: for everyone
        {"12,7001,34", "BED03", false, {0, 0, 1, 0}}, // the first tile showing the bed only
        {"12,34", "BED02", false, {0, 0, 0, 0}},      // other stations' alarm dropped
        {"12,34", "BED02", true, {0, 1, 0, 0}},       // unless every bed is seen
        {"70011", "BED02", false, {0, 0, 0, 0}},      // whole PINs only
        {"7001", "BED99", false, {0, 0, 0, 0}},       // no tile shows the bed
        {"7001", "SYS_NET", false, {1, 1, 1, 1}},     // a system alarm: a copy each
        {"12", "SYS_NET", false, {0, 0, 0, 0}},
    };
    // Fresh tiles are built for each case; c1 and d share BED03, so "12,7001,34" for BED03 gives
    // {0, 0, 1, 0}: 7001 is a whole entry of the list, and only c1, the first tile of that bed,
    // keeps the alarm.
    for (const Case &c : cases) {
        Tile a("BED01", "1"), b("BED02", "2"), c1("BED03", "3"), d("BED03", "3");
        // The second argument is the station PIN, so "70011" fails to match while an empty PIN
        // list matches any station.
        RouteAlarm(TRoutedTiles{&a, &b, &c1, &d},
                   "7001",
                   c.seeAll,
                   std::make_unique<TStompNotificationAlarmMessage>("G", c.pins, c.bed, "desc", "A1"));
        const std::vector<int> got{a.AlarmCount(), b.AlarmCount(), c1.AlarmCount(), d.AlarmCount()};
        EXPECT_EQ(got, c.expected) << c.pins << " " << c.bed;
    }
    // b and c both have identifier "2" and the lookup returns b, the first in list order; an
    // identifier no tile has yields nullptr.
    Tile a("BED01", "1"), b("BED02", "2"), c("BED02", "2");
    EXPECT_EQ(TileWithBedID({&a, &b, &c}, "2"), &b);
    EXPECT_EQ(TileWithBedID({&a, &b, &c}, "9"), nullptr);
}

// Every kind of record, sent on the bus as the parser sends it, reaches the
// tiles it is for and no other.
TEST(TileRouter, EachRecordReachesItsTilesThroughTheBus)
{
    // a lists A1 and SYS, b lists A2 and SYS, c lists A2 only and d lists nothing, so every record
    // below has a distinct set of expected receivers.
    Tile a("BED01", "1"), b("BED02", "2"), c("BED02", "2"), d("BED03", "3");
    a.Listed = {"A1", "SYS"};
    b.Listed = {"A2", "SYS"};
    c.Listed = {"A2"};
    TMessageManager bus;
    QStringList station;
    TTileRouterHooks hooks;
    // The router asks this hook for the station PIN and the see-all flag instead of holding them
    // itself.
    hooks.Addressee = [] { return TAlarmAddressee{QStringLiteral("7001"), false}; };
    hooks.HelpTaken = [&](const THelpTaken &aTaken) {
        station << QStringLiteral("popup ") + aTaken.BedName + u' ' + aTaken.AlarmId;
        EXPECT_TRUE(b.Got.filter(QStringLiteral("taken")).isEmpty()) << "the station is told before the tiles";
    };
    // The tile list holds a null entry among the real tiles, and every send below still reaches a,
    // b, c and d as expected.
    const TTileRouter router(bus, {&a, nullptr, &b, &c, &d}, std::move(hooks));

    // A2 is listed by both b and c, so both log "status A2".
    bus.SendMessage(TStatusChangeMessage(std::make_unique<TStompStatusAlarmMessage>(
        QString(), QStringLiteral("7001"), QStringLiteral("A2"), asSilence)));
    bus.SendMessage(TTakeInChargeMessage(
        std::make_unique<TStompTakeInChargeAlarm>(QString(), QStringLiteral("7001"), QStringLiteral("A1"))));
    bus.SendMessage(TStatusChangeMessage(std::make_unique<TStompStatusAlarmMessage>(
        QString(), QStringLiteral("7001"), QStringLiteral("GONE"), asSilence))); // nobody lists it
    // Both b and c show BED02, yet only b, the first of them, logs "help H1".
    bus.SendMessage(THelpCallMessage(Call(QStringLiteral("BED02"), QStringLiteral("H1"), false)));
    bus.SendMessage(THelpCallMessage(Call(QStringLiteral("BED03"), QStringLiteral("H2"), true)));
    // No tile is named "-", so H3 appears in no tile's log.
    bus.SendMessage(THelpCallMessage(Call(QStringLiteral("-"), QStringLiteral("H3"), true)));
    // The help-taken record for alarm SYS on BED02 raises one station popup, then reaches a and b
    // (the tiles listing SYS) as a take-in-charge carrying TakerPin("7003,Joe") = "7003"; c does
    // not list SYS and gets nothing.
    bus.SendMessage(THelpTakenMessage({QStringLiteral("G9"),
                                       QStringLiteral("SYS"),
                                       true,
                                       QStringLiteral("BED02"),
                                       QStringLiteral("7003,Joe"),
                                       "10:21"}));
    // BED09 has no tile, so P3 is delivered nowhere.
    bus.SendMessage(
        TPagerListMessage({{QStringLiteral("BED02"), QStringLiteral("P1,P2")}, {QStringLiteral("BED09"), "P3"}}));
    auto devices = std::make_unique<TStompDeviceListMessage>();
    // Only d has bed identifier "3", so only d logs "devices".
    devices->SetBedID(QStringLiteral("3"));
    bus.SendMessage(TDevicesForBed(std::move(devices)));

    EXPECT_EQ(a.Got, (QStringList{"taken A1 ", "taken SYS 7003"}));
    EXPECT_EQ(b.Got, (QStringList{"status A2", "help H1", "taken SYS 7003", "pagers P1,P2"}))
        << "a call goes to the first tile of its bed only";
    EXPECT_EQ(c.Got, (QStringList{"status A2", "pagers P1,P2"})) << "a pager list to every tile of the bed";
    EXPECT_EQ(d.Got, (QStringList{"blue H2", "devices"}));
    EXPECT_EQ(station, QStringList{"popup BED02 SYS"});
}

// A bed list goes to the tiles made with its beds' names; a bed no tile shows
// asks for the automatic layout with every bed named, only when that is on.
TEST(TileRouter, ABedListReachesItsTilesAndAsksForTheLayoutWhenABedIsNotShown)
{
    struct Case {
        const char *name;
        QStringList beds;
        bool autoLayout;
        QStringList delivered;
        QStringList layoutAskedFor;
    } cases[] = {
        {"all shown", {"BED01", "BED02"}, true, {"BED01", "BED02"}, {}},
        {"one not shown", {"BED01", "BED07", "BED02"}, true, {"BED01", "BED02"}, {"BED01", "BED07", "BED02"}},
        {"not shown, layout off", {"BED07"}, false, {}, {}},
    };
    for (const Case &c : cases) {
        Tile a("BED01"), b("BED02");
        TMessageManager bus;
        QStringList asked;
        TTileRouterHooks hooks;
        // The hook receives the whole bed list in its original order, including beds that a tile
        // shows.
        hooks.BedsNotShown = [&](const QStringList &aBeds) { asked = aBeds; };
        const TTileRouter router(bus, {&a, &b}, std::move(hooks));
        std::vector<std::unique_ptr<TStompBedList>> beds;
        for (const QString &bed : c.beds)
            beds.push_back(std::make_unique<TStompBedList>(QStringLiteral("id"), bed));
        // The second argument turns the automatic layout on or off; with it off, a bed no tile
        // shows is dropped and the hook is never called.
        bus.SendMessage(TBedListMessage(std::move(beds), c.autoLayout));
        EXPECT_EQ(asked, c.layoutAskedFor) << c.name;
        EXPECT_EQ(a.Beds + b.Beds, c.delivered) << c.name;
    }
}

TEST(TileRouter, TheTakerPinIsTheUserTextUpToItsFirstComma)
{
    // Everything from the first comma on is cut, and text with no comma comes back whole.
    EXPECT_EQ(TakerPin("7001,Nurse B"), "7001");
    EXPECT_EQ(TakerPin("7001"), "7001");
    EXPECT_EQ(TakerPin(""), "");
}

// Once the router is gone, nothing it routed reaches a tile any more.
TEST(TileRouter, ARouterGoneRoutesNothing)
{
    Tile a("BED01");
    a.Listed = {"A1"};
    TMessageManager bus;
    {
        TTileRouterHooks hooks;
        hooks.Addressee = [] { return TAlarmAddressee{QStringLiteral("7001"), false}; };
        // The router lives only inside this block, so the sends below happen after its destructor
        // has run.
        const TTileRouter router(bus, {&a}, std::move(hooks));
    }
    bus.SendMessage(TTakeInChargeMessage(
        std::make_unique<TStompTakeInChargeAlarm>(QString(), QStringLiteral("7001"), QStringLiteral("A1"))));
    // This bed update for BED01 with PIN 7001 would reach tile a while a router existed.
    bus.SendMessage(
        TBedUpdateMessage(std::make_unique<TStompNotificationAlarmMessage>("G", "7001", "BED01", "desc", "A2")));
    EXPECT_TRUE(a.Got.isEmpty());
    EXPECT_EQ(a.AlarmCount(), 0);
}
