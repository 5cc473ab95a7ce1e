// The main window's traffic: listened destinations and the dispatch of their
// frames, requests and their timers, the server's configuration and version,
// and the connection-lost indication.
#include "station/MainForm.h"
#include "station/MainFormShared.h"
#include "station/views/PumpListRules.h"
#include "station/views/PumpsPanel.h"

#include "bedview/markup/THTMLabel.h"
#include "config/uConfiguration.h"
#include "logging/uLogger.h"
#include "protocol/parser/uStompParser.h"
#include "protocol/uConnectionThread.h"
#include "protocol/uKeepAlive.h"
#include "protocol/uStompHeadersFactory.h"
#include "station/StationRules.h"
#include "station/StationTexts.h"
#include "station/WrongVersionForm.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHostInfo>
#include <QLabel>
#include <QSysInfo>

#include <utility>

using namespace main_form;

void TMainForm::StartListeners()
{
    const TConfiguration &conf = Conf();
    conf.LogSw(Source(), QStringLiteral("Start Listners"));
    FListenersSettling = 4;
    StartListener(conf.fDeviceQueue + conf.fPIN);
    StartListener(conf.fAlarmQueue);
    StartListener(conf.fBedQueue);
    StartListener(conf.fAlarmListQueue + conf.fPIN);
}

void TMainForm::StartListener(const QString &aDestination)
{
    TConfiguration &conf = Conf();
    TListenerEndpoint endpoint{conf.fIpAddress, BrokerPort(conf), conf.fBrokerLogin, conf.fBrokerPasscode,
                               aDestination, MaxFrameBytes(conf), FBrokers, BrokerTls(conf)};
    TListenerEvents events{
        [this, aDestination](const StompFramePtr &aFrame, const QDateTime &aArrived) {
            OnMessage(aDestination, aFrame, aArrived);
        },
        [this, aDestination, settled = false](TListenerReport aReport, const QString &aText) mutable {
            OnListenerReport(aDestination, aReport, aText);
            if (!settled && aReport != TListenerReport::ReceiveFailed) {
                settled = true;
                if (FListenersSettling > 0 && --FListenersSettling == 0)
                    ListenersReady();
            }
        },
        // An alarm alone is painted at once rather than after another turn of
        // the event loop; frames arriving faster still share one paint.
        [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }};
    FListeners.push_back(std::make_unique<TListenerConnection>(
        endpoint, events,
        FServices.ListenerSessions ? FServices.ListenerSessions : TListenerConnection::DefaultFactory()));
    conf.LogSw(Source(), QStringLiteral("Start Listner Tread_Queue_") + aDestination);
}

void TMainForm::OnMessage(const QString &aDestination, const StompFramePtr &aFrame, const QDateTime &aArrived)
{
    if (FWrongVersion || !aFrame || !aFrame->Headers() || aFrame->Headers()->Count() == 0)
        return;
    if (aDestination == Conf().fAlarmListQueue + Conf().fPIN)
        AlarmListAnswered();
    FParser->ParseMessageWithEvent(aFrame, aDestination, aArrived);
}

void TMainForm::OnListenerReport(const QString &aDestination, TListenerReport aReport, const QString &aText)
{
    NoteListenerBroker(aDestination, aReport, aText);
    switch (aReport) {
    case TListenerReport::Subscribed:
        FLastConnectError.clear();
        Conf().LogSw(Source(), QStringLiteral("Subscribed ") + aDestination);
        break;
    case TListenerReport::ReceiveFailed:
        Conf().LogSw(Source(), QStringLiteral("OnExceptionListen ") + aText + QStringLiteral(" - ") + aDestination);
        break;
    case TListenerReport::ResubscribeFailed:
        Conf().LogSw(Source(),
                     QStringLiteral("OnExceptionListen Subscribe ") + aText + QStringLiteral(" - ") + aDestination);
        // Every listener retries on its own; the cause is logged once until it changes.
        if (aText != std::exchange(FLastConnectError, aText))
            LogError(QStringLiteral("Cannot connect to the broker: ") + aText);
        break;
    case TListenerReport::Resubscribed:
        FLastConnectError.clear();
        ++FResubscriptions;
        Conf().LogSw(Source(), QStringLiteral("Resubscribed ") + aDestination + QStringLiteral(" on ") + aText);
        break;
    case TListenerReport::FrameDiscarded:
        LogError(QStringLiteral("Malformed frame discarded on ") + aDestination + QStringLiteral(": ") + aText);
        break;
    }
}

void TMainForm::ReconnectListeners()
{
    Conf().LogSw(Source(), QStringLiteral("Reconnect listeners while the connection is lost"));
    for (auto &listener : FListeners)
        listener->Reconnect();
}

// Each listener unsubscribes the session it uses now; all are asked first so
// that they end together.
void TMainForm::TerminateListeners()
{
    if (FListenerTerminated)
        return;
    Conf().LogSw(Source(), QStringLiteral("Terminate Listners"));
    for (auto &listener : FListeners)
        listener->Stop();
    for (auto &listener : FListeners) {
        Conf().LogSw(Source(), QStringLiteral("Unsubscribed ") + listener->Destination());
        listener.reset();
    }
    FListeners.clear();
    FListenerTerminated = true;
    FWasNotConnected = false;
}

