/*
 * Each incoming record and each nurse action is turned into widget changes, sounds, requests and
 * signals by running a rule of the tile state inside Run. Run journals how the rows changed,
 * brings the escalation up to date, schedules a rate-limited view refresh and then carries out the
 * actions the rule returned. RenderBedHeader and RerenderAlarmRows compare what they build with
 * what was last shown, touch widgets only on a difference and report whether anything changed;
 * FlushView opens the next rate window only when something did. Nurse requests are posted with a
 * callback that feeds the not-sent bar, from which a request can be sent again or dismissed.
 */
#include "bedview/tile/frmBed.h"

#include "bedview/markup/MarkupColor.h"
#include "bedview/markup/THTMLabel.h"
#include "bedview/markup/THTMListBox.h"
#include "bedview/markup/WidgetColors.h"
#include "bedview/markup/uCommonData.h"
#include "bedview/parameters/frmShowParameters.h"
#include "bedview/tile/AlarmTextView.h"
#include "bedview/tile/NotSentBar.h"
#include "bedview/tile/TileFlash.h"
#include "bedview/tile/TileRowSync.h"
#include "l10n/fmResourceLocalizer.h"
#include "logging/uLogger.h"
#include "protocol/uMessaging.h"
#include "protocol/uRequestPoster.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMetaMethod>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

#include <exception>

namespace {
// Resource text ids passed to TDAResourceLocalizer::Text; the code blue prompt has its "%s"
// replaced with the bed name.
constexpr int kCallACodeBlueText = 235;
constexpr int kRowsMovedText = 253;

// Header height used when the BedHeight setting is zero or negative.
constexpr int kDefaultHeaderHeight = 40;
// Fixed widths of the header labels; the label helper treats a width of 0 as "stretch", which the
// main header label uses.
constexpr int kDetailWidth = 28;
constexpr int kCameraWidth = 48;
constexpr int kImageWidth = 50;
// A nurse sees a row and moves to its button in well under a second after it
// stops moving; an alarm that arrived later than that is not what was aimed at.
constexpr int kClickMoveGuardMs = 1000;

} // namespace

// FState is built from FServices.Settings after aServices has been moved into FServices, so
// FServices must stay declared before FState.
TBedFrame::TBedFrame(QWidget *aParent, const QString &aName, int aIndex, Tdm_CommonData &aCommon,
                     TBedFrameServices aServices)
    : QWidget(aParent), FServices(std::move(aServices)), FState(FServices.Settings, aName),
      FJournal(FServices.Journal, aName), FCommon(aCommon)
{
    // The shared picture module's device column follows the configuration.
    aCommon.setColDevice(FServices.Settings.ColDevice);
    // The widgets must exist before the first render writes into them.
    BuildView(aCommon);
    // A bed named "_" gets no header panel; its rows are still shown.
    if (aName == u"_")
        FBedPanel->hide();
    if (FServices.Settings.FrameWidth > 0)
        resize(FServices.Settings.FrameWidth, height());
    setObjectName(QStringLiteral("Bed") + QString::number(aIndex));
    // State debug text goes through DebugLog, which writes only when the services provide a debug
    // callback.
    FState.SetDebugLog([this](const QString &aText) { DebugLog(aText); });
    // Nothing has been shown yet, so FShownHeader.Hint is empty and the header text and image
    // visibility are written unconditionally.
    RenderBedHeader();

    // One-shot: it flushes a view that ScheduleView held back, once per rate window.
    FViewTimer.setSingleShot(true);
    connect(&FViewTimer, &QTimer::timeout, this, &TBedFrame::FlushView);
    // TimerClose is in seconds: 30 gives 30000 ms. At zero or below the timer never starts, so
    // rows are never closed by age.
    FTimerClose.setSingleShot(false);
    connect(&FTimerClose, &QTimer::timeout, this, &TBedFrame::TimerCloseTimer);
    if (FServices.Settings.TimerClose > 0) {
        FTimerClose.setInterval(FServices.Settings.TimerClose * 1000);
        FTimerClose.start();
    }
    StartEscalation();
}

