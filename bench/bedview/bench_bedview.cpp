// Cost of an incoming alarm on a bed tile, next to the cost of one markup row
// measured in the same run, and the main thread's share of an alarm storm.
// Prints "name: value" lines:
//   markup_row_us            parse + layout + paint of one alarm row
//   alarm_to_paint_us        one new alarm on a shown tile holding 10 rows:
//                            rules, row fills, layout and Qt's paint of what
//                            changed, as on screen
//   alarm_vs_row_ratio       the two above divided
//   whole_tile_render_us     a paint of the whole tile (QWidget::render), the
//                            baseline of what a change would cost without damage
//   long_text_alarm_us       the same as alarm_to_paint_us with a 100 kB description and parameter
//                            from the server: what a row shows of it is bounded
//   long_text_vs_alarm_ratio the one above over alarm_to_paint_us
//   storm_main_thread_share  1000 alarms a second over 101 shown tiles for one
//                            second, Qt painting as in the station: the main
//                            thread's busy share of that second (target <= 0.25)
// Times are the main thread's own CPU time, so that other processes on a
// shared machine do not count as the station's work. An argument "alarm" or
// "storm" runs that part alone (for a profiler).
#include "TileSampleSettings.h"

#include "bedview/markup/MarkupPainter.h"
#include "bedview/markup/THTMListBox.h"
#include "bedview/markup/uCommonData.h"
#include "bedview/tile/TileRender.h"
#include "bedview/tile/frmBed.h"
#include "protocol/uMessaging.h"
#include "protocol/uRequestPoster.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kWidth = 470;
constexpr int kRowsPerTile = 10;
constexpr int kStormTiles = 101;
constexpr int kStormAlarms = 1000;
constexpr int kFrames = 60;
// Seconds of storm; their median is printed (a shared machine has slow seconds).
constexpr int kStormRounds = 5;

const char *const kTexts[] = {"ASYSTOLE", "SpO2 Low", "Occlusion", "HR High", "Leads off"};

std::unique_ptr<TStompNotificationAlarmMessage> Alarm(const QString &aBed, int aSequence)
{
    const QString id = QString::number(aSequence);
    auto a = std::make_unique<TStompNotificationAlarmMessage>(
        QStringLiteral("G-") + id, QStringLiteral("101"), aBed, QString(), id);
    a->SetDescription(QString::fromLatin1(kTexts[aSequence % 5]));
    a->SetSeverity(TAlarmSeverity(aSequence % 4));
    a->SetParameterName(QStringLiteral("HR"));
    a->SetParameterValue(QString::number(40 + aSequence % 100));
    a->SetParameterColor(1 + aSequence % 4);
    a->SetTimeStart(QStringLiteral("13/12 10.41.07"));
    a->SetTimeAlarmReceived(QDateTime::currentDateTime());
    return a;
}

// CPU time of the calling thread, in seconds.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double Median(std::vector<double> aSamples)
{
    std::sort(aSamples.begin(), aSamples.end());
    return aSamples[aSamples.size() / 2];
}

