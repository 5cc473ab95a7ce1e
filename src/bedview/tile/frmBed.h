#pragma once
// The bed tile: one bed of the ward grid with its header and alarm rows. It
// feeds received records to its TBedTileState, shows the outcome in its
// labels and list, and hands sounds, requests and help calls to the services
// it was given. Runs on the main thread only and never waits on the network.

#include "bedview/tile/TileSound.h"
#include "bedview/tile/TileState.h"
#include "protocol/parser/uParserTargets.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <unordered_map>

class QMenu;
class QToolButton;
class THTMLabel;
class THTMListBox;
class TMessageManager;
class Tdm_CommonData;
class IRequestPoster;

// The configuration's trace entry (LogSw), when the configuration exists.
void ConfigurationTrace(const QString &aSource, const QString &aText);

// What a tile needs from the station.
struct TBedFrameServices {
    TTileSettings Settings;
    IRequestPoster &Poster;
    ITileSound &Sound;
    TMessageManager &Bus;
    // Local time; tests give a fixed clock.
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };
    // Trace lines (source, text), written only at debug level 3; by default
    // through the configuration's trace.
    std::function<void(const QString &, const QString &)> DebugLog = ConfigurationTrace;
    // The header and rows are redrawn at once, and then at most once per
    // this many milliseconds while changes keep coming (an alarm storm);
    // sounds, requests and events never wait. 0: always at once.
    int ViewRefreshMs = 250;
};

class TBedFrame : public QWidget, public IParserBedTile {
    Q_OBJECT

public:
    TBedFrame(QWidget *aParent, const QString &aName, int aIndex, Tdm_CommonData &aCommon,
              TBedFrameServices aServices);
    ~TBedFrame() override;

    // IParserBedTile
    QString BedName() const override { return FState.BedName(); }
    QString Hint() const override { return FState.Hint(); }
    int AlarmCount() const override { return FState.RowCount(); }
    const TStompNotificationAlarmMessage *AlarmRecord(int aRow) const override;
    void OnStompBedList(std::unique_ptr<TStompBedList> aRecord) override;
    void OnStompStatusAlarm(std::unique_ptr<TStompStatusAlarmMessage> aRecord) override;
    void OnStompTakeInChargeAlarm(std::unique_ptr<TStompTakeInChargeAlarm> aRecord) override;
    void OnStompHelpMeAlarm(std::unique_ptr<TStompHelpMeAlarm> aRecord) override;
    void OnStompCodeBlueAlarm(std::unique_ptr<TStompHelpMeAlarm> aRecord) override;
    void OnStompPagerList(const QString &aNurseName) override;

    void OnStompNotificationAlarmMessage(std::unique_ptr<TStompNotificationAlarmMessage> aRecord);

    // Removes every alarm row.
    void Clearalarms1Click();
    void mnuCodeBlueClick();
    void AlarmsListBoxAnchorClick(const QString &aAnchor);
    void TimerCloseTimer();
    // Asks for the sound again when the tile still holds an open alarm or
    // call; the station runs it on every tile after any stop.
    void RequestSoundIfOpen();
    // Shows a pending change of the header and rows now.
    void FlushView();
    // The main window's bed list panel changes the alarm row layout.
    void SetBedListShown(bool aShown);

    // Raised when a help call from another station reaches this bed.
    std::function<void(const THelpMeEvent &)> OnHelpMeReceived;
    // The nurse takes a help call or code blue in charge (GUID, code blue).
    std::function<void(const QString &, bool)> OnHelpMeConfirm;
    // The station's one sound was stopped by this tile.
    std::function<void()> OnSoundStopped;

    const TBedTileState &State() const { return FState; }
    const QString &PosIni() const { return FPosIni; }
    void SetPosIni(const QString &aPosIni) { FPosIni = aPosIni; }

    THTMLabel *HTMLHeader() const { return FHTMLHeader; }
    THTMListBox *AlarmsListBox() const { return FAlarmsListBox; }
    QWidget *BedPanel() const { return FBedPanel; }
    QTimer &TimerClose() { return FTimerClose; }

protected:
    void resizeEvent(QResizeEvent *aEvent) override;
    bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
    void BuildView(Tdm_CommonData &aCommon);
    // Runs one rule, then shows its outcome; a failing rule is logged and
    // leaves the tile usable.
    void Run(const std::function<TTileActions()> &aRule);
    void Apply(const TTileActions &aActions);
    void ScheduleView();
    void RenderBedHeader();
    void RerenderAlarmRows();
    int AlarmRowWidth() const;
    void BedHeaderClick();
    void DebugLog(const QString &aText) const;

    // Filled rows by record revision and row parity: a new alarm shifts every
    // row, which then only swaps its background.
    struct TFilledRow {
        std::array<QString, 2> Html;
        std::array<bool, 2> Filled{false, false};
    };
    struct TRowLayoutKey {
        bool BedListShown = false;
        int TileWidth = 0;
        int RowWidth = 0;
        QDate Today;
        bool operator==(const TRowLayoutKey &) const = default;
    };

    TBedFrameServices FServices;
    TBedTileState FState;
    QString FPosIni;
    QString FVisibilityCamera;
    bool FBedListShown = false;
    std::unordered_map<quint64, TFilledRow> FFilledRows;
    TRowLayoutKey FFilledRowsKey;
    TBedHeaderView FShownHeader;
    QString FShownTileColor, FShownTextColor;

    QWidget *FBedPanel = nullptr;
    THTMLabel *FHTMLHeader = nullptr;
    THTMLabel *FHTMLImageCamera = nullptr;
    THTMLabel *FHTMLImage = nullptr;
    QToolButton *FImageDetail = nullptr;
    QMenu *FMenu = nullptr;
    THTMListBox *FAlarmsListBox = nullptr;
    QTimer FTimerClose;
    QTimer FViewTimer;
    QElapsedTimer FSinceView;
    bool FViewPending = false;
};
