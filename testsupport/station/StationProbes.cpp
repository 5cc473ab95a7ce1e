/*
 * Reads and works a station's bed tiles as a nurse would, and checks the sound server for a
 * process's streams. Tiles are found by bed name among the form's children. ClickRowButton flushes
 * the tile, scans its top row for a matching anchor, moves the mouse there, and clicks only once
 * the list says a press would count.
 */
#include "station/StationProbes.h"

#include "bedview/markup/THTMListBox.h"
#include "bedview/tile/frmBed.h"
#include "station/MainForm.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

namespace station_probes {

TBedFrame *TileOf(TMainForm &aForm, const QString &aBed)
{
    // The first match in findChildren order wins; nullptr when none.
    for (TBedFrame *tile : aForm.findChildren<TBedFrame *>())
        if (tile->BedName() == aBed)
            return tile;
    return nullptr;
}

const TStompNotificationAlarmMessage *FirstRow(TMainForm &aForm, const QString &aBed)
{
    TBedFrame *tile = TileOf(aForm, aBed);
    return tile && tile->AlarmCount() > 0 ? tile->AlarmRecord(0) : nullptr;
}

bool ClickRowButton(TMainForm &aForm, const QString &aBed, const QString &aPrefix)
{
    TBedFrame *tile = TileOf(aForm, aBed);
    if (!tile)
        return false;
    // The view is flushed so the row rectangle and anchors are read from what is shown now.
    tile->FlushView();
    THTMListBox &list = *tile->AlarmsListBox();
    const QRect row = list.itemRect(0);
    // The scan steps 2 px each way, so an anchor narrower than that can be missed.
    for (int y = row.top(); y <= row.bottom(); y += 2)
        for (int x = row.left(); x <= row.right(); x += 2)
            if (list.anchorAt(QPoint(x, y)).startsWith(aPrefix)) {
                // The nurse aims, and clicks once the row stands still.
                QTest::mouseMove(list.viewport(), QPoint(x, y));
                // Gives up with false if the row does not settle within 3 s.
                if (!QTest::qWaitFor([&] { return list.pressWouldCount(QPoint(x, y)); }, 3000))
                    return false;
                QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(x, y));
                return true;
            }
    return false;
}

bool OurStreamPlays()
{
    return StreamPlaysOf(QCoreApplication::applicationPid());
}

bool StreamPlaysOf(qint64 aPid)
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    // Also false when pactl does not finish within 5 s. The match needs the exact pid in quotes.
    if (!pactl.waitForFinished(5000))
        return false;
    return QString::fromUtf8(pactl.readAllStandardOutput())
        .contains(QStringLiteral("application.process.id = \"%1\"").arg(aPid));
}

} // namespace station_probes
