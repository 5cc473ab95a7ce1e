/*
 * Keeps FBedsList, one TBedAlarm per listed bed, and mirrors it row for row into the list box, so
 * EntryAt maps a clicked row back to its bed. FillBedListBox builds the entries once in ward
 * order. UpdateBedListBox then recomputes each entry's HTML from its tile summary, reorders with
 * OrderBedAlarms only when something changed, and refills the box when the panel can see it.
 */
#include "station/views/StationAlarmList.h"

#include "bedview/markup/THTMListBox.h"

namespace {

// As on the tiles' rows: a bed that moved under the pointer this recently
// (a newer alarm sorted another bed on top) is not the one the nurse aimed at.
constexpr int kClickMoveGuardMs = 1000;

} // namespace

TStationAlarmList::TStationAlarmList(THTMListBox &aListBox, QString aTemplate, int aColBedList, TSummaryOf aSummaryOf)
    : FListBox(aListBox), FTemplate(std::move(aTemplate)), FColBedList(aColBedList), FSummaryOf(std::move(aSummaryOf))
{
    FListBox.setMoveGuard(kClickMoveGuardMs);
}

QString TStationAlarmList::EntryHtml(const QString &aBed) const
{
    // A bed without a tile gets empty HTML.
    const std::optional<QString> summary = FSummaryOf(aBed);
    if (!summary)
        return QString();
    return BedListItemHtml(FTemplate, aBed, TTileSummary::Parse(*summary), FColBedList);
}

void TStationAlarmList::FillBedListBox(const QStringList &aBedsInWardOrder, const QDateTime &aNow)
{
    FBedsList.clear();
    int position = 0;
    for (const QString &bed : aBedsInWardOrder) {
        if (!ListedBedName(bed))
            continue;
        // The position counts listed beds only, so skipped names leave no gaps.
        FBedsList.emplace_back(bed, position++);
        FBedsList.back().SetHtml(EntryHtml(bed), aNow);
    }
    OrderBedAlarms(FBedsList);
    Refill();
}

bool TStationAlarmList::UpdateBedListBox(bool aPanelOpen, bool aJustOpened, const QDateTime &aNow)
{
    bool changed = false;
    for (TBedAlarm &entry : FBedsList) {
        const QString html = EntryHtml(entry.Bed());
        // Unchanged entries keep their HTML and are not handed aNow again.
        if (html != entry.Html()) {
            entry.SetHtml(html, aNow);
            changed = true;
        }
    }
    if (changed)
        OrderBedAlarms(FBedsList);
    // A closed panel is left stale; opening it sets aJustOpened and refills the box once.
    if ((aPanelOpen && changed) || aJustOpened)
        Refill();
    return changed;
}

void TStationAlarmList::Refill()
{
    // The box is rebuilt in FBedsList order, which keeps row i matching entry i for EntryAt.
    THTMListBox::UpdateGuard guard(FListBox);
    FListBox.clear();
    for (const TBedAlarm &entry : FBedsList)
        FListBox.addItem(entry.Html());
}

const TBedAlarm *TStationAlarmList::EntryAt(int aRow) const
{
    return aRow >= 0 && aRow < int(FBedsList.size()) ? &FBedsList[aRow] : nullptr;
}
