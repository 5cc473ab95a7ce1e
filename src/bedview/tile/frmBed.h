#pragma once
// The bed tile: one bed of the ward grid with its header and alarm rows. It
// feeds received records to its TBedTileState, shows the outcome in its
// labels and list, and hands sounds, requests and help calls to the services
// it was given. Runs on the main thread only and never waits on the network.

#include "bedview/tile/TileDetail.h"
#include "bedview/tile/TileEscalation.h"
#include "bedview/tile/TileJournal.h"
#include "bedview/tile/TileSound.h"
#include "bedview/tile/TileState.h"
#include "protocol/routing/RoutedTile.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TCameraView;
class TNotSentBar;
class TShowParametersForm;
class TAlarmTextView;
class THTMLabel;
class THTMListBox;
class TMessageManager;
class Tdm_CommonData;
class IRequestPoster;
class QUrl;
class QVBoxLayout;
class TPictureContainer;

// What a tile needs from the station.
struct TBedFrameServices {
    TTileSettings Settings;
    IRequestPoster &Poster;
    ITileSound &Sound;
    TMessageManager &Bus;
    // Local time; tests give a fixed clock.
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };
    // Trace lines (source, text), written only at debug level 3; none: not
    // written.
    std::function<void(const QString &, const QString &)> DebugLog = nullptr;
    // The header and rows are redrawn at once, and then at most once per
    // this many milliseconds while changes keep coming (an alarm storm);
    // sounds, requests and events never wait. 0: always at once. A change
    // that follows the clock (a countdown, the flashing) shows at once
    // and holds back no alarm.
    int ViewRefreshMs = 250;
    // Hands the answer to a device details request to the message parser,
    // which publishes the live values (frame, destination without PIN).
    std::function<void(const StompFramePtr &, const QString &)> ParseReply = nullptr;
    // Asks the nurse a yes/no question; by default a message box.
    std::function<bool(const QString &)> Confirm = nullptr;
    // Opens an address with the system's handler; by default QDesktopServices.
    std::function<bool(const QUrl &)> OpenUrl = nullptr;
    // Where the tile's alarm events are recorded; none: not recorded.
    IJournalSink *Journal = nullptr;
};

class TBedFrame : public QWidget, public IRoutedTile {
    Q_OBJECT

public:
    TBedFrame(QWidget *aParent, const QString &aName, int aIndex, Tdm_CommonData &aCommon, TBedFrameServices aServices);
    ~TBedFrame() override;

    // IRoutedTile
    QString BedName() const override { return FState.BedName(); }
    QString Hint() const override { return FState.Hint(); }
    QString BedID() const override { return FState.BedID(); }
    bool ListsAlarm(const QString &aAlarmId) const override { return FState.ListsAlarm(aAlarmId); }
    void OnStompBedList(std::unique_ptr<TStompBedList> aRecord) override;
    void OnStompStatusAlarm(std::unique_ptr<TStompStatusAlarmMessage> aRecord) override;
    void OnStompTakeInChargeAlarm(std::unique_ptr<TStompTakeInChargeAlarm> aRecord) override;
    void OnStompHelpMeAlarm(std::unique_ptr<TStompHelpMeAlarm> aRecord) override;
    void OnStompCodeBlueAlarm(std::unique_ptr<TStompHelpMeAlarm> aRecord) override;
    void OnStompPagerList(const QString &aNurseName) override;
    void OnStompNotificationAlarmMessage(std::unique_ptr<TStompNotificationAlarmMessage> aRecord) override;
    void OnStompDeviceList(std::unique_ptr<TStompDeviceListMessage> aRecord, bool aReload) override
    {
        if (aRecord)
            OnStompDeviceList(*aRecord, aReload);
    }
    void OnStompRealTime(std::unique_ptr<TStompDeviceRealTime> aStompRealTime) override;

    // The alarm rows, newest first; nullptr past the last.
    int AlarmCount() const { return FState.RowCount(); }
    const TStompNotificationAlarmMessage *AlarmRecord(int aRow) const;

    // Removes every alarm row.
    void Clearalarms1Click();
    void mnuCodeBlueClick();
    void AlarmsListBoxAnchorClick(const QString &aAnchor);
    void TimerCloseTimer();
    // Asks for the sound again when the tile still holds an open alarm or
    // call; the station runs it on every tile after any stop.
    void RequestSoundIfOpen();
    // The nurse dismissed this call (GUID) at the station: no more sound for it.
    void DismissHelpCall(const QString &aGuid) { FState.DismissCall(aGuid); }
    // Shows a pending change of the header and rows now.
    void FlushView();
    // The main window's bed list panel changes the alarm row layout.
    void SetBedListShown(bool aShown);
    // The bed's alarm load in the header; none: no number.
    void ShowAlarmLoad(const std::optional<TTileLoad> &aLoad);
    // Fires the escalation levels now due and shows the countdowns; runs on
    // its own timer at each due moment and each second of a countdown.
    void EscalationTick();
    const TEscalationBook &Escalation() const { return FEscalation; }
    // The flashing phase of an escalated bed: header and rows light.
    bool FlashLit() const { return FFlashLit; }