// Removes the tile from the bus subscription and the shared flash clock, so it is no longer
// registered with either once freed.
TBedFrame::~TBedFrame()
{
    FServices.Bus.Unsubscribe(FSilenceSubscription);
    TFlashClock::Shared().Leave(this);
}

// Stacks, top to bottom, the header panel, the not-sent bar, the stretching alarm list and then
// the detail view.
void TBedFrame::BuildView(Tdm_CommonData &aCommon)
{
    const TPictureContainer *pictures = &aCommon.PictureContainerData();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FBedPanel = new QWidget(this);
    FBedPanel->setObjectName(QStringLiteral("BedPanel"));
    const int headerHeight = FServices.Settings.BedHeight > 0 ? FServices.Settings.BedHeight : kDefaultHeaderHeight;
    FBedPanel->setFixedHeight(headerHeight);
    auto *header = new QHBoxLayout(FBedPanel);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);

    // Builds a header label: a positive width is fixed with stretch 0; width 0 leaves the width
    // free with stretch 1. Its background is not auto-filled here; RenderBedHeader colours it
    // later.
    const auto label = [&](const char *aName, int aWidth) {
        auto *l = new THTMLabel(FBedPanel);
        l->setObjectName(QString::fromLatin1(aName));
        l->setPictureContainer(pictures);
        SetColors(*l, QPalette::Window, Qt::black, QPalette::WindowText, Qt::white);
        l->setAutoFillBackground(false);
        if (aWidth > 0)
            l->setFixedWidth(aWidth);
        header->addWidget(l, aWidth > 0 ? 0 : 1);
        return l;
    };
    FHTMLHeader = label("HTMLHeader", 0);
    FHTMLImageCamera = label("HTMLImageCamera", kCameraWidth);
    FHTMLImage = label("HTMLImage", kImageWidth);
    auto *detail = label("ImageDetail", kDetailWidth);
    // The detail label only shows a fixed picture; a click on it prepares the menu and opens it 2
    // px below the label.
    detail->setHTMLText(QStringLiteral("<IMG src=\"DETAIL\" width=\"24\" height=\"24\">"));
    // Shown by RenderBedHeader only when the ShowBrowser setting is on.
    FHTMLImageCamera->hide();
    // The filter catches a double-click on the header and opens the bed's parameters (see
    // eventFilter).
    FHTMLHeader->installEventFilter(this);

    FMenu = new QMenu(this);
    FMenu->setObjectName(QStringLiteral("puMenu"));
    connect(detail, &THTMLabel::clicked, this, [this, detail] {
        PrepareMenu();
        FMenu->popup(detail->mapToGlobal(QPoint(0, detail->height() + 2)));
    });
    connect(FHTMLImage, &THTMLabel::clicked, this, [this] { ReloadCamera(); });

    FAlarmsListBox = new THTMListBox(this);
    FAlarmsListBox->setObjectName(QStringLiteral("AlarmsListBox"));
    FAlarmsListBox->setPictureContainer(pictures);
    SetColors(*FAlarmsListBox, QPalette::Base, Qt::black, QPalette::Text, Qt::white);
    SetColors(*FAlarmsListBox->viewport(), QPalette::Base, Qt::black, QPalette::Text, Qt::white);
    FAlarmsListBox->setItemHeight(FServices.Settings.ItemAlarmHeight);
    // The list box is given the guard time and the text to show when it refuses a click.
    FAlarmsListBox->setMoveGuard(kClickMoveGuardMs);
    FAlarmsListBox->setRefusedClickText(TDAResourceLocalizer::Text(kRowsMovedText));
    // The whole-text anchor opens that row's full alarm text; every other anchor goes to the
    // state's anchor rule.
    connect(FAlarmsListBox, &THTMListBox::anchorClicked, this, [this](int aRow, const QString &aAnchor) {
        if (aAnchor == kWholeTextAnchor)
            ShowAlarmText(aRow);
        else
            AlarmsListBoxAnchorClick(aAnchor);
    });

    // The bar's signals carry the id of the notice the nurse acted on.
    FNotSentBar = new TNotSentBar(this);
    connect(FNotSentBar, &TNotSentBar::SendAgainRequested, this, &TBedFrame::SendAgain);
    connect(FNotSentBar, &TNotSentBar::DismissRequested, this, &TBedFrame::DismissNotSent);

    layout->addWidget(FBedPanel);
    layout->addWidget(FNotSentBar);
    layout->addWidget(FAlarmsListBox, 1);
    BuildDetailView(*layout, pictures);
    BuildMenu();
    BuildPatientEditor();
    SetColors(*this, QPalette::Window, Qt::black, QPalette::WindowText, Qt::white);
}