// Median over rounds of the time per call, in microseconds.
double MicrosecondsPer(int aRounds, int aIterations, const std::function<void()> &aOnce)
{
    aOnce(); // warm caches (fonts, pictures)
    std::vector<double> samples;
    for (int r = 0; r < aRounds; ++r) {
        const double start = ThreadSeconds();
        for (int i = 0; i < aIterations; ++i)
            aOnce();
        samples.push_back((ThreadSeconds() - start) * 1e6 / aIterations);
    }
    return Median(samples);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    UseSampleFont();

    Tdm_CommonData common;
    NoPoster poster;
    NoSound sound;
    TMessageManager bus;
    const TTileSettings settings = SampleTileSettings();
    const auto services = [&](int aViewRefreshMs) {
        return TBedFrameServices{
            settings, poster, sound, bus, [] { return QDateTime::currentDateTime(); }, {}, aViewRefreshMs, {}, {}, {}};
    };

    // One markup row, as the tile fills it.
    auto sample = Alarm(QStringLiteral("B1"), 1);
    const QString row = AlarmRowHtml(settings, *sample, 0, {kWidth, false, QDate::currentDate(), {}});
    QImage rowCanvas(kWidth, 60, QImage::Format_ARGB32_Premultiplied);
    const TPictureContainer *pictures = &common.PictureContainerData();
    const QFont font = QApplication::font();
    const double markupRow = MicrosecondsPer(7, 200, [&] {
        QPainter painter(&rowCanvas);
        const MarkupDocument doc = parseMarkup(row, font);
        const MarkupLayout layout = layoutMarkup(doc, MarkupLayoutOptions{kWidth, 0}, pictures);
        paintMarkup(painter, doc, layout, QRectF(0, 0, kWidth, 60), pictures, Qt::white);
    });

    const QString phase = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    int sequence = 0;

    // One alarm on a full, shown tile; Qt paints what the change damaged
    // into the window's backing store, as in the station.
    double alarmToPaint = 0, wholeTile = 0, longTextAlarm = 0;
    if (phase.isEmpty() || phase == u"alarm") {
        TBedFrame tile(nullptr, QStringLiteral("B1"), 1, common, services(0));
        tile.resize(kWidth, 400);
        for (; sequence < kRowsPerTile; ++sequence)
            tile.OnStompNotificationAlarmMessage(Alarm(QStringLiteral("B1"), sequence));
        tile.show();
        QCoreApplication::processEvents();
        const auto paintChanges = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); };
        alarmToPaint = MicrosecondsPer(7, 100, [&] {
            tile.OnStompNotificationAlarmMessage(Alarm(QStringLiteral("B1"), sequence++));
            paintChanges();
        });
        QImage tileCanvas(tile.size(), QImage::Format_ARGB32_Premultiplied);
        wholeTile = MicrosecondsPer(7, 100, [&] { tile.render(&tileCanvas); });
        // The record shares the text (as the parser's would): only the tile's work counts.
        const QString longText = QStringLiteral("Occlusion upstream ").repeated(100'000 / 19 + 1).left(100'000);
        longTextAlarm = MicrosecondsPer(7, 20, [&] {
            auto alarm = Alarm(QStringLiteral("B1"), sequence++);
            alarm->SetDescription(longText);
            alarm->SetParameterValue(longText);
            tile.OnStompNotificationAlarmMessage(std::move(alarm));
            paintChanges();
        });
    }
    if (phase == u"alarm") {
        std::printf("markup_row_us: %.1f\nalarm_to_paint_us: %.1f\n", markupRow, alarmToPaint);
        return 0;
    }

    // The storm, in real time: a ward window of shown tiles, a timer that
    // delivers each 16 ms its share of 1000 alarms a second, and Qt painting
    // what changed as it does in the station. The share is the main thread's
    // CPU time over the wall time of the storm.
    QWidget ward;
    ward.resize(kWidth * 10, 200 * 11);
    std::vector<TBedFrame *> tiles;
    for (int i = 0; i < kStormTiles; ++i) {
        auto *t = new TBedFrame(&ward, QStringLiteral("BED %1").arg(i), i, common, services(250));
        t->setGeometry((i % 10) * kWidth, (i / 10) * 200, kWidth, 200);
        for (int k = 0; k < kRowsPerTile; ++k)
            t->OnStompNotificationAlarmMessage(Alarm(t->BedName(), sequence++));
        tiles.push_back(t);
    }
    ward.show();
    QCoreApplication::processEvents();
    std::vector<double> shares;
    for (int round = 0; round < kStormRounds; ++round) {
        int delivered = 0;
        int frame = 0;
        int next = 0;
        QEventLoop loop;
        QTimer frames;
        frames.setTimerType(Qt::PreciseTimer);
        QObject::connect(&frames, &QTimer::timeout, [&] {
            ++frame;
            const int due = std::min(kStormAlarms, kStormAlarms * frame / kFrames);
            for (; delivered < due; ++delivered) {
                TBedFrame &target = *tiles[size_t(next++ % kStormTiles)];
                target.OnStompNotificationAlarmMessage(Alarm(target.BedName(), sequence++));
            }
            if (frame >= kFrames)
                loop.quit();
        });
        const double cpu = ThreadSeconds();
        QElapsedTimer wall;
        wall.start();
        frames.start(1000 / kFrames);
        loop.exec();
        QCoreApplication::processEvents(); // the last paints
        shares.push_back((ThreadSeconds() - cpu) / (double(wall.nsecsElapsed()) / 1e9));
    }

    if (phase.isEmpty()) {
        std::printf("markup_row_us: %.1f\n", markupRow);
        std::printf("alarm_to_paint_us: %.1f\n", alarmToPaint);
        std::printf("alarm_vs_row_ratio: %.1f\n", alarmToPaint / markupRow);
        std::printf("whole_tile_render_us: %.1f\n", wholeTile);
        std::printf("long_text_alarm_us: %.1f\n", longTextAlarm);
        std::printf("long_text_vs_alarm_ratio: %.1f\n", longTextAlarm / alarmToPaint);
    }
    std::printf("storm_main_thread_share: %.3f\n", Median(shares));
    return 0;
}