    // Devices and live values of the bed. A device list from the server
    // (aReload false) is kept as a copy; the caller keeps the record.
    void OnStompDeviceList(const TStompDeviceListMessage &aStompDeviceIdMessage, bool aReload = false);
    // The bed in detail has no server identifier: its device panel says so
    // and no device list is asked for.
    void ShowNoDevice();
    // Back to the grid: the alarm list alone, laid out as the tile was built.
    void HideDevicePanel();
    void RequestDeviceDetail();
    void ShowDeviceList(bool aOnlyConnected);

    // Patient editor
    void PatientInformation1Click();
    void btnConfirmClick();
    void btnDischargeClick();
    void btnCancelClick();
    void TimerAdtTimer();

    // Menu and external application
    void PrepareMenu();
    void OpenExternalApplication();
    void SetTranslations();

    // Camera: the factory loads the address; a click on the status picture reloads it.
    void LoadCamera(const QString &aAddress);
    void ReloadCamera();

    const TBedTileState &State() const { return FState; }
    const QString &PosIni() const { return FPosIni; }
    void SetPosIni(const QString &aPosIni) { FPosIni = aPosIni; }

    // The nurse's requests not sent, the most urgent first, and their bar.
    const TNotSentNotices &NotSent() const { return FNotSent; }
    TNotSentBar *NotSentBar() const { return FNotSentBar; }
    THTMLabel *HTMLHeader() const { return FHTMLHeader; }
    THTMListBox *AlarmsListBox() const { return FAlarmsListBox; }
    QWidget *BedPanel() const { return FBedPanel; }
    QWidget *BrowserPanel() const { return FBrowserPanel; }
    TCameraView *BedURLWebBrowser() const { return FCamera; }
    QWidget *ResultPanel() const { return FResultPanel; }
    QWidget *PDevice() const { return FPDevice; }
    QWidget *plDevices() const { return FPlDevices; }
    QWidget *pRealTime() const { return FPRealTime; }
    THTMListBox *DevicesListBox() const { return FDevicesListBox; }
    THTMListBox *ParametersListBox() const { return FParametersListBox; }
    THTMLabel *HTMLDevices() const { return FHTMLDevices; }
    THTMLabel *HTMLParameters() const { return FHTMLParameters; }
    THTMLabel *HTMLImageCamera() const { return FHTMLImageCamera; }
    TShowParametersForm *ShowParametersForm() const { return FShowParametersForm; }
    QWidget *pnAdt() const { return FPnAdt; }
    QMenu *puMenu() const { return FMenu; }
    QTimer &TimerAdt() { return FTimerAdt; }
    QTimer &timerDelayRequest() { return FTimerDelayRequest; }
    const TStompDeviceListMessage *StoredDeviceList() const { return FStompDeviceIdMessage.get(); }
    const TTileSettings &Settings() const { return FServices.Settings; }
    int VideoNumber() const { return FVideoNumber; }
    void SetVideoNumber(int aNumber) { FVideoNumber = aNumber; }
    QTimer &TimerClose() { return FTimerClose; }

Q_SIGNALS:
    // The tile's events in the order the rules gave them, for direct calls
    // on the main thread: a receiver reads State() as it is then and takes
    // an offered page at once. No type here is registered for queued calls.
    // A help call from another station reached this bed.
    void HelpMeReceived(const THelpMeEvent &aEvent);
    // The nurse takes a help call or code blue in charge (GUID, code blue).
    void HelpMeConfirmed(const QString &aGuid, bool aBlueCode);
    // The station's one sound was stopped by this tile.
    void SoundStopped();
    // This tile sounded a new alarm; State() shows it.
    void AlarmSounded();
    // A page of this tile (an alarm's whole text) for the station's own
    // window: a receiver takes it over. Emitted only while one is connected;
    // with none the page opens as a window of the tile.
    void PageOffered(QWidget *aPage);
    // Each level an unanswered alarm of this bed reached, as it fires.
    void Escalated(const TEscalationFired &aFired);
    // The outcome of each request a nurse made from this tile (a take in
    // charge, a Help-Me, a code blue, and each time she sent one again):
    // the request and the error text, empty when it was sent.
    void NurseRequestFinished(const TOutgoingRequest &aRequest, const QString &aError);

protected:
    void resizeEvent(QResizeEvent *aEvent) override;
    void showEvent(QShowEvent *aEvent) override;
    bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
    void BuildView(Tdm_CommonData &aCommon);
    void BuildDetailView(QVBoxLayout &aLayout, const TPictureContainer *aPictures);
    void BuildPatientEditor();
    void BuildMenu();
    void ShowDevicePanel();
    void SendPatient(const TPatientEdit &aEdit, const QString &aLogText);
    void ShowEditorError(const QString &aText);
    QString SelectedDeviceId() const;
    // Runs one rule, then shows its outcome; a failing rule is logged and
    // leaves the tile usable.
    void Run(const std::function<TTileActions()> &aRule, TTileChangeCause aCause = TTileChangeCause::Server);
    bool AskYesNo(const QString &aQuestion);
    void Apply(const TTileActions &aActions);
    void PostNurseRequest(const TNurseRequestInfo &aInfo, const TOutgoingRequest &aRequest);
    void NurseRequestDone(const TNurseRequestInfo &aInfo, const TOutgoingRequest &aRequest, const QString &aError);
    void SendAgain(quint64 aNotice);
    void DismissNotSent(quint64 aNotice);
    void JournalSound(const TTileAction &aAction);
    TSoundStarted SoundStartedNote(const TTileAction &aAction);
    void ScheduleView();
    // Shows a change that follows the clock (a countdown, the flashing).
    void ShowClockView();
    // Shows the pending change; answers whether anything shown changed.
    bool ShowPendingView();
    // Both answer whether anything shown changed.
    bool RenderBedHeader();
    bool RerenderAlarmRows();
    // The whole texts of a row's alarm, in a window of their own.
    void ShowAlarmText(int aRow);
    int AlarmRowWidth() const;
    void BedHeaderClick();
    void DebugLog(const QString &aText) const;
    void StartEscalation();
    void SyncEscalation();
    void ScheduleEscalation();
    void Flash();
    TEscalationMark EscalationMark(const QString &aAlarmId, const QDateTime &aNow) const;