// Null for any row outside 0..RowCount()-1, e.g. -1 or RowCount().
const TStompNotificationAlarmMessage *TBedFrame::AlarmRecord(int aRow) const
{
    return aRow >= 0 && aRow < FState.RowCount() ? &FState.Row(aRow) : nullptr;
}

// Row marks are taken only while a journal is active. If the rule throws, the error is logged and
// no actions run, but whatever it changed before throwing is still journaled, escalated and shown.
void TBedFrame::Run(const std::function<TTileActions()> &aRule, TTileChangeCause aCause)
{
    TTileActions actions;
    const TTileRowMarks before = FJournal.Active() ? TileRowMarks(FState) : TTileRowMarks();
    try {
        actions = aRule();
    } catch (const std::exception &e) {
        LogError(objectName() + QStringLiteral(" ") + QString::fromLocal8Bit(e.what()));
    }
    if (FJournal.Active())
        FJournal.RowsChanged(before, FState, aCause, FServices.Clock());
    // Escalation is synced before Apply because Apply raises sounds from the local escalation
    // level; the view is scheduled first, so a flush that happens at once shows the change before
    // the sound starts.
    SyncEscalation();
    ScheduleView();
    Apply(actions);
}

// Rate limit: with a 200 ms interval and the last change shown 50 ms ago, the timer is set to 150
// ms, and further calls inside that window only mark the view pending. With no view shown yet, or
// an interval of 0 or less, the view is flushed at once.
void TBedFrame::ScheduleView()
{
    FViewPending = true;
    const int interval = FServices.ViewRefreshMs;
    const qint64 since = FSinceView.isValid() ? FSinceView.elapsed() : interval;
    if (interval <= 0 || since >= interval)
        FlushView();
    else if (!FViewTimer.isActive())
        FViewTimer.start(int(interval - since));
}

// A direct flush also stops a running timer, so the same view is not flushed twice.
void TBedFrame::FlushView()
{
    FViewTimer.stop();
    // Only a change on screen opens the rate window: an update that shows
    // nothing new (a repeated pager list) must not hold back the next alarm.
    if (ShowPendingView())
        FSinceView.start();
}

// The clock's changes come at most a few times a second whatever the server
// sends: they open no rate window, so the next alarm is not held back behind
// them. A view already held back shows them when its time comes.
void TBedFrame::ShowClockView()
{
    // A view held back by the timer picks up the clock's change when the timer fires; otherwise it
    // is shown now without starting a rate window.
    FViewPending = true;
    if (!FViewTimer.isActive())
        ShowPendingView();
}

