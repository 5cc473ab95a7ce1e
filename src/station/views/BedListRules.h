#pragma once
// The station alarm list: the one-line entry of each bed and the order of
// the entries (beds in alarm first, latest change on top, quiet beds after
// them in ward order).

#include <QDateTime>
#include <QString>

#include <vector>

// The five fields a tile keeps in its header hint (JoinHintFields).
struct TTileSummary {
    QString Severity, BedStatus, Patient, Background, FontColour;
    static TTileSummary Parse(const QString &aHint);
};

// The entry of one bed from BEDLIST_TEXT. Values are escaped as text and
// filled in one pass, never read as markup or placeholders; a summary without
// severity is shown unwrapped as "empty", one with a severity on its
// background in its font colour; every "clWhite" of the template becomes the
// font colour (an empty one removes them all), none of the patient's text. A call (HELP, BLUE_CODE) without
// colours is white on dark blue, as its tile.
QString BedListItemHtml(const QString &aTemplate, const QString &aBedName, const TTileSummary &aSummary,
                        int aColBedList);

class TBedAlarm {
public:
    TBedAlarm(QString aBed, int aPosition) : FBed(std::move(aBed)), FPosition(aPosition) {}

    const QString &Bed() const { return FBed; }
    int Position() const { return FPosition; }
    const QString &Html() const { return FHtml; }
    const QDateTime &AlarmTime() const { return FAlarmTime; } // null: quiet bed
    bool Quiet() const { return FAlarmTime.isNull(); }

    // A black page background (or no entry at all, a bed without tile) marks
    // a quiet bed; any other entry is in alarm from this moment.
    void SetHtml(const QString &aHtml, const QDateTime &aNow);

private:
    QString FBed;
    int FPosition = 0;
    QString FHtml;
    QDateTime FAlarmTime;
};

using TBedAlarms = std::vector<TBedAlarm>;

// Beds in alarm, most recent change first, then quiet beds by ward position.
void OrderBedAlarms(TBedAlarms &aList);

// The entry of exactly this bed name, or nullptr.
TBedAlarm *FindBedAlarm(TBedAlarms &aList, const QString &aBed);

// Bed names the list leaves out: placeholders and empty names.
bool ListedBedName(const QString &aBed);
