#pragma once
// Recording fakes of everything the parser reaches, and frames built from
// header text through the real frame parser.

#include "protocol/parser/uStompParser.h"
#include "protocol/uMessaging.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QSet>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace parser_test {

// A received frame with the given headers, parsed from its wire text.
StompFramePtr Frame(const std::vector<std::pair<QString, QString>> &aHeaders,
                    const QString &aDestination = QStringLiteral("/topic/alarm"));

class FakeTile final : public IParserBedTile {
public:
    explicit FakeTile(QString aBedName, QString aHint = {})
        : FBedName(std::move(aBedName)), FHint(aHint.isNull() ? FBedName : std::move(aHint)) {}

    QString BedName() const override { return FBedName; }
    QString Hint() const override { return FHint; }
    int AlarmCount() const override { return int(Alarms.size()); }
    const TStompNotificationAlarmMessage *AlarmRecord(int aRow) const override
    {
        return Alarms[size_t(aRow)].get();
    }

    void OnStompBedList(std::unique_ptr<TStompBedList> aRecord) override { BedLists.push_back(std::move(aRecord)); }
    void OnStompStatusAlarm(std::unique_ptr<TStompStatusAlarmMessage> aRecord) override
    {
        if (ThrowOnStatus)
            throw std::runtime_error("tile failed");
        Statuses.push_back(std::move(aRecord));
    }
    void OnStompTakeInChargeAlarm(std::unique_ptr<TStompTakeInChargeAlarm> aRecord) override
    {
        TakeInCharges.push_back(std::move(aRecord));
    }
    void OnStompHelpMeAlarm(std::unique_ptr<TStompHelpMeAlarm> aRecord) override { HelpMes.push_back(std::move(aRecord)); }
    void OnStompCodeBlueAlarm(std::unique_ptr<TStompHelpMeAlarm> aRecord) override { CodeBlues.push_back(std::move(aRecord)); }
    void OnStompPagerList(const QString &aNurseName) override { Pagers.push_back(aNurseName); }

    // Puts an alarm with this id in the tile's list (null: a row without record).
    void ListAlarm(const QString &aAlarmId);

    QString FBedName;
    QString FHint;
    bool ThrowOnStatus = false;
    std::vector<std::unique_ptr<TStompNotificationAlarmMessage>> Alarms;
    std::vector<std::unique_ptr<TStompBedList>> BedLists;
    std::vector<std::unique_ptr<TStompStatusAlarmMessage>> Statuses;
    std::vector<std::unique_ptr<TStompTakeInChargeAlarm>> TakeInCharges;
    std::vector<std::unique_ptr<TStompHelpMeAlarm>> HelpMes;
    std::vector<std::unique_ptr<TStompHelpMeAlarm>> CodeBlues;
    QStringList Pagers;
};

struct HelpMeInChargeCall {
    QString Guid, AlarmId;
    bool CodeBlue = false;
    QString BedName, UserInfo, DateTime;
};

class FakeMainWindow final : public IParserMainWindow {
public:
    FakeTile &AddTile(const QString &aBedName, const QString &aHint = {});

    int TotalBeds() const override { return int(Tiles.size()); }
    IParserBedTile *Beds(int aIndex) const override { return Tiles[size_t(aIndex)].get(); }
    void ShowHelpMeInChargePopup(const QString &aAlarmGuid, const QString &aAlarmId, bool aCodeBlue,
                                 const QString &aBedName, const QString &aUserInfo,
                                 const QString &aDateTime) override
    {
        HelpMeInCharge.push_back({aAlarmGuid, aAlarmId, aCodeBlue, aBedName, aUserInfo, aDateTime});
    }
    void ShowPanelStatus(const QString &aMsg) override { PanelStatus.push_back(aMsg); }
    void SetTimerSoundOff(const QDateTime &aTime) override
    {
        TimerSoundOff = aTime;
        ++TimerSoundOffSets;
    }

    std::vector<std::unique_ptr<FakeTile>> Tiles;
    std::vector<HelpMeInChargeCall> HelpMeInCharge;
    QStringList PanelStatus;
    QDateTime TimerSoundOff;
    int TimerSoundOffSets = 0;
};

