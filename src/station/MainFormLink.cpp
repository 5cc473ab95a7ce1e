// The main window's side of the link to the ward: it makes the link from the
// configuration and shows what the link reports (registration, the
// connection-lost indication, the broker in use). It decides nothing of the
// link itself.
#include "station/MainForm.h"
#include "station/MainFormShared.h"

#include "bedview/markup/MarkupEscape.h"
#include "bedview/tile/TileSettings.h"
#include "config/uConfiguration.h"
#include "protocol/parser/uStompParser.h"
#include "station/BedListPanel.h"
#include "station/LinkFromConfiguration.h"
#include "station/StationPrompts.h"
#include "station/StationRules.h"
#include "station/StationTexts.h"
#include "station/StatusWindow.h"
#include "station/views/StationHeader.h"

#include <QApplication>

using namespace main_form;

namespace {
constexpr int kLossReasonText = 323;
constexpr int kCannotConnectText = 150;
constexpr int kBrokerInUseText = 306;
} // namespace

// Made once the start-up prompt may have given the server address: the link
// keeps its own copy of what it needs.
void TMainForm::MakeLink()
{
    TLinkServices services;
    services.Prompt = FServices.Prompts;
    services.ParseRegistration = [this](const StompFramePtr &aFrame) {
        return FParser->ParseMessageWithResponse(aFrame);
    };
    services.Journal = FServices.Journal;
    services.Send = FServices.Send;
    services.ListenerSessions = FServices.ListenerSessions;
    services.Busy = [] { return QApplication::activeModalWidget() || QApplication::activePopupWidget(); };
    services.RegistrationDeferred = [this] { return FMenu && FMenu->ConfigurationOpen(); };
    services.MonitorIntervalMs = FServices.MonitorIntervalMs;
    services.RegistrationRetryMs = FServices.RegistrationRetryMs;
    services.ListenerRefreshMs = FServices.ListenerRefreshMs;
    services.BrokerReturnMs = FServices.BrokerReturnMs;
    FLink = std::make_unique<TStationLink>(LinkSettingsFromConfiguration(Conf()), std::move(services));
    TStationLink *link = FLink.get();
    connect(link, &TStationLink::StateChanged, this, &TMainForm::ShowLinkState);
    connect(link,
            &TStationLink::FrameReceived,
            this,
            [this](const QString &aDestination, const StompFramePtr &aFrame, const QDateTime &aArrived) {
                OnMessage(aDestination, aFrame, aArrived);
            });
    connect(link, &TStationLink::RegistrationStarted, this, [this](bool aFirstAttempt) {
        // Only the first attempt: a retry must not cover the error panel.
        if (aFirstAttempt)
            FSplash->Show(QStringLiteral("Halvora - ") + Conf().Corvane().fIpAddress);
    });
    connect(link, &TStationLink::RegistrationEnded, this, [this] { FSplash->Close(); });
    connect(link, &TStationLink::RegistrationCancelled, this, &TMainForm::EndStation);
    connect(link, &TStationLink::RegisteredAs, this, &TMainForm::OnRegisteredAs);
    connect(link, &TStationLink::FirstPoll, this, [this] {
        if (Conf().Setting().fIconized)
            showMinimized();
    });
    connect(link, &TStationLink::BrokerChanged, this, &TMainForm::ShowBrokerInUse);
    connect(link, &TStationLink::ConnectErrorChanged, this, [this] {
        if (FShowsLoss)
            ShowLossBanner();
    });
}

void TMainForm::OnRegisteredAs(const QString &aDepartment, bool aDepartmentChosen, const QString &aPin)
{
    TConfiguration &conf = Conf();
    if (aDepartmentChosen)
        conf.SaveOrKeep(QStringLiteral("DEPARTMENT"), aDepartment);
    if (!aPin.isEmpty())
        conf.SaveOrKeep(QStringLiteral("PIN"), aPin);
    // In force at once on every tile: they read it at each use.
    *FStation = TStationIdentity{conf.Corvane().fPIN, conf.Corvane().fDepartment};
    BedListPanel->setVisible(true);
    ShowPanelTitle();
}

void TMainForm::ShowLinkState(TLinkState aState)
{
    switch (aState) {
    case TLinkState::Lost:
        ShowConnectionLost(true);
        break;
    case TLinkState::Online:
    case TLinkState::Registering:
        if (FShowsLoss)
            ShowConnectionLost(false);
        break;
    case TLinkState::WrongVersion:
        EnableViewTimers(false);
        break;
    }
}

bool TMainForm::WorkerTimersOn() const
{
    return FLink->PollTimersOn() || TimerWeb.isActive() || TimerSound.isActive() || TimerPumpFirstPage.isActive();
}

void TMainForm::EnableViewTimers(bool aOn)
{
    for (QTimer *timer : {&TimerWeb, &TimerSound, &TimerPumpFirstPage}) {
        if (aOn)
            timer->start();
        else
            timer->stop();
    }
}

void TMainForm::ShowConnectionLost(bool aLost)
{
    TConfiguration &conf = Conf();
    FShowsLoss = aLost;
    // The banner first: the window is laid out with its height before the
    // grid hides, so a page left open comes back below it.
    if (aLost) {
        FLossTime = QTime::currentTime().toString(QStringLiteral("hh.mm.ss"));
        ShowLossBanner();
    } else {
        FHeader->ShowTitle();
    }
    BedListPanel->setVisible(!aLost && FLink->Usable());
    for (QWidget *control : centralWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (control->property(kTag).toInt() < kAlwaysEnabledTag)
            control->setEnabled(!aLost);
    if (aLost) {
        // A frozen list and one bed alone would outlast the loss: back to the grid.
        if (FBedList->IsOpen())
            FBedList->Toggle();
        if (PanelRight->isVisible())
            TMessageManager::DefaultManager().SendMessage(TPumpListMessage({}));
        Sound().PlaySound(conf.Layout().fSoundDisconnection, TSoundEvent::Disconnection);
        EnableViewTimers(false);
        return;
    }
    if (FLink->Usable())
        EnableViewTimers(true);
    // Only the disconnection sound is meant: the tiles with open alarms ask
    // for theirs again at once.
    Sound().StopSound();
    Sound().SetSoundON(false);
    RequestSoundOnAllTiles();
}

// A refused certificate or a closed port would otherwise look like any
// other loss: the desk sees which broker and why, as the error log has it.
void TMainForm::ShowLossBanner()
{
    const TConfiguration &conf = Conf();
    const QString reason =
        LossReasonText(StationText(kLossReasonText), FLink->BrokerInUse(), FLink->LastConnectError());
    const QString html = ConnectionErrorHtml(conf.Layout().fMessageErrorHTML,
                                             StationText(kCannotConnectText),
                                             conf.Corvane().fIpAddress,
                                             FLossTime,
                                             MarkupEscape(reason));
    FHeader->ShowLoss(html);
}

// Named in the header's hint (and About) only while away from the preferred
// broker: the usual case stays as it always looked.
void TMainForm::ShowBrokerInUse()
{
    FHeader->SetTitleHint(BrokerHint());
}

QString TMainForm::BrokerHint() const
{
    if (FLink->OnPreferredBroker())
        return {};
    return StationText(kBrokerInUseText) + BrokerInUse();
}
