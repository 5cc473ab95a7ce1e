/*
 * Handles the help calls the station receives. The popups object built in the constructor calls
 * back into Confirm and Dismiss. Show opens a popup and journals it. Confirm posts the
 * take-in-charge request and journals it only once the server answers without error. Dismiss
 * silences a call on every bed frame. The targets supply the configuration, grid, request poster,
 * journal and sound, all held for this object's life.
 */
#include "station/StationHelpCalls.h"

#include "config/uConfiguration.h"
#include "journal/JournalEvent.h"
#include "logging/uLogger.h"
#include "protocol/uRequestPoster.h"
#include "protocol/uStompHeadersFactory.h"
#include "station/GridFrames.h"
#include "station/views/HelpMePopups.h"
#include "station/views/SilenceControl.h"

#include <QPushButton>

TStationHelpCalls::TStationHelpCalls(TTargets aTargets) : FTargets(std::move(aTargets))
{
    // The popups' confirm and dismiss actions capture this, and they stay valid because the popups
    // are owned here and destroyed with this object.
    FPopups = std::make_unique<THelpMePopups>(
        FTargets.WorkArea,
        [this](const QString &aGuid, bool aBlue, std::function<void(const QString &)> aDone) {
            Confirm(aGuid, aBlue, std::move(aDone));
        },
        [this](const QString &aGuid) { Dismiss(aGuid); });
}

TStationHelpCalls::~TStationHelpCalls() = default;

void TStationHelpCalls::Show(const THelpMeEvent &aEvent)
{
    TPopupHelpMeForm *popup = FPopups->ShowHelpMePopup(
        {aEvent.GUID, aEvent.BlueCode, aEvent.BedName, aEvent.Department, aEvent.UserHelpMe, aEvent.TimeHelpMe});
    IJournalSink *journal = FTargets.Journal;
    // With no journal, or when no popup opened, nothing is journaled.
    if (!journal || !popup)
        return;
    TJournalEvent shown = JournalEvent(TJournalKind::HelpShown);
    shown.Bed = aEvent.BedName;
    shown.Guid = aEvent.GUID;
    shown.Actor = aEvent.UserHelpMe;
    shown.ServerTime = aEvent.TimeHelpMe;
    shown.Detail = QLatin1String(aEvent.BlueCode ? JournalHelpKind::CodeBlue : JournalHelpKind::HelpMe);
    journal->Record(shown);
    // Each click on the popup's Dismiss button records a copy of the shown row, with its kind
    // changed and timed at the click.
    connect(popup->DismissButton(), &QPushButton::clicked, this, [journal, shown] {
        TJournalEvent dismissed = shown;
        dismissed.Kind = TJournalKind::HelpDismissed;
        dismissed.StationTime = QDateTime::currentDateTime();
        journal->Record(dismissed);
    });
}

// What else is open is heard again.
void TStationHelpCalls::Dismiss(const QString &aGuid)
{
    for (TBedFrame *frame : BedFrames(FTargets.Grid))
        frame->DismissHelpCall(aGuid);
    // The sound is stopped before the tiles ask again, so an alarm that is still open sounds once
    // more instead of being silenced along with this call.
    FTargets.Sound.StopSound();
    FTargets.SoundsAgain();
}

void TStationHelpCalls::Confirm(const QString &aGuid, bool aBlueCode, std::function<void(const QString &)> aDone)
{
    LogDebug(QStringLiteral("HelpMe Confermato GUID:") + aGuid + QStringLiteral(" BlueCode:") +
             (aBlueCode ? QStringLiteral("True") : QStringLiteral("False")));
    const TConfiguration &conf = FTargets.Configuration;
    // The row is built now but recorded only when the request answers with an empty error, and it
    // is timed at that answer.
    TJournalEvent confirmed = JournalEvent(TJournalKind::HelpConfirmed);
    confirmed.Guid = aGuid;
    confirmed.Actor = conf.Corvane().fPIN;
    confirmed.Detail = QLatin1String(aBlueCode ? JournalHelpKind::CodeBlue : JournalHelpKind::HelpMe);
    TOutgoingRequest request;
    request.Topic = conf.Stomp().fEchoQueue;
    request.Body = conf.Stomp().fEchoMessage;
    request.Headers = TStompHeadersFactory::TakeInChargeHelpMeRequest(aGuid, conf.Corvane().fPIN);
    request.LogSource = QStringLiteral("Main");
    request.LogText = QStringLiteral("TakeInChargeHelpMe ") + aGuid;
    request.Kind = TRequestKind::Nurse;
    // Confirmed once the server has it: a request not sent, or not known to
    // have arrived, has its own row (request_not_sent) and confirms nothing.
    FTargets.Requests.Post(std::move(request),
                           [journal = FTargets.Journal, confirmed = std::move(confirmed), aDone = std::move(aDone)](
                               const StompFramePtr &, const QString &aError) mutable {
                               if (journal && aError.isEmpty()) {
                                   confirmed.StationTime = QDateTime::currentDateTime();
                                   journal->Record(std::move(confirmed));
                               }
                               // aDone hears every outcome, whether or not there was an error.
                               if (aDone)
                                   aDone(aError);
                           });
}

void TStationHelpCalls::ShowTaken(const THelpTaken &aTaken)
{
    FPopups->ShowHelpMeInChargePopup(aTaken.CodeBlue, aTaken.BedName, aTaken.UserInfo, aTaken.DateTime);
}