void TMainForm::StartConnectionMonitor()
{
    if (FConnectionThread)
        return;
    FConnectionThread = std::make_unique<TConnectionThread>(true, std::chrono::milliseconds(FServices.MonitorIntervalMs));
    FConnectionThread->SetOnError([this](TConnectionThread *, const QString &aText) {
        SetConnectionLost(true);
        Conf().LogSw(Source(), QStringLiteral("Connection Error: ") + aText);
    });
    FConnectionThread->SetOnConnected([this](TConnectionThread *) {
        SetConnectionLost(false);
        Conf().LogSw(Source(), QStringLiteral("Connection Restored"));
    });
    FConnectionThread->StartMonitoring();
}

// --- requests ----------------------------------------------------------------------

void TMainForm::PostRequest(StompHeadersPtr aHeaders, const QString &aLogText, bool aLossOnError, TRequestKind aKind)
{
    const TConfiguration &conf = Conf();
    TOutgoingRequest request;
    request.Topic = conf.fEchoQueue;
    request.Body = conf.fEchoMessage;
    request.Headers = std::move(aHeaders);
    request.LogSource = Source();
    request.LogText = aLogText;
    request.Kind = aKind;
    if (!aLossOnError)
        return FWorker->Post(std::move(request));
    FWorker->Post(std::move(request), [this](const StompFramePtr &, const QString &aError) {
        if (!aError.isEmpty())
            SendFailed();
    });
}

// A failed send shows the loss at once and hands the way back to the monitor:
// the counter at its limit and the loss flag set, so the first keep-alive
// seen restores the station.
void TMainForm::SendFailed()
{
    SetConnectionLost(true);
    TKeepAlive::ResetCounterTo(TConnectionThread::kConnectionLostCount);
    TKeepAlive::SetConnectionError(true);
}

void TMainForm::SendStationVersion()
{
    const TConfiguration &conf = Conf();
    conf.LogSw(Source(), QStringLiteral("HLV Version"));
    const QString computer =
        StationComputerName(qEnvironmentVariable("COMPUTERNAME"), QHostInfo::localHostName());
    PostRequest(TStompHeadersFactory::HLVVersionToSend(FileVersion(), QStringLiteral("HLV - [") + computer + u']',
                                                       QSysInfo::prettyProductName(), conf.fPIN),
                QString(), true);
}

void TMainForm::TimerEchoToLisketServerTimer()
{
    TimerEchoToLisketServer.stop();
    // One echo at a time: behind a peer that never answers they would pile up.
    if (!FEchoInFlight) {
        const TConfiguration &conf = Conf();
        TOutgoingRequest request;
        request.Topic = conf.fEchoQueue;
        request.Body = QStringLiteral("echo");
        // The server takes the echo's second value as its send time.
        request.Headers = TStompHeadersFactory::NewEchoHeaders(
            conf.fPIN, TStompHeadersFactory::RequestTimeStamp(QDateTime::currentDateTime()));
        request.LogSource = Source();
        request.LogText = QStringLiteral("SendEchoToLisketServer Pager:") + conf.fPIN;
        FEchoInFlight = true;
        FWorker->Post(std::move(request), [this](const StompFramePtr &, const QString &) { FEchoInFlight = false; });
    }
    if (!FWrongVersion)
        TimerEchoToLisketServer.start();
}

void TMainForm::TimerPagerListTimer()
{
    TimerPagerList.stop();
    if (!fOKCheckConnection)
        return;
    if (fStartHalvora) {
        if (Conf().fIconized)
            showMinimized();
        RetrieveBedList(false);
        TimerAlarmList.start();
        fStartHalvora = false;
        TimerPagerList.start();
        return;
    }
    RequestPagerList();
}

void TMainForm::TimerAlarmListTimer()
{
    TimerAlarmList.stop();
    if (fOKCheckConnection)
        RequestAlarmList();
}

void TMainForm::TimerPumpsListTimer()
{
    TimerPumpsList.stop();
    if (!fOKCheckConnection || !Conf().fShowPumpsList)
        return;
    PostRequest(TStompHeadersFactory::NewPumpsListRequest(Conf().fDepartment, Conf().fPIN),
                QStringLiteral("PumpsList"), true);
    TimerPumpsList.setInterval(std::max(1, Conf().fShowPumpsListRefreshTime) * 1000);
    TimerPumpsList.start();
}

void TMainForm::RetrieveBedList(bool aFromConfiguration, TRequestKind aKind)
{
    PostRequest(TStompHeadersFactory::NewBedListRequest(Conf().fDepartment, aFromConfiguration),
                QStringLiteral("BedList"), true, aKind);
}

void TMainForm::RequestPagerList()
{
    PostRequest(TStompHeadersFactory::NewPagerListRequest(QString(), Conf().fPIN), QStringLiteral("PagerList"),
                true);
}

