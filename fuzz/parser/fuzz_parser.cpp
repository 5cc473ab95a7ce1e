// libFuzzer target: any bytes through the frame reader and the parser, on
// every listened destination and as a registration answer. The parser must
// neither crash nor hang, and the only failure it may log is the one the
// pumps list is allowed (a pump with fewer than seven items).

#include "protocol/parser/uStompParser.h"
#include "protocol/uMessaging.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

class Tile final : public IParserBedTile {
public:
    Tile(QString aName, QString aHint, QStringList aAlarmIds) : FName(std::move(aName)), FHint(std::move(aHint))
    {
        for (const QString &id : aAlarmIds)
            FAlarms.push_back(id.isNull() ? nullptr
                                          : std::make_unique<TStompNotificationAlarmMessage>(
                                                "G", "", FName, "d", id));
    }
    QString BedName() const override { return FName; }
    QString Hint() const override { return FHint; }
    int AlarmCount() const override { return int(FAlarms.size()); }
    const TStompNotificationAlarmMessage *AlarmRecord(int aRow) const override { return FAlarms[size_t(aRow)].get(); }
    void OnStompBedList(std::unique_ptr<TStompBedList>) override {}
    void OnStompStatusAlarm(std::unique_ptr<TStompStatusAlarmMessage>) override {}
    void OnStompTakeInChargeAlarm(std::unique_ptr<TStompTakeInChargeAlarm>) override {}
    void OnStompHelpMeAlarm(std::unique_ptr<TStompHelpMeAlarm>) override {}
    void OnStompCodeBlueAlarm(std::unique_ptr<TStompHelpMeAlarm>) override {}
    void OnStompPagerList(const QString &) override {}

private:
    QString FName, FHint;
    std::vector<std::unique_ptr<TStompNotificationAlarmMessage>> FAlarms;
};

class MainWindow final : public IParserMainWindow {
public:
    MainWindow()
    {
        FTiles.push_back(std::make_unique<Tile>("-", "-", QStringList{}));
        FTiles.push_back(std::make_unique<Tile>("Bed1", "Bed1", QStringList{"A1", QString(), "SYSTEM01"}));
        FTiles.push_back(std::make_unique<Tile>("Bed2", "Bed2", QStringList{"A1", "A2", ""}));
        FTiles.push_back(nullptr);
    }
    int TotalBeds() const override { return int(FTiles.size()); }
    IParserBedTile *Beds(int aIndex) const override { return FTiles[size_t(aIndex)].get(); }
    void ShowHelpMeInChargePopup(const QString &, const QString &, bool, const QString &, const QString &,
                                 const QString &) override {}
    void ShowPanelStatus(const QString &) override {}
    void SetTimerSoundOff(const QDateTime &) override {}

private:
    std::vector<std::unique_ptr<Tile>> FTiles;
};

class Settings final : public IParserSettings {
public:
    QString PIN() const override { return QStringLiteral("101"); }
    bool SeeAllBeds() const override { return false; }
    bool AutoBedList() const override { return true; }
    QString FormatLayoutAuto() const override { return QStringLiteral("1-4|1|2|2;5-8|2|4|2;9-20|3|5|4;"); }
    QString IpAddress() const override { return QStringLiteral("10.0.0.5"); }
    QString TinToLettoServer() const override { return QStringLiteral("10.0.0.5"); }
    QString AlarmQueue() const override { return QStringLiteral("/topic/alarm"); }
    QString BedQueue() const override { return QStringLiteral("/topic/bed"); }
    QString DeviceQueue() const override { return QStringLiteral("/topic/dev"); }
    QString DeviceDetailQueue() const override { return QStringLiteral("/topic/devDet"); }
    QString AlarmListQueue() const override { return QStringLiteral("/topic/al"); }
    QString PumpsListQueue() const override { return QStringLiteral("/topic/pumpslist"); }
    QStringList PositionBeds() const override { return {QStringLiteral("Bed1"), QStringLiteral("Bed2")}; }
    void SetShowBedStatus(bool) override {}
    void OpenIniFile() override {}
    void WriteIniString(const QString &, const QString &, const QString &) override {}
    void CloseIniFile() override {}
    void RestartHalvora(const QString &) override {}
};

class Pictures final : public IParserPictures {
public:
    bool ContainsPicture(const QString &aName) const override { return aName.compare(u"help", Qt::CaseInsensitive) == 0; }
};

class Log final : public IParserLog {
public:
    void Error(const QString &aText) override
    {
        if (!aText.startsWith(QLatin1String("AV Pump "))) {
            std::fprintf(stderr, "unexpected parser failure: %s\n", qPrintable(aText.left(300)));
            std::abort();
        }
    }
    void Debug(const QString &) override {}
};

struct Environment {
    Environment()
    {
        // Receivers drop what they get, as a tile or the main window would.
        Bus.SubscribeToMessage<TBedUpdateMessage>([](TBedUpdateMessage &m) { m.TakeValue(); });
        Bus.SubscribeToMessage<TDevicesForBed>([](TDevicesForBed &m) { m.TakeValue(); });
        Bus.SubscribeToMessage<TParamFromDevice>([](TParamFromDevice &m) { m.TakeValue(); });
        Bus.SubscribeToMessage<TConfigurationMessage>([](TConfigurationMessage &m) { m.TakeValue(); });
    }
    MainWindow Window;
    Settings Config;
    Pictures Picture;
    TMessageManager Bus;
    Log Logger;
    TStompParser Parser{TStompParserTargets{Window, Config, Picture, Bus, Logger}};
    const QStringList Queues{"/topic/alarm", "/topic/bed", "/topic/dev101", "/topic/devDet",
                             "/topic/al101", "/topic/pumpslist101"};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Environment env;
    if (size > 16384)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    StompFramePtr frame;
    try {
        frame = StompUtils::CreateFrame(text);
    } catch (const EStomp &) {
        return 0; // a malformed frame never reaches the parser
    }
    if (!frame)
        return 0;
    for (const QString &queue : env.Queues)
        env.Parser.ParseMessageWithEvent(frame, queue);
    env.Parser.ParseMessageWithResponse(frame);
    // Keep the process-wide bed list from growing over the whole run.
    if (TStompParser::BedList().Count() > 1000)
        TStompParser::BedList().Clear();
    return 0;
}
