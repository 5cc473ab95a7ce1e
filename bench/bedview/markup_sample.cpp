// A sample bed tile drawn with the markup widgets: bed header with its alarm
// picture, an alarm list with open, taken, closed, help and no-connection
// rows, and the error banner. For looking at the rendering on a real display.
#include "bedview/markup/THTMLabel.h"
#include "bedview/markup/THTMListBox.h"
#include "bedview/markup/uCommonData.h"
#include "markup/MarkupSamples.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

// The placeholders are filled in main by plain text replacement; any placeholder not replaced
// stays in the text.
const QString kBedHeader = QStringLiteral(
    "<BODY bgcolor=\"%BGSEVERITY%\"><FONT color=\"%COLORSEVERITY%\" size=\"16\"><B>%BEDNAME%</B></FONT>"
    "<IND x=\"200\"><IMG src=\"%BEDSTATUS%\" align=\"middle\"><BR><FONT color=\"%COLORSEVERITY%\" size=\"10\">"
    "%PATIENT%</FONT><IND x=\"200\"><FONT color=\"%COLORNURSE%\">%NURSE%</FONT></BODY>");
// The 44x44 picture sits inside the 50x58 label set in main.
const QString kHeaderImage =
    QStringLiteral("<BODY bgcolor=\"%BGSEVERITY%\"><IMG src=\"%SEVERITY%\" width=\"44\" height=\"44\"></BODY>");

// Inputs for one list row; buttons turns on both the take-charge and the help button.
struct Alarm {
    const char *severity;
    const char *charge;
    const char *description;
    const char *param;
    const char *colour;
    const char *time;
    bool buttons;
};