class FakeSettings final : public IParserSettings {
public:
    QString PIN() const override { return Pin; }
    bool SeeAllBeds() const override { return SeeAll; }
    bool AutoBedList() const override { return AutoBeds; }
    QString FormatLayoutAuto() const override { return LayoutRules; }
    QString IpAddress() const override { return Ip; }
    QString TinToLettoServer() const override { return TinServer; }
    QString AlarmQueue() const override { return Alarm; }
    QString BedQueue() const override { return Bed; }
    QString DeviceQueue() const override { return Device; }
    QString DeviceDetailQueue() const override { return DeviceDetail; }
    QString AlarmListQueue() const override { return AlarmList; }
    QString PumpsListQueue() const override { return PumpsList; }
    QStringList PositionBeds() const override { return Positions; }
    void SetShowBedStatus(bool aValue) override { ShowBedStatus = aValue; }
    void OpenIniFile() override { ++IniOpen; }
    void WriteIniString(const QString &aSection, const QString &aKey, const QString &aValue) override
    {
        EXPECT_EQ(IniOpen, 1) << "written outside Open/Close";
        Ini[aSection][aKey] = aValue;
    }
    void CloseIniFile() override { --IniOpen; }
    void RestartHalvora(const QString &aReason) override { Restarts.push_back(aReason); }

    QString Alarm = QStringLiteral("/topic/alarm");
    QString Bed = QStringLiteral("/topic/bed");
    QString Device = QStringLiteral("/topic/dev");
    QString DeviceDetail = QStringLiteral("/topic/devDet");
    QString AlarmList = QStringLiteral("/topic/al");
    QString PumpsList = QStringLiteral("/topic/pumpslist");
    QString Pin = QStringLiteral("101");
    bool SeeAll = false;
    bool AutoBeds = false;
    QString LayoutRules;
    QString Ip = QStringLiteral("10.0.0.5");
    QString TinServer;
    QStringList Positions;
    bool ShowBedStatus = true;
    int IniOpen = 0;
    QMap<QString, QMap<QString, QString>> Ini;
    QStringList Restarts;
};

class FakePictures final : public IParserPictures {
public:
    bool ContainsPicture(const QString &aName) const override { return Names.contains(aName.toUpper()); }
    QSet<QString> Names{QStringLiteral("ALARM_HIGH_ON"), QStringLiteral("SPO2_ALARM"), QStringLiteral("HELP")};
};

class RecordingLog final : public IParserLog {
public:
    void Error(const QString &aText) override { Errors.push_back(aText); }
    void Debug(const QString &aText) override { Debugs.push_back(aText); }
    QStringList Errors;
    QStringList Debugs;
};

// What the parser published on the bus, in order.
struct BusRecorder {
    explicit BusRecorder(TMessageManager &aBus);

    QStringList Order;
    std::vector<std::unique_ptr<TStompNotificationAlarmMessage>> Alarms;
    std::vector<std::unique_ptr<TStompDeviceListMessage>> DeviceLists;
    std::vector<std::unique_ptr<TStompDeviceRealTime>> RealTimes;
    std::vector<std::unique_ptr<TStompConfigurationMessage>> Configurations;
    QStringList Versions;
    std::vector<std::vector<TStompPump>> PumpLists;
};

// A parser wired to fresh fakes.
struct ParserRig {
    ParserRig();
    void Receive(const StompFramePtr &aFrame, const QString &aQueue = QStringLiteral("/topic/alarm"))
    {
        Parser.ParseMessageWithEvent(aFrame, aQueue);
    }

    FakeMainWindow MainWindow;
    FakeSettings Settings;
    FakePictures Pictures;
    TMessageManager Bus;
    RecordingLog Log;
    BusRecorder Published{Bus};
    TStompParser Parser;
};

// The "f" value of an alarm in the notification layout (fields 1 to 42,
// each ended by "|"); fields not given are empty.
QString AlarmFields(const QMap<int, QString> &aFields);

} // namespace parser_test