void TMainForm::RequestAlarmList()
{
    if (!Conf().fRetrieveAlarmList)
        return;
    PostRequest(TStompHeadersFactory::NewAlarmListRequest(Conf().fDepartment, Conf().fPIN),
                QStringLiteral("AlarmList"), true);
}

// --- bus handlers ------------------------------------------------------------------

void TMainForm::OnConfigurationMessage(TConfigurationMessage &aMessage)
{
    const TStompConfigurationMessage *values = aMessage.Value();
    // The server's version comes in the same frame, just before: a wrong one
    // freezes the station, so nothing of the rest is taken.
    if (!values || FWrongVersion)
        return;
    TConfiguration &conf = Conf();
    conf.fShowPumpsList = values->ShowPumpsList();
    // An empty field arrives as 0: the configured time then stays.
    conf.fShowPumpsListRefreshTime = PumpTimerMs(values->ShowPumpsListRefreshTime(), conf.fShowPumpsListRefreshTime) / 1000;
    conf.FPumpPerPageNumber = values->PumpPerPageNumber();
    conf.FPumpPageFreezedSec = PumpTimerMs(values->PumpPageFreezedSec(), conf.FPumpPageFreezedSec) / 1000;
    FPumps->SetSettings({conf.FPumpLayout, conf.FPumpPerPageNumber, conf.FPumpPageFreezedSec * 1000});
    if (!conf.fShowPumpsList)
        return;
    PanelRight->setVisible(true);
    // One pumps connection, however often the server repeats its answer.
    if (!FPumpsListening) {
        StartListener(conf.fPumpsListQueue + conf.fPIN);
        FPumpsListening = true;
    }
    TimerPumpsList.setInterval(1000);
    TimerPumpsList.start();
}

void TMainForm::OnAppTerminate(const QString &aServerVersion)
{
    const QString own = FileVersion();
    switch (CheckServerVersion(aServerVersion, own)) {
    case TVersionCheck::Compatible:
        return;
    case TVersionCheck::Empty:
        LogError(QStringLiteral("Station command without a version ignored"));
        return;
    case TVersionCheck::Mismatch:
        break;
    }
    if (FWrongVersion)
        return;
    FWrongVersion = true;
    Note(TJournalKind::WrongVersion, aServerVersion, own);
    EnableTimers(false);
    TimerEchoToLisketServer.stop();
    TimerRetryRegistration.stop();
    Conf().SetSoundON(false);
    auto *form = new TWrongVersionForm(aServerVersion, ComparableVersion(own), this);
    form->setAttribute(Qt::WA_DeleteOnClose);
    connect(form, &QDialog::accepted, this, [this] { EndStation(); });
    form->open();
}

// --- connection indication ---------------------------------------------------------

bool TMainForm::WorkerTimersOn() const
{
    return TimerPagerList.isActive() || TimerWeb.isActive() || TimerSound.isActive() || TimerAlarmList.isActive()
           || TimerPumpFirstPage.isActive() || TimerPumpsList.isActive();
}

void TMainForm::EnableTimers(bool aOn)
{
    for (QTimer *timer : {&TimerPagerList, &TimerWeb, &TimerSound, &TimerAlarmList, &TimerPumpFirstPage,
                          &TimerPumpsList}) {
        if (aOn)
            timer->start();
        else
            timer->stop();
    }
}

void TMainForm::SetConnectionLost(bool aLost)
{
    FListenerRefresh.SetOn(aLost);
    TConfiguration &conf = Conf();
    if (aLost != FWasNotConnected)
        Note(aLost ? TJournalKind::ConnectionLost : TJournalKind::ConnectionRestored);
    FWasNotConnected = aLost;
    PanelError->setVisible(aLost);
    fOKCheckConnection = !aLost && FRegistered;
    BedListPanel->setVisible(!aLost && fOKCheckConnection);
    for (QWidget *control : centralWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (control->property(kTag).toInt() < kAlwaysEnabledTag)
            control->setEnabled(!aLost);
    if (aLost) {
        const QString title = StationText(150);
        const QString html = ConnectionErrorHtml(conf.fMessageErrorHTML, title, conf.fIpAddress,
                                                 QTime::currentTime().toString(QStringLiteral("hh.mm.ss")));
        PanelError->setHTMLText(html);
        PanelError->setProperty("html", html);
        // A frozen list and one bed alone would outlast the loss: back to the grid.
        if (!PanelListBox->isHidden())
            imgBedDetailClick();
        if (PanelRight->isVisible())
            TMessageManager::DefaultManager().SendMessage(TPumpListMessage({}));
        conf.PlaySound(conf.fSoundDisconnection, TSoundEvent::Disconnection);
        PanelTop->setVisible(false);
        EnableTimers(false);
        return;
    }
    PanelTop->setVisible(true);
    if (fOKCheckConnection)
        EnableTimers(true);
    // The pumps were emptied with the loss: asked again now, not at the next
    // refresh up to half a minute later.
    if (fOKCheckConnection && PanelRight->isVisible())
        TimerPumpsListTimer();
    // Only the disconnection sound is meant: the tiles with open alarms ask
    // for theirs again at once.
    conf.StopSound();
    conf.SetSoundON(false);
    RequestSoundOnAllTiles();
}

