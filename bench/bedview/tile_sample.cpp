// Bed tiles in every alarm state at three widths, for looking at them on a
// display: tile_sample [seconds] (default: until closed).
#include "TileSampleSettings.h"

#include "bedview/markup/uCommonData.h"
#include "bedview/tile/frmBed.h"
#include "protocol/uMessaging.h"
#include "protocol/uRequestPoster.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>

#include <functional>

namespace {

// Builds one notification alarm for a bed. The GUID is "G-" followed by aId, and aId is also
// passed as the constructor's last argument. Both start times are taken from the clock at the
// moment of the call, so every tile shows roughly the time the sample was started. aImage stays
// empty unless a state passes a picture name.
std::unique_ptr<TStompNotificationAlarmMessage> Alarm(const QString &aBed, const QString &aId, TAlarmSeverity aSeverity,
                                                      const QString &aText, const QString &aParam,
                                                      const QString &aValue, int aColour, const QString &aImage = {})
{
    auto a = std::make_unique<TStompNotificationAlarmMessage>(
        QStringLiteral("G-") + aId, QStringLiteral("101"), aBed, aText, aId);
    a->SetDescription(aText);
    a->SetSeverity(aSeverity);
    a->SetParameterName(aParam);
    a->SetParameterValue(aValue);
    a->SetParameterColor(aColour);
    a->SetImageAlarm(aImage);
    a->SetTimeStart(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM HH.mm.ss")));
    a->SetTimeAlarmReceived(QDateTime::currentDateTime());
    return a;
}

// Builds the help-me message that both the "help me" and "code blue" rows send. Only the id ("HM"
// or "CB") and the GUID made from it differ between the two rows.
std::unique_ptr<TStompHelpMeAlarm> Call(const QString &aBed, const QString &aId)
{
    auto h = std::make_unique<TStompHelpMeAlarm>(
        QStringLiteral("202"), aBed, QStringLiteral("10:41"), QStringLiteral("Nurse 202"));
    h->SetAlarmGUID(QStringLiteral("G-") + aId);
    h->SetAlarmId(aId);
    return h;
}

// Gives the tile a patient through a bed-list message whose id is "ID-" followed by the tile's bed
// name. It then sends a pager message only when a nurse is given. main calls this before each
// state's fill, so the patient is already on the tile when the alarms arrive.
void Patient(TBedFrame &aTile, const char *aLast, const char *aFirst, const char *aId, const char *aNurse)
{
    auto bed = std::make_unique<TStompBedList>(QStringLiteral("ID-") + aTile.BedName(), aTile.BedName());
    bed->SetPatientLastName(QString::fromUtf8(aLast));
    bed->SetPatientFirstName(QString::fromUtf8(aFirst));
    bed->SetPatientID(QString::fromUtf8(aId));
    bed->SetSummaryStatus(100);
    aTile.OnStompBedList(std::move(bed));
    // Tests the first character, so an empty nurse string such as the second patient's "" skips
    // the pager message entirely.
    if (*aNurse)
        aTile.OnStompPagerList(QString::fromUtf8(aNurse));
}

// One row of the sample: the caption shown at the left, and the messages that put a tile into that
// state.
struct TState {
    const char *name;
    std::function<void(TBedFrame &)> fill;
};

// Eight rows, each drawn at three widths, so the window holds 24 tiles.
const TState kStates[] = {
    {"high",
     [](TBedFrame &t) {
         // Sends a medium alarm and then a high one to the same bed, so this tile carries two
         // alarms of different severity at once.
         t.OnStompNotificationAlarmMessage(Alarm(t.BedName(), "M", asMedium, "HR High", "HR", "142 bpm", 2));
         t.OnStompNotificationAlarmMessage(Alarm(t.BedName(), "H", asHigh, "ASYSTOLE", "HR", "0", 1));
     }},
    {"medium",
     [](TBedFrame &t) {
         t.OnStompNotificationAlarmMessage(
             Alarm(t.BedName(), "M", asMedium, "Noradrenaline", "Drug", "Nearly empty", 2, "Nearly_Empty_Syringe_06"));
     }},
    {"low",
     [](TBedFrame &t) {
         t.OnStompNotificationAlarmMessage(Alarm(t.BedName(), "L", asLow, "SpO2 Low", "SpO2", "84 %", 4));
     }},
    {"technical",
     [](TBedFrame &t) {
         t.OnStompNotificationAlarmMessage(
             Alarm(t.BedName(), "T", asTechnical, "Low Battery", "", "", 0, "Low_Battery_06"));
     }},
    {"no connection",
     [](TBedFrame &t) {
         t.OnStompNotificationAlarmMessage(Alarm(t.BedName(), "S", asNoConnection, "Communication lost", "", "", 0));
     }},
    {"help me", [](TBedFrame &t) { t.OnStompHelpMeAlarm(Call(t.BedName(), "HM")); }},
    {"code blue", [](TBedFrame &t) { t.OnStompCodeBlueAlarm(Call(t.BedName(), "CB")); }},
    {"quiet",
     [](TBedFrame &t) {
         // This alarm and the take-in-charge below share the id "Q", which is the third
         // constructor argument there. The alarm therefore shows as taken by the given user at the
         // given time.
         t.OnStompNotificationAlarmMessage(Alarm(t.BedName(), "Q", asMedium, "HR High", "HR", "142 bpm", 2));
         auto taken = std::make_unique<TStompTakeInChargeAlarm>(QString(), QString(), QStringLiteral("Q"));
         taken->SetUserTakeInCharge(QStringLiteral("Mary"));
         taken->SetTimeTakeInCharge(QStringLiteral("10:42"));
         t.OnStompTakeInChargeAlarm(std::move(taken));
     }},
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    UseSampleFont();

    Tdm_CommonData common;
    NoPoster poster;
    NoSound sound;
    TMessageManager bus;
    const TTileSettings settings = SampleTileSettings();

    QWidget window;
    // Colours only the labels whose object name is "caption", which are set further down, so the
    // light grey text stands out against the dark window background.
    window.setStyleSheet(QStringLiteral("QLabel#caption { color: #c0c0c0; }"));
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto *grid = new QGridLayout(&window);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(4);
    // Each row shows the same state at 300, 470 and 600 pixels wide. Every tile's height is fixed
    // at 128.
    const int widths[] = {300, 470, 600};
    // Each row holds last name, first name, patient id and nurse. The second patient has no nurse,
    // so it shows a tile without the pager line.
    const char *patients[][4] = {{"Rossi", "Mario", "A1029", "Anna"}, {"Doe", "Jane", "123", ""}};
    int index = 0;
    for (int row = 0; row < int(std::size(kStates)); ++row) {
        auto *caption = new QLabel(QString::fromLatin1(kStates[row].name), &window);
        caption->setObjectName(QStringLiteral("caption"));
        grid->addWidget(caption, row, 0);
        for (int column = 0; column < 3; ++column) {
            // Incremented before use, so beds are numbered BED 1 to BED 24 and run on from one row
            // to the next.
            ++index;
            // Every tile shares the one settings object, poster, sound and message manager
            // declared in main, which outlive the window. The clock it is given simply returns the
            // current time.
            auto *tile = new TBedFrame(
                &window,
                QStringLiteral("BED %1").arg(index),
                index,
                common,
                TBedFrameServices{
                    settings, poster, sound, bus, [] { return QDateTime::currentDateTime(); }, {}, 0, {}, {}, {}});
            tile->setFixedSize(widths[column], 128);
            // index % 2 alternates the patients. Index 1 gets patients[1] (Doe, no nurse), index 2
            // gets Rossi, index 3 gets Doe again, so neighbouring tiles differ.
            const auto &p = patients[index % 2];
            Patient(*tile, p[0], p[1], p[2], p[3]);
            kStates[row].fill(*tile);
            grid->addWidget(tile, row, column + 1);
        }
    }
    window.show();
    // The optional argument is in seconds, so "10" gives a 10000 ms timer. Text that is not a
    // number converts to 0, and the window then quits as soon as the event loop starts.
    if (argc > 1)
        QTimer::singleShot(QString::fromLatin1(argv[1]).toInt() * 1000, &app, &QApplication::quit);
    return app.exec();
}