// The index chooses the alternating background and makes each guid distinct; the column positions
// are the same for every row.
QString row(const Alarm &a, int index)
{
    markup_samples::AlarmSample sample;
    sample.rowBg = index % 2 ? "#252525" : "#151515";
    sample.severityImg = a.severity;
    sample.chargeImg = a.charge;
    sample.description = a.description;
    sample.param = a.param;
    sample.paramColor = a.colour;
    sample.time = a.time;
    sample.guid = QStringLiteral("4b1e9c2d-%1").arg(index);
    sample.colParam = 280;
    sample.colDate = 100;
    sample.colButtonTic = 370;
    sample.colButtonHelp = 410;
    sample.takeChargeButton = a.buttons;
    sample.helpButton = a.buttons;
    return markup_samples::filledAlarmRow(sample);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Tdm_CommonData common;
    const TPictureContainer *pictures = &common.PictureContainerData();

    const QStringList args = app.arguments();
    // This mode shows only the picture sheet and returns without building the tile window.
    if (args.contains(QStringLiteral("--pictures"))) {
        // Every picture of the set with its name, four to a line, on black.
        QString sheet = QStringLiteral("<BODY bgcolor=\"clBlack\"><FONT color=\"clWhite\" size=\"7\">");
        const QStringList names = pictures->names();
        // For each name, x = (i % 4) * 200 and a line break comes before every fourth name except
        // the first. Example: i = 4 gives a break and x = 0; i = 5 gives x = 200, with the caption
        // at 232.
        for (qsizetype i = 0; i < names.size(); ++i) {
            const int x = int(i % 4) * 200;
            if (i % 4 == 0 && i > 0)
                sheet += QStringLiteral("<BR>");
            // %2 appears twice, so the same name serves as the picture source and as its caption.
            sheet += QStringLiteral("<IND x=\"%1\"><IMG src=\"%2\" align=\"middle\"><IND x=\"%3\">%2")
                         .arg(x)
                         .arg(names[i])
                         .arg(x + 32);
        }
        // The label has no parent, so it is deleted by hand once the event loop returns.
        auto *label = new THTMLabel;
        label->setPictureContainer(pictures);
        label->setHTMLText(sheet);
        label->resize(800, 600);
        label->show();
        const qsizetype quit = args.indexOf(QStringLiteral("--quit-after"));
        // Acts only when a value follows the flag; a value that is not a number reads as 0, which
        // quits as soon as the loop starts.
        if (quit >= 0 && quit + 1 < args.size())
            QTimer::singleShot(args[quit + 1].toInt(), &app, &QApplication::quit);
        const int code = app.exec();
        delete label;
        return code;
    }

    // Widgets added to this window's layouts are reparented to it, so the window owns them and
    // frees them when main returns.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bed 12"));
    window.setStyleSheet(QStringLiteral("background: black;"));
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(2);

    auto *error = new THTMLabel;
    error->setPictureContainer(pictures);
    // A Minimum vertical policy keeps the banner from being squeezed below its size hint.
    error->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    error->setHTMLText(
        QStringLiteral("<BODY bgcolor=\"clRed\"><FONT color=\"clwhite\" size=\"16\"><B>Connection lost</B></FONT>"
                       "<FONT color=\"clwhite\" size=\"14\">  The central service does not answer</FONT></BODY>"));
    column->addWidget(error);

    auto *header = new QHBoxLayout;
    auto *picture = new THTMLabel;
    picture->setPictureContainer(pictures);
    picture->setFixedSize(50, 58);
    // QString(kHeaderImage) makes a copy because replace changes the string in place; the constant
    // itself stays unfilled.
    picture->setHTMLText(QString(kHeaderImage).replace("%BGSEVERITY%", "clRed").replace("%SEVERITY%", "ALARM_HIGH_ON"));
    auto *title = new THTMLabel;
    title->setPictureContainer(pictures);
    title->setFixedHeight(58);
    title->setHTMLText(QString(kBedHeader)
                           .replace("%BGSEVERITY%", "clRed")
                           .replace("%COLORSEVERITY%", "clWhite")
                           .replace("%BEDNAME%", " Bed 12 ")
                           .replace("%BEDSTATUS%", "BED_OK")
                           .replace("%PATIENT%", " Dox Xxxx XXX: xx3 ")
                           .replace("%COLORNURSE%", "clGreen")
                           .replace("%NURSE%", "Assigned: M. Rossi"));
    title->setHint(QStringLiteral("ALARM_HIGH_ON|BED_OK|Dox Xxxx XXX: xx3|clRed|clWhite|"));
    header->addWidget(picture);
    // Stretch 1 gives the title all the width the fixed-size picture leaves.
    header->addWidget(title, 1);
    column->addLayout(header);

    auto *alarms = new THTMListBox;
    alarms->setPictureContainer(pictures);
    alarms->setFrameShape(QFrame::NoFrame);
    // The rows cover open alarms with buttons, taken and closed ones (faded, with a charge picture
    // and no buttons) and a no-connection row with a date in its time.
    const Alarm rows[] = {
        {"ALARM_HIGH", "EMPTY", "ASYSTOLE", "HR 0", "clRed", "10.41.07", true},
        {"ALARM_MEDIUM", "EMPTY", "SpO2 LOW", "SpO2 86", "clYellow", "10.39.52", true},
        {"Nearly_Empty_Syringe_06", "EMPTY", "NEARLY EMPTY", "Drug Noradrenaline", "clWhite", "10.35.10", true},
        {"ALARM_LOW", "EMPTY", "NIBP CUFF", "", "clAqua", "10.31.44", true},
        {"HELP", "EMPTY", "HELP REQUEST", "Bed 7", "clWhite", "10.30.02", true},
        {"ALARM_HIGH_FADED", "ALARM_TIC", "VTACH", "HR 182", "clRed", "10.22.18", false},
        {"ALARM_TECH_FADED", "ALARM_OFF", "LEADS OFF", "", "clWhite", "10.12.09", false},
        {"SYS", "EMPTY", "NO CONNECTION", "", "clWhite", "13/12 10.41.30", true},
    };
    {
        THTMListBox::UpdateGuard refill(*alarms);
        for (std::size_t i = 0; i < std::size(rows); ++i)
            alarms->addItem(row(rows[i], int(i)));
    }
    // Starts with the row at index 1, the SpO2 row, as the current item.
    alarms->setItemIndex(1);
    QObject::connect(alarms, &THTMListBox::anchorClicked, [](int index, const QString &anchor) {
        std::printf("anchor row %d: %s\n", index, qPrintable(anchor));
        // Flushed after every line so the output shows at once when stdout is a pipe.
        std::fflush(stdout);
    });
    column->addWidget(alarms, 1);

    window.resize(470, 560);
    window.move(0, 0);
    window.show();
    const qsizetype quit = args.indexOf(QStringLiteral("--quit-after"));
    if (quit >= 0 && quit + 1 < args.size())
        QTimer::singleShot(args[quit + 1].toInt(), &app, &QApplication::quit);
    return app.exec();
}
