// A second station for tests that need two at once: the configuration is one
// per process, so the other station's main window runs here, on the data
// folder named by the first argument. It prints its state as one line
// whenever that changes, and acts on commands read line by line from stdin:
//   confirm-help   a click on the first Help-Me popup's confirm button
//   take-charge B  a click on the take-charge button of bed B's newest row
//   quit           ends the process
#include "station/StationHarness.h"
#include "station/StationProbes.h"

#include "config/uConfiguration.h"
#include "station/views/HelpMePopups.h"

#include <QApplication>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

using namespace station_harness;

namespace {

// Tab-separated key=value fields; a tile's field is "tile:<bed>" with its
// row count and the PINs that took its rows in charge.
QString StateLine(TMainForm &aForm, const ISoundService &aSound)
{
    QStringList fields{QStringLiteral("registered=%1").arg(aForm.Registered() && aForm.ListenersRunning()),
                       QStringLiteral("sound=%1").arg(aSound.SoundON()),
                       QStringLiteral("helpme=%1").arg(aForm.HelpPopups().HelpMePopups().size()),
                       QStringLiteral("incharge=%1").arg(aForm.HelpPopups().InChargePopups().size())};
    if (!aForm.HelpPopups().HelpMePopups().empty())
        fields << QStringLiteral("helptitle=") + aForm.HelpPopups().HelpMePopups().front()->TitleText();
    for (IStationTile *tile : aForm.Tiles()) {
        QStringList taken;
        for (int row = 0; row < tile->AlarmCount(); ++row)
            if (const TStompNotificationAlarmMessage *record = tile->AlarmRecord(row))
                taken << (record->TakeCharge() ? record->TakeInChargePin() : QStringLiteral("-"));
        fields << QStringLiteral("tile:%1=%2/%3").arg(tile->BedName()).arg(tile->AlarmCount()).arg(taken.join(u','));
    }
    return fields.join(u'\t');
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: station_peer FOLDER\n");
        return 2;
    }
    RecordingPrompts prompts;
    TStation station(QString::fromLocal8Bit(argv[1]), prompts);
    TMainForm &form = station.Form();
    form.show();

    QString last;
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        const QString line = StateLine(form, station.Sound());
        if (line != last) {
            last = line;
            std::printf("%s\n", qPrintable(line));
            std::fflush(stdout);
        }
        if (station.Terminated())
            application.quit();
    });
    report.start(50);

    QByteArray pending;
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) { // the test is gone
            application.quit();
            return;
        }
        pending.append(buffer, count);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QByteArray command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (command == "confirm-help" && !form.HelpPopups().HelpMePopups().empty())
                QTest::mouseClick(form.HelpPopups().HelpMePopups().front()->ConfirmButton(), Qt::LeftButton);
            else if (command.startsWith("take-charge "))
                station_probes::ClickRowButton(form, QString::fromUtf8(command.mid(12)), QStringLiteral("takecharge:"));
            else if (command == "quit")
                application.quit();
        }
    });
    return application.exec();
}