// Both renders always run; the result is true when either the header or the rows changed on
// screen.
bool TBedFrame::ShowPendingView()
{
    if (!FViewPending)
        return false;
    FViewPending = false;
    const bool headerChanged = RenderBedHeader();
    const bool rowsChanged = RerenderAlarmRows();
    // Leaves no row selected after each refresh.
    FAlarmsListBox->setItemIndex(-1);
    // A tile off screen (another page, a hidden window) paints for nobody:
    // its rows count as painted once it shows.
    if (rowsChanged && FJournal.Active() && isVisible())
        FJournal.Painted(FState, FServices.Clock());
    return headerChanged || rowsChanged;
}

// RaiseEscalatedSound may change the action list according to the tile's local escalation before
// any action is carried out.
void TBedFrame::Apply(const TTileActions &aActions)
{
    bool stopped = false;
    const TTileSettings &settings = FServices.Settings;
    for (const TTileAction &action :
         RaiseEscalatedSound(aActions, FEscalation.LocallyEscalated(settings.Escalation), settings)) {
        switch (action.Kind) {
        case TTileAction::TKind::PlaySound:
            FServices.Sound.PlaySound(action.Sound, action.SoundEvent, SoundStartedNote(action));
            // AlarmSounded is emitted only for alarm sounds, not for other sound events.
            if (action.SoundEvent == TSoundEvent::Alarm)
                Q_EMIT AlarmSounded();
            break;
        case TTileAction::TKind::StopSound:
            FServices.Sound.StopSound();
            JournalSound(action);
            stopped = true;
            break;
        case TTileAction::TKind::Request:
            // Nurse requests are posted with a callback that reports their outcome on the tile;
            // every other request is posted without one.
            if (action.Nurse)
                PostNurseRequest(*action.Nurse, action.Request);
            else
                FServices.Poster.Post(action.Request);
            break;
        case TTileAction::TKind::HelpMeReceived:
            Q_EMIT HelpMeReceived(action.HelpMe);
            break;
        case TTileAction::TKind::HelpMeConfirm:
            Q_EMIT HelpMeConfirmed(action.HelpMe.GUID, action.HelpMe.BlueCode);
            break;
        }
    }
    // SoundStopped is emitted once, after every action has run, however many stops the list held.
    if (stopped)
        Q_EMIT SoundStopped();
}

// The tile may be freed before the answer comes; the QPointer then makes the callback do nothing.
// The info and the request are captured by value for the callback.
void TBedFrame::PostNurseRequest(const TNurseRequestInfo &aInfo, const TOutgoingRequest &aRequest)
{
    QPointer<TBedFrame> self(this);
    FServices.Poster.Post(aRequest, [self, aInfo, aRequest](const StompFramePtr &, const QString &aError) {
        if (self)
            self->NurseRequestDone(aInfo, aRequest, aError);
    });
}

// The sender has already tried every broker where nothing can have left: an
// error here means the server may never have heard of it.
void TBedFrame::NurseRequestDone(const TNurseRequestInfo &aInfo, const TOutgoingRequest &aRequest,
                                 const QString &aError)
{
    // A non-empty error means the request was not sent. NurseRequestFinished is emitted on success
    // and on failure alike.
    if (!aError.isEmpty())
        LogError(objectName() + QStringLiteral(" ") + FState.BedName() + QStringLiteral(" not sent: ") +
                 aRequest.LogText + QStringLiteral(" ") + aError);
    // The bar is redrawn only when Outcome reports that the notices changed.
    if (FNotSent.Outcome(aInfo, aRequest, aError))
        FNotSentBar->Show(FNotSent.Notices());
    Q_EMIT NurseRequestFinished(aRequest, aError);
}

// An unknown notice id does nothing. The request is posted through the same callback, so a second
// failure shows up on the bar again.
void TBedFrame::SendAgain(quint64 aNotice)
{
    const std::optional<TNotSentNotice> again = FNotSent.SendAgain(aNotice);
    if (!again)
        return;
    FNotSentBar->Show(FNotSent.Notices());
    PostNurseRequest(again->Info, again->Request);
}

void TBedFrame::DismissNotSent(quint64 aNotice)
{
    if (FNotSent.Dismiss(aNotice))
        FNotSentBar->Show(FNotSent.Notices());
}

