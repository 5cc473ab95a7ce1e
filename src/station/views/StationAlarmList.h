#pragma once
// The station alarm list in the bed list panel: one entry per listed bed,
// refreshed each second, beds in alarm on top. A click counts only on an
// entry that stood still under the pointer: the list sorts itself under it.

#include "station/views/BedListRules.h"

#include <functional>
#include <optional>

class THTMListBox;

class TStationAlarmList {
public:
    // A bed's tile summary (its header hint), or nothing when the bed has no tile.
    using TSummaryOf = std::function<std::optional<QString>(const QString &aBed)>;

    TStationAlarmList(THTMListBox &aListBox, QString aTemplate, int aColBedList, TSummaryOf aSummaryOf);

    // Once: the listed beds in ward order.
    void FillBedListBox(const QStringList &aBedsInWardOrder, const QDateTime &aNow);
    // Answers whether any entry changed. The box is refilled when the panel is
    // open and something changed, or when it has just been opened.
    bool UpdateBedListBox(bool aPanelOpen, bool aJustOpened, const QDateTime &aNow);

    const TBedAlarms &Entries() const { return FBedsList; }
    // The entry behind a row of the box, or nullptr outside the entries.
    const TBedAlarm *EntryAt(int aRow) const;

private:
    QString EntryHtml(const QString &aBed) const;
    void Refill();

    THTMListBox &FListBox;
    QString FTemplate;
    int FColBedList = 0;
    TSummaryOf FSummaryOf;
    TBedAlarms FBedsList;
};
