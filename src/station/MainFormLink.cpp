// The main window's side of the link to the ward: it makes the link from the
// configuration and shows what the link reports (registration, the loss
// through its own display). It decides nothing of the link itself.
#include "station/MainForm.h"
#include "station/MainFormShared.h"

#include "bedview/tile/TileSettings.h"
#include "config/uConfiguration.h"
#include "protocol/parser/uStompParser.h"
#include "station/LinkFromConfiguration.h"
#include "station/StationLossDisplay.h"
#include "station/StationPrompts.h"
#include "station/StatusWindow.h"

#include <QApplication>

using namespace main_form;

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
    if (aState == TLinkState::WrongVersion)
        EnableViewTimers(false);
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

QString TMainForm::BrokerHint() const
{
    return FLoss->BrokerHint();
}