// The clock is read only for a journal: reading local time costs a look at
// the time zone each time.
void TBedFrame::JournalSound(const TTileAction &aAction)
{
    if (FJournal.Active())
        FJournal.Sound(aAction, FServices.Clock());
}

// A sound asked for is journaled when it plays, with the file that does: one
// refused, outranked or stopped first never started.
TSoundStarted TBedFrame::SoundStartedNote(const TTileAction &aAction)
{
    // With no journal the sound gets an empty callback, and nothing is captured.
    if (!FJournal.Active())
        return {};
    return [self = QPointer<TBedFrame>(this), aAction](const QString &aFile) {
        if (self)
            self->FJournal.Sound(aAction, self->FServices.Clock(), aFile);
    };
}

// An alarm's moment is when the station received it, stamped on arrival;
// the clock is read only for a record without one.
void TBedFrame::OnStompNotificationAlarmMessage(std::unique_ptr<TStompNotificationAlarmMessage> aRecord)
{
    // A null record, or one with no receive stamp, is dated by the clock.
    const bool stamped = aRecord && aRecord->TimeAlarmReceived().isValid();
    const QDateTime now = stamped ? aRecord->TimeAlarmReceived() : FServices.Clock();
    // Run calls the rule before it returns, so capturing aRecord and now by reference reaches live
    // objects.
    Run([&] { return FState.OnStompNotificationAlarmMessage(std::move(aRecord), now); });
}

void TBedFrame::OnStompBedList(std::unique_ptr<TStompBedList> aRecord)
{
    Run([&] { return FState.OnStompBedList(std::move(aRecord)); });
}

void TBedFrame::OnStompStatusAlarm(std::unique_ptr<TStompStatusAlarmMessage> aRecord)
{
    Run([&] { return FState.OnStompStatusAlarm(std::move(aRecord)); });
}

void TBedFrame::OnStompTakeInChargeAlarm(std::unique_ptr<TStompTakeInChargeAlarm> aRecord)
{
    Run([&] { return FState.OnStompTakeInChargeAlarm(std::move(aRecord)); });
}

// Help and code blue calls are dated by the clock when they reach the tile.
void TBedFrame::OnStompHelpMeAlarm(std::unique_ptr<TStompHelpMeAlarm> aRecord)
{
    Run([&] { return FState.OnStompHelpMeAlarm(std::move(aRecord), FServices.Clock()); });
}

void TBedFrame::OnStompCodeBlueAlarm(std::unique_ptr<TStompHelpMeAlarm> aRecord)
{
    Run([&] { return FState.OnStompCodeBlueAlarm(std::move(aRecord), FServices.Clock()); });
}

void TBedFrame::OnStompPagerList(const QString &aNurseName)
{
    Run([&] { return FState.OnStompPagerList(aNurseName); });
}

void TBedFrame::Clearalarms1Click()
{
    // Journaled with the ClearAll cause; the other rules use Run's default cause.
    Run([&] { return FState.ClearAlarms(); }, TTileChangeCause::ClearAll);
}

// A code blue cannot be taken back: one stray click must not call the team.
void TBedFrame::mnuCodeBlueClick()
{
    // If the nurse answers no, nothing is sent. CodeBlue() is a const rule and changes no row, so
    // its actions go straight to Apply without Run.
    if (!AskYesNo(TDAResourceLocalizer::Text(kCallACodeBlueText).replace(QStringLiteral("%s"), BedName())))
        return;
    Apply(FState.CodeBlue());
}

void TBedFrame::AlarmsListBoxAnchorClick(const QString &aAnchor)
{
    // The row itself changes when the server's answer arrives.
    Apply(FState.AnchorClick(aAnchor));
}

