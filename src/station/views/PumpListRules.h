#pragma once
// The nearly-empty pumps list: colour by time left, the tile of one pump and
// the paging of the shown pumps.

#include <QString>

struct TPumpColor {
    QString Color; // "clRed", "clYellow", "clWhite" or "clBlack"
    bool Shown = false;
    QString Error; // set when the time cannot be read; the pump is then left out
};

// From "hh:mm:ss": under 5 minutes red, under 15 yellow, under 30 white,
// otherwise not shown. Seconds do not count.
TPumpColor PumpPriorityColor(const QString &aTime, const QString &aBedName, const QString &aDrugName);

// HTML_PUMP_TILE with its placeholders replaced by escaped values.
QString PumpTileHtml(const QString &aTemplate, const QString &aColor, const QString &aBedName, const QString &aDrugName,
                     const QString &aPumpNumber, const QString &aTimeLeft);

// The shipped template's English pump line (which every halvora.ini made
// since carries) in the language of aLine, "Pump: %s Empty: %s (min)" in
// that language; a template written by hand is left as it is.
QString LocalizedPumpTemplate(const QString &aTemplate, const QString &aLine);

// Pages for aCount shown pumps; a page size of 0 or less puts them all on
// one page.
int PumpPageCount(int aCount, int aPerPage);

struct TPumpPageRange {
    int First = 0;
    int Count = 0;
};

// The tiles on a page, clipped to the list.
TPumpPageRange PumpPageRange(int aCount, int aPerPage, int aPage);

struct TPumpPageButtons {
    bool Previous = false;
    bool Next = false;
};

TPumpPageButtons PumpPageButtons(int aPage, int aPages, bool aUpdating);

QString PumpPageIndicator(int aPage, int aPages);
// aTitle is the table's "Nearly Empty Pumps" in the station's language.
QString PumpListTitle(const QString &aTitle, int aShown);

// A timer period from the server's seconds; 0 or less (an empty field) means
// the configured seconds, and never less than one second.
int PumpTimerMs(int aServerSeconds, int aConfiguredSeconds);
