// Prints "name: value" lines: frames per second through the parser (parse
// and deliver to recording receivers) for an alarm notification, a 100-item
// alarm list and a 30-bed bed list, each next to the rate of frame reading
// alone: the session's frame reader turning the same wire bytes into a frame,
// what a listener does before the parser sees it. Each case runs with the
// station's logger (level "E": debug lines are built, stamped and queued,
// and dropped by the writer) and with a log that drops lines at once, to
// show the parser's own share.
//
// Usage: bench_parser [seconds per measurement, default 1]

#include "logging/uLogger.h"
#include "parser/ParserTargetFakes.h"
#include "protocol/parser/uStompParser.h"
#include "protocol/uMessaging.h"
#include "transport/StompFrameReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace parser_fakes;

namespace {

QString AlarmFields(int aIndex)
{
    QStringList f(42);
    f[0] = "101,102";
    f[1] = QStringLiteral("6f1c2a9e-%1").arg(aIndex);
    f[2] = QStringLiteral("Bed%1").arg(aIndex % 30);
    f[3] = "13/12 01:00:00";
    f[5] = "@SpO2.png";
    f[6] = "SpO2";
    f[7] = "84";
    f[9] = "255";
    f[10] = "1";
    f[11] = "IMG";
    f[12] = "x";
    f[15] = "1";
    f[26] = "ICU";
    f[27] = "1";
    f[29] = "1";
    f[37] = QStringLiteral("A%1").arg(aIndex);
    return f.join('|') + '|';
}

double Rate(double aSeconds, const std::function<void()> &aStep)
{
    QElapsedTimer timer;
    timer.start();
    long n = 0;
    const qint64 limit = qint64(aSeconds * 1e9);
    while (timer.nsecsElapsed() < limit) {
        for (int i = 0; i < 16; ++i)
            aStep();
        n += 16;
    }
    return double(n) * 1e9 / double(timer.nsecsElapsed());
}

// The session's way from received bytes to a frame.
StompFramePtr ReadFrame(TStompFrameReader &aReader, const QByteArray &aWire)
{
    char *room = aReader.Prepare(aWire.size());
    std::memcpy(room, aWire.constData(), size_t(aWire.size()));
    aReader.Commit(aWire.size());
    return aReader.TakeFrame();
}

void Print(const char *aName, double aValue)
{
    std::printf("%s: %.0f\n", aName, aValue);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(0.1, std::atof(argv[1])) : 1.0;

    // The station's logger: level "E", so debug lines are dropped after the
    // parser has built them, as in service.
    QTemporaryDir logDir;
    QDir::setCurrent(logDir.path());
    TGlobalLogger::Global()->Initialize(QStringLiteral("HLV"), QStringLiteral("E"));

    // Fakes that only count: the rig runs millions of frames.
    FakeMainWindow window(Keep::Nothing);
    for (int i = 0; i < 30; ++i)
        window.AddTile(QStringLiteral("Bed%1").arg(i));
    FakeSettings settings(Keep::Nothing);
    FakePictures pictures;
    pictures.Names = {QStringLiteral("HELP")};
    TMessageManager bus;
    TGlobalParserLog log;
    long alarms = 0;
    bus.SubscribeToMessage<TBedUpdateMessage>([&alarms](TBedUpdateMessage &m) {
        m.TakeValue();
        ++alarms;
    });
    // The station's path: the parser's records for tiles go through the router.
    const std::unique_ptr<TTileRouter> router = window.Router(bus, settings);
    TStompParser parser(TStompParserTargets{settings, pictures, bus, log});
    // Drops every line without looking at it: the parser's own cost.
    RecordingLog nullLog(Keep::Nothing);
    TStompParser quietParser(TStompParserTargets{settings, pictures, bus, nullLog});

    const QString alarmText = FrameText("/topic/alarm", {{"f", "0|" + AlarmFields(0)}, {"alert", "SpO2 low"}});
    std::vector<std::pair<QString, QString>> listHeaders{{"f", "3|ICU|101||100|"}};
    for (int i = 0; i < 100; ++i)
        listHeaders.emplace_back(QStringLiteral("al%1").arg(i), "SpO2 low|" + AlarmFields(i));
    const QString listText = FrameText("/topic/al101", listHeaders);
    std::vector<std::pair<QString, QString>> bedHeaders{{"f", "5|ICU|||30|"}};
    for (int i = 0; i < 30; ++i)
        bedHeaders.emplace_back(QStringLiteral("bed%1").arg(i),
                                QStringLiteral("%1|Bed%1|||Ada|Byron|3|0||0|0||P%1|notes|MON%1|100|").arg(i));
    const QString bedText = FrameText("/topic/bed", bedHeaders);

    struct Case {
        const char *Name;
        const QString &Text;
        QString Queue;
    };
    const Case cases[] = {{"alarm_notification", alarmText, "/topic/alarm"},
                          {"alarm_list_100", listText, "/topic/al101"},
                          {"bed_list_30", bedText, "/topic/bed"}};
    for (const Case &c : cases) {
        const QByteArray wire = c.Text.toUtf8();
        TStompFrameReader reader;
        const StompFramePtr frame = ReadFrame(reader, wire);
        if (!frame) {
            std::fprintf(stderr, "%s: frame not readable\n", c.Name);
            return 1;
        }
        const double read = Rate(seconds, [&] { ReadFrame(reader, wire); });
        const double parsed = Rate(seconds, [&] { parser.ParseMessageWithEvent(frame, c.Queue); });
        const double quiet = Rate(seconds, [&] { quietParser.ParseMessageWithEvent(frame, c.Queue); });
        std::printf("%s_parse_frames_per_s: %.0f\n", c.Name, parsed);
        std::printf("%s_parse_without_log_frames_per_s: %.0f\n", c.Name, quiet);
        std::printf("%s_frame_reading_alone_frames_per_s: %.0f\n", c.Name, read);
        std::printf("%s_parse_vs_frame_reading: %.3f\n", c.Name, parsed / read);
    }
    Print("alarm_records_delivered", double(alarms));
    long beds = 0;
    for (const auto &tile : window.Tiles)
        beds += tile->Received;
    Print("bed_records_delivered", double(beds));
    TGlobalLogger::Global()->Finalize();
    return alarms > 0 && beds > 0 ? 0 : 1;
}
