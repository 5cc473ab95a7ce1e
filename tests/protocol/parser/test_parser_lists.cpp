// Messages of the list destinations, the automatic bed layout and the
// registration answers.

#include "ParserFakes.h"

#include <gtest/gtest.h>

using namespace parser_test;

namespace {

// Rig.Receive chooses a layout by destination; the device and pumps destinations end in digits,
// and the device-list test shows that "/topic/dev" without them publishes nothing.
const QString BedQueue = QStringLiteral("/topic/bed");
const QString DeviceQueue = QStringLiteral("/topic/dev101");
const QString DetailQueue = QStringLiteral("/topic/devDet");
const QString PumpsQueue = QStringLiteral("/topic/pumpslist101");

QString BedValue(const QString &aId, const QString &aName, const QString &aStatus = "100")
{
    // Fields 1 and 2 are id and name, 5 and 6 the patient's names, then connected 3, disconnected
    // 1, communication error 2 and not enabled 4 with empty fields between, then patient id,
    // notes, device id and the summary status.
    return aId + "|" + aName + "|||Ada|Byron|3|1||2|4||P-1|notes|MON-1|" + aStatus + "|";
}

class ParserLists : public ::testing::Test {
protected:
    void SetUp() override { TStompParser::BedList().Clear(); }
    void TearDown() override { TStompParser::BedList().Clear(); }

    // A bed list of the given beds as the server sends it.
    StompFramePtr BedList(const QStringList &aNames)
    {
        // The fifth "|" field of the f header is the bed count; beds are numbered from 0.
        std::vector<std::pair<QString, QString>> headers{{"f", QStringLiteral("5|ICU|||%1|").arg(aNames.size())}};
        for (int i = 0; i < aNames.size(); ++i)
            headers.emplace_back(QStringLiteral("bed%1").arg(i), BedValue(QString::number(i), aNames[i]));
        return Frame(headers, BedQueue);
    }

