#pragma once
// Recording fakes of everything the parser reaches, for the parser's tests,
// its benchmark and its fuzzer. Tests look at what the fakes kept; the
// benchmark and the fuzzer push millions of frames through them, so there
// they keep nothing (only the tiles count deliveries) and memory stays flat.

#include "protocol/parser/uParserTargets.h"
#include "protocol/routing/TileRouter.h"

#include <QMap>
#include <QSet>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace parser_fakes {

enum class Keep { Records, Nothing };

// Appends aItem to aList unless the fake keeps nothing.
template <class List, class Item>
void Note(Keep aKeep, List &aList, Item &&aItem)
{
    if (aKeep == Keep::Records)
        aList.push_back(std::forward<Item>(aItem));
}

// The wire text of a received frame with the given headers and no body.
QString FrameText(const QString &aDestination, const std::vector<std::pair<QString, QString>> &aHeaders);

class FakeTile final : public IRoutedTile {
public:
    // No hint (a null string): the hint is the bed name.
    explicit FakeTile(QString aBedName, QString aHint = {}, Keep aKeep = Keep::Records);

    QString BedName() const override { return FBedName; }
    QString Hint() const override { return FHint; }
    QString BedID() const override { return FBedId; }
    bool ListsAlarm(const QString &aAlarmId) const override;
    int AlarmCount() const { return int(Alarms.size()); }
    const TStompNotificationAlarmMessage *AlarmRecord(int aRow) const { return Alarms[size_t(aRow)].get(); }

    void OnStompNotificationAlarmMessage(std::unique_ptr<TStompNotificationAlarmMessage> aRecord) override
    {
        Deliver(Notifications, std::move(aRecord));
    }
    void OnStompDeviceList(std::unique_ptr<TStompDeviceListMessage> aRecord, bool) override
    {
        Deliver(DeviceLists, std::move(aRecord));
    }
    void OnStompRealTime(std::unique_ptr<TStompDeviceRealTime> aRecord) override
    {
        Deliver(RealTimes, std::move(aRecord));
    }

    void OnStompBedList(std::unique_ptr<TStompBedList> aRecord) override { Deliver(BedLists, std::move(aRecord)); }
    void OnStompStatusAlarm(std::unique_ptr<TStompStatusAlarmMessage> aRecord) override;
    void OnStompTakeInChargeAlarm(std::unique_ptr<TStompTakeInChargeAlarm> aRecord) override
    {
        Deliver(TakeInCharges, std::move(aRecord));
    }
    void OnStompHelpMeAlarm(std::unique_ptr<TStompHelpMeAlarm> aRecord) override
    {
        Deliver(HelpMes, std::move(aRecord));
    }
    void OnStompCodeBlueAlarm(std::unique_ptr<TStompHelpMeAlarm> aRecord) override
    {
        Deliver(CodeBlues, std::move(aRecord));
    }
    void OnStompPagerList(const QString &aNurseName) override { Deliver(Pagers, aNurseName); }

    // Puts an alarm with this id in the tile's list (null: a row without record).
    void ListAlarm(const QString &aAlarmId);

    QString FBedName;
    QString FHint;
    QString FBedId;
    bool ThrowOnStatus = false;
    long Received = 0;
    std::vector<std::unique_ptr<TStompNotificationAlarmMessage>> Alarms;
    std::vector<std::unique_ptr<TStompBedList>> BedLists;
    std::vector<std::unique_ptr<TStompStatusAlarmMessage>> Statuses;
    std::vector<std::unique_ptr<TStompTakeInChargeAlarm>> TakeInCharges;
    std::vector<std::unique_ptr<TStompHelpMeAlarm>> HelpMes;
    std::vector<std::unique_ptr<TStompHelpMeAlarm>> CodeBlues;
    QStringList Pagers;
    std::vector<std::unique_ptr<TStompNotificationAlarmMessage>> Notifications;
    std::vector<std::unique_ptr<TStompDeviceListMessage>> DeviceLists;
    std::vector<std::unique_ptr<TStompDeviceRealTime>> RealTimes;

private:
    template <class List, class Item>
    void Deliver(List &aList, Item &&aItem)
    {
        ++Received;
        Note(FKeep, aList, std::forward<Item>(aItem));
    }