    // Filled rows by record revision and row parity: a new alarm shifts every
    // row, which then only swaps its background.
    struct TFilledRow {
        std::array<QString, 2> Html;
        std::array<bool, 2> Filled{false, false};
        // The countdown and flash background it was filled with.
        QString Escalation, Background;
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
    TTileJournal FJournal;
    TNotSentNotices FNotSent;
    QString FPosIni;
    QString FVisibilityCamera;
    bool FBedListShown = false;
    std::optional<TTileLoad> FAlarmLoad;
    std::vector<quint64> FShownRowKeys;                  // TBedTileState::RowKey of each list row
    std::unordered_map<quint64, TFilledRow> FFilledRows; // bound: one filled row per row of the list
    TRowLayoutKey FFilledRowsKey;
    TBedHeaderView FShownHeader;
    QString FShownTileColor, FShownTextColor;

    Tdm_CommonData &FCommon;
    QWidget *FBedPanel = nullptr;
    THTMLabel *FHTMLHeader = nullptr;
    THTMLabel *FHTMLImageCamera = nullptr;
    THTMLabel *FHTMLImage = nullptr;
    QMenu *FMenu = nullptr;
    THTMListBox *FAlarmsListBox = nullptr;
    TNotSentBar *FNotSentBar = nullptr;
    QWidget *FBody = nullptr;
    QWidget *FBrowserPanel = nullptr;
    TCameraView *FCamera = nullptr;
    QWidget *FResultPanel = nullptr;
    QWidget *FPDevice = nullptr;
    QWidget *FPlDevices = nullptr;
    QWidget *FPRealTime = nullptr;
    THTMLabel *FHTMLDevices = nullptr;
    THTMLabel *FHTMLParameters = nullptr;
    THTMLabel *FImgRefresh = nullptr;
    QRadioButton *FOnlyConnected = nullptr;
    QRadioButton *FAllDevices = nullptr;
    THTMListBox *FDevicesListBox = nullptr;
    THTMListBox *FParametersListBox = nullptr;
    TShowParametersForm *FShowParametersForm = nullptr;
    TAlarmTextView *FAlarmText = nullptr;
    QAction *FMenuPatient = nullptr;
    QAction *FMenuN2 = nullptr;
    QAction *FMenuExternal = nullptr;
    QString FExternalCaption;
    QWidget *FPnAdt = nullptr;
    QLabel *FAdtBed = nullptr;
    QLabel *FAdtBedCaption = nullptr;
    QLabel *FAdtBedId = nullptr;
    QLabel *FAdtDeviceId = nullptr;
    QLineEdit *FAdtPatientID = nullptr;
    QLineEdit *FAdtLastName = nullptr;
    QLineEdit *FAdtFirstName = nullptr;
    QPlainTextEdit *FAdtNotes = nullptr;
    QLabel *FAdtError = nullptr;
    std::array<QLabel *, 4> FAdtCaptions{};
    QPushButton *FBtnConfirm = nullptr;
    QPushButton *FBtnCancel = nullptr;
    QPushButton *FBtnDischarge = nullptr;
    // Incremented whenever the editor opens, so an answer to an earlier
    // save cannot close a newer edit.
    quint64 FEditGeneration = 0;
    std::unique_ptr<TStompDeviceListMessage> FStompDeviceIdMessage;
    int FVideoNumber = 0;
    QTimer FTimerAdt;
    QTimer FTimerDelayRequest;
    QTimer FTimerClose;
    QTimer FViewTimer;
    QElapsedTimer FSinceView;
    bool FViewPending = false;
    TEscalationBook FEscalation;
    TSilenceSpan FSilence;
    QTimer FEscalationTimer;
    qint64 FEscalationWake = 0; // the moment it is set for, ms since the epoch
    bool FFlashing = false;     // on the station's flash clock
    bool FFlashLit = false;
    quint64 FSilenceSubscription = 0;
};
