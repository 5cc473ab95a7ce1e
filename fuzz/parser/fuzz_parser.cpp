// libFuzzer target: any bytes through the frame reader and the parser, on
// every listened destination and as a registration answer. The parser must
// neither crash nor hang, and the only failure it may log is the one the
// pumps list is allowed (a pump with fewer than seven items).

#include "parser/ParserTargetFakes.h"
#include "protocol/parser/uStompParser.h"
#include "protocol/uMessaging.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

using namespace parser_fakes;

// Fails the run on any logged failure but the one the pumps list is allowed.
class AbortingLog final : public RecordingLog {
public:
    AbortingLog() : RecordingLog(Keep::Nothing) {}
    void Error(const QString &aText) override
    {
        if (!aText.startsWith(QLatin1String("AV Pump "))) {
            std::fprintf(stderr, "unexpected parser failure: %s\n", qPrintable(aText.left(300)));
            std::abort();
        }
        RecordingLog::Error(aText);
    }
};

struct Environment {
    Environment()
    {
        // Fakes keep nothing, so memory stays flat over a long run.
        const std::pair<QString, QStringList> beds[] = {
            {"-", {}}, {"Bed1", {"A1", QString(), "SYSTEM01"}}, {"Bed2", {"A1", "A2", ""}}};
        for (const auto &[name, alarmIds] : beds) {
            FakeTile &tile = Window.AddTile(name, name);
            for (const QString &id : alarmIds)
                tile.ListAlarm(id);
        }
        Window.Tiles.push_back(nullptr); // an empty slot in the table
        Config.AutoBeds = true;
        Config.TinServer = QStringLiteral("10.0.0.5");
        Config.Positions = {QStringLiteral("Bed1"), QStringLiteral("Bed2")};
        Picture.Names = {QStringLiteral("HELP")};
        Router = Window.Router(Bus, Config);
        // Receivers drop what is left, as a tile or the main window would.
        Bus.SubscribeToMessage<TBedUpdateMessage>([](TBedUpdateMessage &m) { m.TakeValue(); });
        Bus.SubscribeToMessage<TDevicesForBed>([](TDevicesForBed &m) { m.TakeValue(); });
        Bus.SubscribeToMessage<TParamFromDevice>([](TParamFromDevice &m) { m.TakeValue(); });
        Bus.SubscribeToMessage<TConfigurationMessage>([](TConfigurationMessage &m) { m.TakeValue(); });
    }
    FakeMainWindow Window{Keep::Nothing};
    FakeSettings Config{Keep::Nothing};
    FakePictures Picture;
    TMessageManager Bus;
    AbortingLog Logger;
    TStompParser Parser{TStompParserTargets{Config, Picture, Bus, Logger}};
    // Records for tiles go on through the station's router.
    std::unique_ptr<TTileRouter> Router;
    const QStringList Queues{
        "/topic/alarm", "/topic/bed", "/topic/dev101", "/topic/devDet", "/topic/al101", "/topic/pumpslist101"};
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