// Stopping before the run and restarting after it keeps a slow close from stacking timeouts; the
// next interval counts from the end of the run.
void TBedFrame::TimerCloseTimer()
{
    FTimerClose.stop();
    Run([&] { return FState.CloseOldAlarms(FServices.Clock()); }, TTileChangeCause::CloseTimer);
    if (FServices.Settings.TimerClose > 0)
        FTimerClose.start();
}

void TBedFrame::RequestSoundIfOpen()
{
    Apply(FState.RequestSoundIfOpen());
}

// Redrawn at once, not through the rate window; an unchanged flag redraws nothing.
void TBedFrame::SetBedListShown(bool aShown)
{
    if (FBedListShown == aShown)
        return;
    FBedListShown = aShown;
    RerenderAlarmRows();
}

// Two empty loads compare equal, so clearing an empty load redraws nothing.
void TBedFrame::ShowAlarmLoad(const std::optional<TTileLoad> &aLoad)
{
    if (FAlarmLoad == aLoad)
        return;
    FAlarmLoad = aLoad;
    RenderBedHeader();
}

// The header is built from a copy of the state's appearance plus the flash, the escalation and the
// alarm load, then compared with FShownHeader piece by piece.
bool TBedFrame::RenderBedHeader()
{
    bool changed = false;
    const TTileSettings &settings = FServices.Settings;
    THeaderAppearance look = FState.Header();
    if (FFlashLit)
        FlashHeader(look);
    // An escalation mark is built only when the local level is set and an escalation clock runs;
    // otherwise the mark is empty.
    const TEscalationMark escalation =
        settings.Escalation.LocalLevel && !FEscalation.Empty()
            ? FEscalation.Header(settings.Escalation, FSilence, FServices.Clock().toUTC())
            : TEscalationMark{};
    const TBedHeaderView view =
        ::RenderBedHeader(settings, look, FState.HeaderPatient(), EscalationText(escalation), FAlarmLoad);
    // As long as no hint has been shown, the header text is written every time.
    if (view.HeaderHtml != FShownHeader.HeaderHtml || FShownHeader.Hint.isEmpty()) {
        FHTMLHeader->setHTMLText(view.HeaderHtml);
        changed = true;
    }
    if (view.Hint != FShownHeader.Hint)
        FHTMLHeader->setHint(view.Hint);
    if (look.TileColor != FShownTileColor || look.TextColor != FShownTextColor) {
        changed = true;
        // Colour text that cannot be parsed falls back to white for the text and black for the
        // tile.
        const QColor text = parseMarkupColor(look.TextColor).value_or(Qt::white);
        const QColor tile = parseMarkupColor(look.TileColor).value_or(Qt::black);
        SetColors(*FBedPanel, QPalette::Window, tile, QPalette::WindowText, text);
        // The header labels carry the tile colour themselves: a label paints
        // its own background, which would otherwise hide the severity.
        for (THTMLabel *label : FBedPanel->findChildren<THTMLabel *>(Qt::FindDirectChildrenOnly))
            SetColors(*label, QPalette::Window, tile, QPalette::WindowText, text);
        FShownTileColor = look.TileColor;
        FShownTextColor = look.TextColor;
    }
    // isVisibleTo(this) reads the label's own setting, so a hidden tile still compares correctly.
    if (view.ImageVisible != FHTMLImage->isVisibleTo(this) || FShownHeader.Hint.isEmpty()) {
        FHTMLImage->setVisible(view.ImageVisible);
        changed = true;
    }
    if (view.ImageHtml != FShownHeader.ImageHtml) {
        FHTMLImage->setHTMLText(view.ImageHtml);
        changed = true;
    }
    // The camera toggle is rewritten on each render while ShowBrowser is on, and this never counts
    // as a change.
    if (settings.ShowBrowser) {
        if (FVisibilityCamera.isEmpty())
            FVisibilityCamera = QStringLiteral("VISIBILITY_SHOW");
        FHTMLImageCamera->setHTMLText(RenderCameraToggle(settings, FVisibilityCamera));
        FHTMLImageCamera->setHint(settings.TextCameraHint);
        FHTMLImageCamera->show();
    }
    FShownHeader = view;
    return changed;
}

