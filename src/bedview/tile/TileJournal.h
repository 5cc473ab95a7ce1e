#pragma once
// What a tile's rule did to its alarm rows, as journal events: rows before
// and after a rule are compared, so the rules themselves stay unaware of the
// journal. The comparison is a plain function; TTileJournal hands its events
// to the station's sink.

#include "bedview/tile/TileState.h"
#include "journal/JournalSink.h"

#include <QSet>

#include <vector>

// Why the rows changed: it decides how a row that ended is told.
enum class TTileChangeCause { Server, CloseTimer, ClearAll };

// What the comparison needs of one row.
struct TTileRowMark {
    QString AlarmId;
    QString Guid;
    QString Bed;
    QDateTime Received;
    TAlarmStatus Status = asNormal;
    bool TakenInCharge = false;
};
using TTileRowMarks = std::vector<TTileRowMark>;

TTileRowMarks TileRowMarks(const TBedTileState &aState);

std::vector<TJournalEvent> TileRowEvents(const TTileRowMarks &aBefore, const TBedTileState &aAfter,
                                         TTileChangeCause aCause, const QDateTime &aNow);

// The sound a tile stopped, or the one it asked for that now plays aFile.
TJournalEvent TileSoundEvent(const TTileAction &aAction, const QString &aBed, const QDateTime &aNow,
                             const QString &aFile = {});

class TTileJournal {
public:
    TTileJournal(IJournalSink *aSink, QString aBed) : FSink(aSink), FBed(std::move(aBed)) {}

    bool Active() const { return FSink != nullptr; }
    void RowsChanged(const TTileRowMarks &aBefore, const TBedTileState &aAfter, TTileChangeCause aCause,
                     const QDateTime &aNow);
    // After the rows were put on screen: each alarm's first paint.
    void Painted(const TBedTileState &aState, const QDateTime &aNow);
    // A stop as the tile asks it; a start only once the sound server plays aFile.
    void Sound(const TTileAction &aAction, const QDateTime &aNow, const QString &aFile = {});

private:
    IJournalSink *FSink;
    QString FBed;
    QSet<QString> FPainted; // alarm ids painted and still on the tile
};
