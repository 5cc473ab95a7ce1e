#pragma once
// What the station shows and sounds while its link to the ward is lost: the
// banner in the header with when and why, the grid hidden and the controls
// disabled, the disconnection sound; and, once the link is back, the title,
// the grid and the tiles' own sounds again. Also the header's hint naming the
// broker in use while away from the preferred one.

#include <QObject>
#include <QString>

#include <functional>

class ISoundService;
class TBedListPanel;
class TConfiguration;
class TStationHeader;
class TStationLink;
class QWidget;

class TStationLossDisplay final : public QObject {
public:
    struct TTargets {
        const TConfiguration &Configuration; // the banner's template, the server and the sound
        const TStationLink &Link;
        TStationHeader &Header;
        ISoundService &Sound;
        QWidget &Central;                     // its direct children below the always-enabled tag go grey
        QWidget &GridPanel;                   // hidden while lost
        TBedListPanel &BedList;               // closed on a loss
        const QWidget &PumpsPanel;            // emptied on a loss when shown
        std::function<void(bool)> ViewTimers; // the views' timers stop while lost
        std::function<void()> SoundsAgain;    // every tile with an open alarm asks for its sound
    };
    explicit TStationLossDisplay(TTargets aTargets);

    bool Shown() const { return FShown; }
    // Empty on the preferred broker, else the broker in use.
    QString BrokerHint() const;

private:
    void Show(bool aLost);
    void ShowBanner();

    TTargets FTargets;
    bool FShown = false;
    QString FSince; // shown in the banner: when the loss began
};
