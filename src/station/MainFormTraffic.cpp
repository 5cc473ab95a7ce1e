// The main window's traffic: the listened frames handed to the parser, the
// server's configuration and version.
#include "station/LinkFromConfiguration.h"
#include "station/MainForm.h"
#include "station/MainFormShared.h"
#include "station/views/PumpListRules.h"
#include "station/views/PumpsPanel.h"

#include "config/uConfiguration.h"
#include "logging/uLogger.h"
#include "protocol/parser/uStompParser.h"
#include "station/StationRules.h"
#include "station/WrongVersionForm.h"

#include <utility>

using namespace main_form;

void TMainForm::OnMessage(const QString &aDestination, const StompFramePtr &aFrame, const QDateTime &aArrived)
{
    if (FLink->WrongVersion() || !aFrame || !aFrame->Headers() || aFrame->Headers()->Count() == 0)
        return;
    FParser->ParseMessageWithEvent(aFrame, aDestination, aArrived);
}

// --- bus handlers ------------------------------------------------------------------

void TMainForm::OnConfigurationMessage(TConfigurationMessage &aMessage)
{
    const TStompConfigurationMessage *values = aMessage.Value();
    // The server's version comes in the same frame, just before: a wrong one
    // freezes the station, so nothing of the rest is taken.
    if (!values || FLink->WrongVersion())
        return;
    TConfiguration &conf = Conf();
    conf.fShowPumpsList = values->ShowPumpsList();
    // An empty field arrives as 0: the configured time then stays.
    conf.fShowPumpsListRefreshTime =
        PumpTimerMs(values->ShowPumpsListRefreshTime(), conf.fShowPumpsListRefreshTime) / 1000;
    conf.FPumpPerPageNumber = values->PumpPerPageNumber();
    conf.FPumpPageFreezedSec = PumpTimerMs(values->PumpPageFreezedSec(), conf.FPumpPageFreezedSec) / 1000;
    FPumps->SetSettings({conf.FPumpLayout, conf.FPumpPerPageNumber, conf.FPumpPageFreezedSec * 1000});
    FLink->ListenToPumps(conf.fShowPumpsList, conf.fShowPumpsListRefreshTime);
    if (conf.fShowPumpsList)
        PanelRight->setVisible(true);
}

void TMainForm::OnAppTerminate(const QString &aServerVersion)
{
    const QString own = StationFileVersion();
    switch (CheckServerVersion(aServerVersion, own)) {
    case TVersionCheck::Compatible:
        return;
    case TVersionCheck::Empty:
        LogError(QStringLiteral("Station command without a version ignored"));
        return;
    case TVersionCheck::Mismatch:
        break;
    }
    if (FLink->WrongVersion())
        return;
    FLink->StopForWrongVersion();
    Note(TJournalKind::WrongVersion, aServerVersion, own);
    Sound().SetSoundON(false);
    auto *form = new TWrongVersionForm(aServerVersion, ComparableVersion(own), this);
    form->setAttribute(Qt::WA_DeleteOnClose);
    connect(form, &QDialog::accepted, this, [this] { EndStation(); });
    form->open();
}
