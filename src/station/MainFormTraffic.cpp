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
    const TLayoutSettings &before = conf.Layout();
    // An empty field arrives as 0: the configured time then stays.
    conf.TakeServerPumpSettings(
        {values->ShowPumpsList(),
         PumpTimerMs(values->ShowPumpsListRefreshTime(), before.fShowPumpsListRefreshTime) / 1000,
         values->PumpPerPageNumber(),
         PumpTimerMs(values->PumpPageFreezedSec(), before.FPumpPageFreezedSec) / 1000});
    const TLayoutSettings &layout = conf.Layout();
    FPumps->SetSettings({layout.FPumpLayout, layout.FPumpPerPageNumber, layout.FPumpPageFreezedSec * 1000});
    FLink->ListenToPumps(layout.fShowPumpsList, layout.fShowPumpsListRefreshTime);
    if (layout.fShowPumpsList)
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
