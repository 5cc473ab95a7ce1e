#pragma once
// The help calls between stations as the station shows them: the popup of a
// Help-Me or Code Blue received, its confirmation to the server, the
// dismissal that silences one call, and the notice that a call was taken
// (marked on the tile listing that alarm). Each is a row of the journal.

#include "journal/JournalSink.h"
#include "protocol/uMessaging.h"
#include "station/StationTile.h"

#include <QObject>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class IRequestPoster;
class ISilenceSound;
class TConfiguration;
class THelpMePopups;
class TWardGrid;
struct THelpMeEvent;

class TStationHelpCalls final : public QObject {
public:
    struct TTargets {
        const TConfiguration &Configuration; // the station's PIN and the server's topic
        const TWardGrid &Grid;
        const TStationTiles &Tiles;
        IRequestPoster &Requests;
        IJournalSink *Journal = nullptr;
        ISilenceSound &Sound;
        std::function<QRect()> WorkArea;   // of the monitor holding the station
        std::function<void()> SoundsAgain; // every tile with an open alarm asks for its sound
    };
    explicit TStationHelpCalls(TTargets aTargets);
    ~TStationHelpCalls() override;

    THelpMePopups &Popups() const { return *FPopups; }
    void Show(const THelpMeEvent &aEvent);
    // "Dismiss" on a call's popup: the call stays on its tile without a sound.
    void Dismiss(const QString &aGuid);
    // aDone has the request's error, empty once the server has it.
    void Confirm(const QString &aGuid, bool aBlueCode, std::function<void(const QString &)> aDone = {});
    // Who took a call in charge; the router tells the tiles listing it.
    void ShowTaken(const THelpTaken &aTaken);

private:
    TTargets FTargets;
    std::unique_ptr<THelpMePopups> FPopups;
};