// Rows are matched to list items by RowKey, so an item stays with its alarm when rows above it are
// added or removed; the guard wraps every list change made here.
bool TBedFrame::RerenderAlarmRows()
{
    THTMListBox::UpdateGuard guard(*FAlarmsListBox);
    const int rows = FState.RowCount();
    std::vector<quint64> keys(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row)
        keys[size_t(row)] = FState.RowKey(row);
    // Each list row stays with its alarm, so a press is judged on that alarm.
    const TRowEdits edits = RowEdits(FShownRowKeys, keys);
    for (int row : edits.Removed)
        FAlarmsListBox->removeItem(row);
    for (int row : edits.Inserted)
        FAlarmsListBox->insertItem(row, QString());
    FShownRowKeys = std::move(keys);
    bool changed = !edits.Removed.empty() || !edits.Inserted.empty();

    // One clock reading serves every row, so all rows in a render show the same moment.
    const QDateTime now = FServices.Clock();
    // The clocks' moment, read only when a clock runs: most rows count nothing.
    const QDateTime nowUtc = FEscalation.Empty() ? QDateTime() : now.toUTC();
    const TAlarmRowContext context{width(), FBedListShown, now.date(), now, AlarmRowWidth()};
    // Filled rows are cached by record revision; they depend on the bed-list flag, the widths and
    // the date, so any change of these empties the cache.
    const TRowLayoutKey key{FBedListShown, width(), context.RowWidth, now.date()};
    if (!(key == FFilledRowsKey))
        FFilledRows.clear();
    FFilledRowsKey = key;
    const bool striped = !FServices.Settings.AlarmRowBgColorAlt.isEmpty();

    // Only the revisions still on screen move into the new map, which replaces the cache after the
    // loop and so drops every revision no longer shown.
    std::unordered_map<quint64, TFilledRow> filled;
    for (int row = 0; row < rows; ++row) {
        TStompNotificationAlarmMessage &record = FState.Row(row);
        QString html;
        // The row's shape, parsed once for the ward, gives its document
        // whenever the list needs one rather than a parse.
        QString shape;
        std::array<QString, 5> shapeValues;
        // No-connection rows are rebuilt every render because they show the render time.
        if (record.Severity() == asNoConnection) {
            html = AlarmRowHtml(FServices.Settings, record, row, context); // shows the render time
        } else {
            TAlarmRowContext own = context;
            own.Escalation = EscalationText(EscalationMark(record.AlarmId(), nowUtc)); // changes each second
            // The flash background is used only for an open row with an escalation text while the
            // flash is lit.
            if (!own.Escalation.isEmpty() && FFlashLit && IsOpenAlarm(record))
                own.Background = kFlashRowBackground;
            const quint64 revision = FState.RowRevision(row);
            auto known = FFilledRows.find(revision);
            TFilledRow &entry = filled[revision];
            if (known != FFilledRows.end())
                entry = std::move(known->second);
            // A cached entry with another escalation text or background is dropped and filled
            // again.
            if (entry.Escalation != own.Escalation || entry.Background != own.Background)
                entry = TFilledRow{{}, {false, false}, own.Escalation, own.Background};
            // Unstriped rows all use slot 0; striped rows use row % 2, so a row moving from 3 to 2
            // needs slot 0 filled.
            const size_t parity = striped ? size_t(row % 2) : 0;
            if (!entry.Filled[parity]) {
                // Filled for the other stripe too when that costs only its BODY tag.
                TAlarmRowStripes stripes = AlarmRowHtmlStripes(FServices.Settings, record, row, own);
                // The stripes are indexed by the row's real parity, even unstriped, while the
                // entry stores them under parity.
                const size_t mine = size_t(row % 2), other = 1 - mine;
                entry.Html[parity] = std::move(stripes.Html[mine]);
                entry.Filled[parity] = true;
                shape = std::move(stripes.Shape);
                shapeValues = std::move(stripes.ShapeValues);
                if (striped && !stripes.Html[other].isNull()) {
                    entry.Html[other] = std::move(stripes.Html[other]);
                    entry.Filled[other] = true;
                }
            }
            html = entry.Html[parity];
        }
        // Set only when the html differs; cached and no-connection rows leave shape empty, so the
        // callback gives no document.
        if (FAlarmsListBox->itemText(row) != html) {
            FAlarmsListBox->setItemText(row, html, [&]() -> std::optional<MarkupDocument> {
                if (shape.isEmpty())
                    return std::nullopt;
                return FCommon.RowShapes().document(shape, shapeValues, FAlarmsListBox->font());
            });
            changed = true;
        }
    }
    FFilledRows = std::move(filled);
    return changed;
}

