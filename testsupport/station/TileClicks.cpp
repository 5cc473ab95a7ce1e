/*
 * Test helpers that find a bed's tile by name among the main form's children, read its first alarm
 * row, and click a link in that row by probing the list box for anchors.
 */
#include "station/TileClicks.h"

#include "bedview/markup/THTMListBox.h"

#include <QTest>

namespace station_test {

TBedFrame *TileOf(TMainForm &aForm, const QString &aBed)
{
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
    tile->FlushView();
    THTMListBox &list = *tile->AlarmsListBox();
    const QRect row = list.itemRect(0);
    // Probes the row on a two-pixel grid, line by line from the top, and clicks at the first point
    // whose anchor starts with the prefix.
    for (int y = row.top(); y <= row.bottom(); y += 2)
        for (int x = row.left(); x <= row.right(); x += 2)
            if (list.anchorAt(QPoint(x, y)).startsWith(aPrefix)) {
                QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(x, y));
                return true;
            }
    return false;
}

} // namespace station_test