    ParserRig Rig;
};

// With a count of 3, the headers bed0 to bed3 are read; bed1 names a bed with no tile and bed2 is
// empty, so neither reaches a tile or the shared list.
TEST_F(ParserLists, BedListReadsCountPlusOneHeadersAndSkipsUnknown)
{
    FakeTile &bed1 = Rig.MainWindow.AddTile("Bed1");
    FakeTile &bed3 = Rig.MainWindow.AddTile("Bed3");
    FakeTile &bed4 = Rig.MainWindow.AddTile("Bed4");
    Rig.Receive(Frame({{"f", "5|ICU|||3|"},
                       {"bed0", BedValue("1", "Bed1")},
                       {"bed1", "2|Bed2 UNKNOWN|||"},
                       {"bed2", "|||"},
                       {"bed3", "3|Bed3|||Eve|Lee|1|0||0|0||P-3|n3|M-3|500"},
                       {"bed4", BedValue("4", "Bed4")}},
                      BedQueue),
                BedQueue);
    ASSERT_EQ(bed1.BedLists.size(), 1u);
    const TStompBedList &b = *bed1.BedLists[0];
    EXPECT_EQ(b.BedID(), "1");
    EXPECT_EQ(b.PatientFirstName(), "Ada");
    EXPECT_EQ(b.PatientLastName(), "Byron");
    EXPECT_EQ(b.DeviceConnected(), 3);
    EXPECT_EQ(b.DeviceDisconnected(), 1);
    EXPECT_EQ(b.DeviceCommunicationError(), 2);
    EXPECT_EQ(b.DeviceNotEnabled(), 4);
    EXPECT_EQ(b.PatientID(), "P-1");
    EXPECT_EQ(b.PatientNotes(), "notes");
    EXPECT_EQ(b.DeviceID(), "MON-1");
    EXPECT_EQ(b.SummaryStatus(), 100);
    ASSERT_EQ(bed3.BedLists.size(), 1u) << "bed3 is the (count+1)th header";
    EXPECT_EQ(bed3.BedLists[0]->SummaryStatus(), 500) << "read although the trailing | is missing";
    EXPECT_TRUE(bed4.BedLists.empty()) << "bed4 is beyond count+1";
    // An entry reads name=first|last|state; status 100 gives BED_OK and 500 gives BED_ERROR.
    EXPECT_EQ(TStompParser::BedList().Entries(), (QStringList{"Bed1=Ada|Byron|BED_OK|", "Bed3=Eve|Lee|BED_ERROR|"}));
}

TEST_F(ParserLists, BedListEntryIsAddedOnceAndDefaultsApply)
{
    // The counts x, y, z, w and the status "bad" are not numbers; the entry is still added, as
    // BED_WARNING.
    Rig.Receive(Frame({{"f", "5||||1|"}, {"bed0", "9|Bed9|||A|B|x|y||z|w||||D|bad|"}}, BedQueue), BedQueue);
    // A second message for Bed9 with other names does not replace the first entry.
    Rig.Receive(Frame({{"f", "5||||1|"}, {"bed0", "9|Bed9|||C|D|1|1||1|1||||D|100|"}}, BedQueue), BedQueue);
    EXPECT_EQ(TStompParser::BedList().Entries(), QStringList{"Bed9=A|B|BED_WARNING|"});
    FakeTile &tile = Rig.MainWindow.AddTile("Bed9");
    // A count of 0 still reads bed0, since the bed list reads count+1 headers.
    Rig.Receive(Frame({{"f", "5||||0|"}, {"bed0", "9|Bed9|||A|B|x|y||z|w||||D|bad|"}}, BedQueue), BedQueue);
    ASSERT_EQ(tile.BedLists.size(), 1u);
    EXPECT_EQ(tile.BedLists[0]->DeviceConnected(), 0);
    // Non-numeric device counts read as 0 and a non-numeric summary status as 200, without logging
    // an error.
    EXPECT_EQ(tile.BedLists[0]->SummaryStatus(), 200);
    EXPECT_TRUE(Rig.Log.Errors.isEmpty());
}

// The router asks the station for the automatic layout, with every bed of
// the list in its order, only when automatic bed lists are on and a bed of
// the list has no tile; what the layout does is the station's.
TEST_F(ParserLists, TheAutomaticLayoutIsAskedForOnlyWhenABedHasNoTile)
{
    struct Case {
        bool AutoBeds;
        QStringList Tiles;
        bool Asked;
    };
    const Case cases[] = {
        {false, {}, false},          // automatic bed lists off
        {true, {"B1", "B2"}, false}, // every bed shown
        {true, {"B1"}, true},        // B2 has no tile
        {true, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Tiles.join(',').toStdString() + (c.AutoBeds ? " auto" : ""));
        // A fresh rig per case, so LayoutsAsked holds only this case's requests.
        ParserRig rig;
        rig.Settings.AutoBeds = c.AutoBeds;
        for (const QString &tile : c.Tiles)
            rig.MainWindow.AddTile(tile);
        rig.Receive(BedList({"B1", "B2"}), BedQueue);
        const std::vector<QStringList> asked =
            c.Asked ? std::vector<QStringList>{{"B1", "B2"}} : std::vector<QStringList>{};
        EXPECT_EQ(rig.MainWindow.LayoutsAsked, asked);
        EXPECT_TRUE(rig.Log.Errors.isEmpty());
    }
}

TEST_F(ParserLists, DeviceListBuildsOneRecordWithEveryDevice)
{
    // With six blanks inserted at index 5, the seven given values land in fields 1 to 5, 12 and
    // 13, and the string ends with a "|".
    const auto device = [](QStringList aFields) {
        aFields.insert(5, 6, QString()); // fields 6 to 11 are not used
        return aFields.join('|') + '|';
    };
    // The header names count 3, yet only dev0 to dev2 exist; each present header becomes a record,
    // even dev1, whose bed is another one.
    Rig.Receive(Frame({{"f", "2|B-1|Bed1||3|"},
                       {"dev0", device({"B-1", "Bed1", "D1", "Pump A", "100", "Y", "P3"})},
                       {"dev1", device({"B-9", "Other", "D2", "Monitor", "bad", "N", ""})},
                       {"dev2", "x|y|D3|Gate|400"}},
                      DeviceQueue),
                DeviceQueue);
    ASSERT_EQ(Rig.Published.DeviceLists.size(), 1u);
    const TStompDeviceListMessage &d = *Rig.Published.DeviceLists[0];
    EXPECT_EQ(d.BedID(), "B-1");
    EXPECT_EQ(d.BedName(), "Bed1");
    const TDeviceList expected{
        {"D1", "Pump A", 100, "P3", true}, {"D2", "Monitor", 0, "", false}, {"D3", "Gate", 0, "", false}};
    EXPECT_EQ(d.DeviceList(), expected);

    // Unlike the bed list, a device count of 0 publishes nothing though dev0 is present.
    Rig.Receive(Frame({{"f", "2||||0|"}, {"dev0", "a|b|c|d|1|"}}, DeviceQueue), DeviceQueue);
    Rig.Receive(Frame({{"f", "2||||1|"}, {"dev0", "a|b|c|d|1|"}}, "/topic/dev"), "/topic/dev");
    EXPECT_EQ(Rig.Published.DeviceLists.size(), 1u) << "no devices / destination without PIN";
}

TEST_F(ParserLists, GapsInTheNumberingLoseNoBedOrDevice)
{
    FakeTile &first = Rig.MainWindow.AddTile("Bed1");
    FakeTile &last = Rig.MainWindow.AddTile("Bed9");
    // A count of 9 reaches bed9 even though bed1 to bed8 are missing.
    Rig.Receive(
        Frame({{"f", "5|ICU|||9|"}, {"bed0", BedValue("1", "Bed1")}, {"bed9", BedValue("9", "Bed9")}}, BedQueue),
        BedQueue);
    EXPECT_EQ(first.BedLists.size(), 1u);
    EXPECT_EQ(last.BedLists.size(), 1u) << "bed9 is the (count+1)th header";

    // dev7 comes before dev0 in the frame, and a count of 8 covers both.
    Rig.Receive(Frame({{"f", "2|B-1|Bed1||8|"}, {"dev7", "B-1|Bed1|D8|Pump|100|"}, {"dev0", "B-1|Bed1|D1|Monitor|1|"}},
                      DeviceQueue),
                DeviceQueue);
    ASSERT_EQ(Rig.Published.DeviceLists.size(), 1u);
    const TStompDeviceListMessage &d = *Rig.Published.DeviceLists[0];
    EXPECT_EQ(d.BedID(), "B-1");
    EXPECT_EQ(d.DeviceList(), (TDeviceList{{"D1", "Monitor", 1, "", false}, {"D8", "Pump", 100, "", false}}))
        << "in index order; missing devices are not invented";
}

TEST_F(ParserLists, RealTimeValuesFormGroups)
{
    // After the time, each parameter is a name|value pair followed by a device|unit pair and an
    // empty field; the flat value list keeps every pair, while the groups file HR under ECG and
    // SpO2, PR and Temp under SpO2.
    Rig.Receive(
        Frame({{"f", "1|B-1|Bed1|D1|Monitor|100|||10:00:00|HR|72|ECG|bpm||SpO2|97|SpO2|%||PR|70|SpO2|bpm||Temp|36.5|"}},
              DetailQueue),
        DetailQueue);
    ASSERT_EQ(Rig.Published.RealTimes.size(), 1u);
    const TStompDeviceRealTime &r = *Rig.Published.RealTimes[0];
    EXPECT_EQ(r.BedID(), "B-1");
    EXPECT_EQ(r.BedName(), "Bed1");
    EXPECT_EQ(r.Time(), "10:00:00");
    EXPECT_EQ(r.DeviceInfo(), TDeviceInfo("D1", "Monitor", 100, "", false));
    const TParameterValues values{
        {"HR", "72"}, {"ECG", "bpm"}, {"SpO2", "97"}, {"SpO2", "%"}, {"PR", "70"}, {"SpO2", "bpm"}, {"Temp", "36.5"}};
    EXPECT_EQ(r.ParameterValues(), values);
    ASSERT_EQ(r.ParameterDevices().size(), 2u);
    EXPECT_EQ(r.ParameterDevices()[0].Name(), "ECG");
    EXPECT_EQ(r.ParameterDevices()[0].Parameters(), (std::vector<TParameterData>{{"HR", "72", "bpm"}}));
    EXPECT_EQ(r.ParameterDevices()[1].Name(), "SpO2");
    EXPECT_EQ(r.ParameterDevices()[1].Parameters(),
              (std::vector<TParameterData>{{"SpO2", "97", "%"}, {"PR", "70", "bpm"}, {"Temp", "36.5", ""}}))
        << "a group ending after its value keeps the previous device, with an empty type";
}

TEST_F(ParserLists, RealTimeEdgeCases)
{
    // A non-numeric status with no parameters leaves the device name empty and status -1, and the
    // values hold the single pair ("No Data", " ").
    Rig.Receive(Frame({{"f", "1|B-1|Bed1|D1|Monitor|x|||t|"}}, DetailQueue), DetailQueue);
    // An empty bed identifier: nothing is published for this frame.
    Rig.Receive(Frame({{"f", "1||Bed1|D1|Monitor|1|||t|HR|1|"}}, DetailQueue), DetailQueue);
    Rig.Receive(Frame({{"f", "1|B-2|Bed2|D2|M|1|||t|HR|72|ECG|bpm||dangling"}}, DetailQueue), DetailQueue);
    ASSERT_EQ(Rig.Published.RealTimes.size(), 2u) << "no bed identifier: nothing";
    const TStompDeviceRealTime &noData = *Rig.Published.RealTimes[0];
    EXPECT_EQ(noData.DeviceInfo().Name(), "");
    EXPECT_EQ(noData.DeviceInfo().Status(), -1);
    EXPECT_EQ(noData.ParameterValues(), (TParameterValues{{"No Data", " "}}));
    const TStompDeviceRealTime &dangling = *Rig.Published.RealTimes[1];
    EXPECT_EQ(dangling.ParameterValues(), (TParameterValues{{"HR", "72"}, {"ECG", "bpm"}}))
        << "a leftover without separator is not read";
}

TEST_F(ParserLists, RealTimeBedNameRenamedOnlyForConfiguredServer)
{
    struct Case {
        QString TinServer;
        QString Expected;
    };
    const Case cases[] = {{"", "TIN 4"}, {"10.0.0.9", "TIN 4"}, {"10.0.0.5", "LETTO4"}};
    for (const Case &c : cases) {
        // The fixture's rig is reused across cases, so the previous case's record is dropped
        // first.
        Rig.Published.RealTimes.clear();
        Rig.Settings.TinServer = c.TinServer;
        Rig.Receive(Frame({{"f", "1|B|TIN 4|D|M|1|||t|"}}, DetailQueue), DetailQueue);
        ASSERT_EQ(Rig.Published.RealTimes.size(), 1u);
        EXPECT_EQ(Rig.Published.RealTimes[0]->BedName(), c.Expected);
    }
}

TEST_F(ParserLists, PumpsListKeepsPumpsOfShownBeds)
{
    Rig.Settings.Positions = {"Bed1", "Bed3"};
    // Positions keep the pumps of Bed1 and Bed3 only, so pump1 on Bed2 is dropped; pump2's eighth
    // item "extra" does not stop it from being read.
    Rig.Receive(Frame({{"f", "103|ICU|||3|"},
                       {"pump0", "B1|Bed1|2|Heparin|1||30"},
                       {"pump1", "B2|Bed2|1|Insulin|0|10|00"},
                       {"pump2", "B3|Bed3|4|Saline|x|5|0|extra"}},
                      PumpsQueue),
                PumpsQueue);
    ASSERT_EQ(Rig.Published.PumpLists.size(), 1u);
    const auto &pumps = Rig.Published.PumpLists[0];
    ASSERT_EQ(pumps.size(), 2u);
    EXPECT_EQ(pumps[0].Bed_id(), "B1");
    EXPECT_EQ(pumps[0].Pump_Number(), "2");
    EXPECT_EQ(pumps[0].Drug_Name(), "Heparin");
    // The expected times come from the items after the drug name: "1", "" and "30" give "1:59:00",
    // while "x", "5" and "0" give "24:00:00".
    EXPECT_EQ(pumps[0].Time(), "1:59:00");
    EXPECT_EQ(pumps[1].Bed_Name(), "Bed3");
    EXPECT_EQ(pumps[1].Time(), "24:00:00");
    // The frame is logged with its line feeds written as "[LF]", the form RemoveLF produces.
    EXPECT_TRUE(Rig.Log.Debugs.last().startsWith("PumpsListFrame: MESSAGE[LF]"));

    // A count of 0 with no pump headers still publishes a list, an empty one.
    Rig.Receive(Frame({{"f", "103|ICU|||0|"}}, PumpsQueue), PumpsQueue);
    ASSERT_EQ(Rig.Published.PumpLists.size(), 2u);
    EXPECT_TRUE(Rig.Published.PumpLists[1].empty()) << "an empty list is still sent";
}

TEST_F(ParserLists, PumpWithTooFewItemsFailsTheWholeMessage)
{
    Rig.Settings.Positions = {"Bed1"};
    // The four cases are a second pump with only six items, count 2 with only pump0, a count far
    // above the headers present, and count 3 with pump1 missing.
    const std::vector<std::pair<QString, QString>> broken[] = {
        {{"f", "103||||2|"}, {"pump0", "B1|Bed1|2|Heparin|1|0|30"}, {"pump1", "B1|Bed1|2|Heparin|1|0"}},
        {{"f", "103||||2|"}, {"pump0", "B1|Bed1|2|Heparin|1|0|30"}},
        {{"f", "103||||999999|"}, {"pump0", "B1|Bed1|2|Heparin|1|0|30"}},
        {{"f", "103||||3|"}, {"pump0", "B1|Bed1|2|Heparin|1|0|30"}, {"pump2", "B1|Bed1|2|Heparin|1|0|30"}},
    };
    for (const auto &headers : broken)
        Rig.Receive(Frame(headers, PumpsQueue), PumpsQueue);
    EXPECT_TRUE(Rig.Published.PumpLists.empty());
    // Each broken message logs one error and publishes no partial list.
    ASSERT_EQ(Rig.Log.Errors.size(), 4);
    for (const QString &error : Rig.Log.Errors)
        EXPECT_TRUE(error.startsWith("AV Pump 1 ")) << error.toStdString();
}

TEST_F(ParserLists, RegistrationAnswers)
{
    // Layout 10 is the department list; its third field holds the departments.
    auto department = Rig.Parser.ParseMessageWithResponse(Frame({{"f", "10||CARDIO,ICU|SE|"}}));
    auto *d = dynamic_cast<TStompDepartmentMessage *>(department.get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->DepartmentList(), "CARDIO,ICU");
    EXPECT_FALSE(Rig.Settings.ShowBedStatus);

    Rig.Settings.ShowBedStatus = true;
    // "XX" leaves ShowBedStatus as it was set, where the earlier "SE" answer left it false.
    department = Rig.Parser.ParseMessageWithResponse(Frame({{"f", "10||ICU|XX|"}}));
    ASSERT_NE(dynamic_cast<TStompDepartmentMessage *>(department.get()), nullptr);
    EXPECT_TRUE(Rig.Settings.ShowBedStatus);

    // Layout 11 is the PIN answer; its third field holds the PIN.
    auto pin = Rig.Parser.ParseMessageWithResponse(Frame({{"f", "11||4711|"}}));
    auto *p = dynamic_cast<TStompPINMessage *>(pin.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->PIN(), "4711");

    // The unknown layout 12, empty text, a bare 10 without fields and 1011 all give no answer.
    for (const char *f : {"12||x|", "", "10", "1011||x|"})
        EXPECT_EQ(Rig.Parser.ParseMessageWithResponse(Frame({{"f", f}})), nullptr) << f;
    // A null frame gives a null answer rather than failing.
    EXPECT_EQ(Rig.Parser.ParseMessageWithResponse(nullptr), nullptr);
    // The PIN frame's text is logged as "ParseDep:" followed by the f header.
    EXPECT_TRUE(Rig.Log.Debugs.contains("ParseDep:11||4711|"));
}

TEST_F(ParserLists, ListCountsBeyondTheHeadersDoNotHang)
{
    Rig.MainWindow.AddTile("Bed1");
    // Each message names a count of 2147483647 but carries one numbered header; reading stops at
    // the headers present, so each one ends with a single record.
    Rig.Receive(Frame({{"f", "5||||2147483647|"}, {"bed0", BedValue("1", "Bed1")}}, BedQueue), BedQueue);
    Rig.Receive(Frame({{"f", "2||||2147483647|"}, {"dev0", "a|b|c|d|1|"}}, DeviceQueue), DeviceQueue);
    Rig.Receive(Frame({{"f", "3||||2147483647|"}, {"al0", "d|" + AlarmFields({{38, "A"}})}}, "/topic/al101"),
                "/topic/al101");
    EXPECT_EQ(Rig.MainWindow.Tiles[0]->BedLists.size(), 1u);
    ASSERT_EQ(Rig.Published.DeviceLists.size(), 1u);
    EXPECT_EQ(Rig.Published.DeviceLists[0]->DeviceList().size(), 1u) << "only the devices present";
    EXPECT_EQ(Rig.Published.Alarms.size(), 1u);
}

} // namespace