// Rows out of range are ignored. With a PageOffered receiver each click hands over a new
// parentless page; otherwise one own window is created and reused.
void TBedFrame::ShowAlarmText(int aRow)
{
    if (aRow < 0 || aRow >= FState.RowCount())
        return;
    // Only a connected receiver takes the page over: emitted to nobody it
    // would be a window nobody shows or frees.
    if (isSignalConnected(QMetaMethod::fromSignal(&TBedFrame::PageOffered))) {
        auto *page = new TAlarmTextView(nullptr, TAlarmTextView::TShown::Page);
        page->SetAlarm(FState.BedName(), FState.Row(aRow));
        Q_EMIT PageOffered(page);
        return;
    }
    if (!FAlarmText)
        FAlarmText = new TAlarmTextView(this, TAlarmTextView::TShown::OwnWindow);
    FAlarmText->ShowAlarm(FState.BedName(), FState.Row(aRow));
}

// For example, a width of 300 with a 16 px scroll bar and a 1 px frame gives 282; the result is
// never below 0.
int TBedFrame::AlarmRowWidth() const
{
    // Room for the scroll bar is kept, so rows do not change when it comes.
    const int scrollBar = FAlarmsListBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FAlarmsListBox);
    return qMax(0, width() - scrollBar - 2 * FAlarmsListBox->frameWidth());
}

// Being shown with nothing pending counts as painted; a pending view is journaled by
// ShowPendingView once it renders.
void TBedFrame::showEvent(QShowEvent *aEvent)
{
    QWidget::showEvent(aEvent);
    if (FJournal.Active() && !FViewPending)
        FJournal.Painted(FState, FServices.Clock());
}

// Row html depends on the width, so rows are redrawn on each resize when there are any.
void TBedFrame::resizeEvent(QResizeEvent *aEvent)
{
    QWidget::resizeEvent(aEvent);
    FPnAdt->setGeometry(rect());
    if (FState.RowCount() > 0)
        RerenderAlarmRows();
}

bool TBedFrame::eventFilter(QObject *aWatched, QEvent *aEvent)
{
    // The parameters form follows the size of its list's viewport.
    if (FParametersListBox && aWatched == FParametersListBox->viewport() && aEvent->type() == QEvent::Resize)
        FShowParametersForm->setGeometry(FParametersListBox->viewport()->rect());
    // The double-click is consumed and asks the bus to show this bed's parameters.
    if (aWatched == FHTMLHeader && aEvent->type() == QEvent::MouseButtonDblClick) {
        BedHeaderClick();
        return true;
    }
    return QWidget::eventFilter(aWatched, aEvent);
}

void TBedFrame::BedHeaderClick()
{
    FServices.Bus.SendMessage(TShowBedParams(FState.BedName()));
}

void TBedFrame::DebugLog(const QString &aText) const
{
    if (FServices.DebugLog)
        FServices.DebugLog(objectName(), aText);
}