    Keep FKeep;
};

struct HelpMeInChargeCall {
    QString Guid, AlarmId;
    bool CodeBlue = false;
    QString BedName, UserInfo, DateTime;
};

class FakeSettings;
class RecordingLog;

// The station's side of the router: its tiles, and what the router's hooks
// hand the station (the taken-call notice, the automatic layout run on the
// settings and log given, and the status line it may show).
class FakeMainWindow final {
public:
    // Tiles added with AddTile keep what this window keeps.
    explicit FakeMainWindow(Keep aKeep = Keep::Records) : FKeep(aKeep) {}

    FakeTile &AddTile(const QString &aBedName, const QString &aHint = {});

    // A router over the tiles as they are now; it routes until destroyed.
    std::unique_ptr<TTileRouter> Router(TMessageManager &aBus, IParserSettings &aSettings);

    // A slot may be null (an empty place in the table).
    std::vector<std::unique_ptr<FakeTile>> Tiles;
    std::vector<HelpMeInChargeCall> HelpMeInCharge;
    // The beds no tile shows, each time the router asked for the automatic layout.
    std::vector<QStringList> LayoutsAsked;

private:
    Keep FKeep;
};

// Settings read from public fields.
class FakeSettings : public IParserSettings {
public:
    explicit FakeSettings(Keep aKeep = Keep::Records) : FKeep(aKeep) {}

    QString PIN() const override { return Pin; }
    bool SeeAllBeds() const override { return SeeAll; }
    bool AutoBedList() const override { return AutoBeds; }
    QString IpAddress() const override { return Ip; }
    QString TinToLettoServer() const override { return TinServer; }
    QString AlarmQueue() const override { return Alarm; }
    QString BedQueue() const override { return Bed; }
    QString DeviceQueue() const override { return Device; }
    QString DeviceDetailQueue() const override { return DeviceDetail; }
    QString AlarmListQueue() const override { return AlarmList; }
    QString PumpsListQueue() const override { return PumpsList; }
    QStringList PositionBeds() const override { return Positions; }
    void HideBedStatus() override { ShowBedStatus = false; }

    QString Alarm = QStringLiteral("/topic/alarm");
    QString Bed = QStringLiteral("/topic/bed");
    QString Device = QStringLiteral("/topic/dev");
    QString DeviceDetail = QStringLiteral("/topic/devDet");
    QString AlarmList = QStringLiteral("/topic/al");
    QString PumpsList = QStringLiteral("/topic/pumpslist");
    QString Pin = QStringLiteral("101");
    bool SeeAll = false;
    bool AutoBeds = false;
    QString Ip = QStringLiteral("10.0.0.5");
    QString TinServer;
    QStringList Positions;
    bool ShowBedStatus = true;

private:
    Keep FKeep;
};

// Picture names are matched in upper case.
class FakePictures final : public IParserPictures {
public:
    bool ContainsPicture(const QString &aName) const override { return Names.contains(aName.toUpper()); }
    QSet<QString> Names{QStringLiteral("ALARM_HIGH_ON"), QStringLiteral("SPO2_ALARM"), QStringLiteral("HELP")};
};

class RecordingLog : public IParserLog {
public:
    explicit RecordingLog(Keep aKeep = Keep::Records) : FKeep(aKeep) {}

    void Error(const QString &aText) override { Note(FKeep, Errors, aText); }
    void Debug(const QString &aText) override { Note(FKeep, Debugs, aText); }
    QStringList Errors;
    QStringList Debugs;

private:
    Keep FKeep;
};

} // namespace parser_fakes
