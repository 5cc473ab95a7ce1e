#include "station/StationLossDisplay.h"

#include "bedview/markup/MarkupEscape.h"
#include "config/SystemServices.h"
#include "config/uConfiguration.h"
#include "protocol/uMessaging.h"
#include "station/BedListPanel.h"
#include "station/MainFormShared.h"
#include "station/StationRules.h"
#include "station/StationTexts.h"
#include "station/link/StationLink.h"
#include "station/views/StationHeader.h"

#include <QTime>
#include <QWidget>

namespace {
constexpr int kLossReasonText = 323;
constexpr int kCannotConnectText = 150;
constexpr int kBrokerInUseText = 306;
} // namespace

TStationLossDisplay::TStationLossDisplay(TTargets aTargets) : FTargets(std::move(aTargets))
{
    const TStationLink *link = &FTargets.Link;
    connect(link, &TStationLink::StateChanged, this, [this](TLinkState aState) {
        if (aState == TLinkState::Lost)
            Show(true);
        else if (FShown && aState != TLinkState::WrongVersion)
            Show(false);
    });
    connect(link, &TStationLink::ConnectErrorChanged, this, [this] {
        if (FShown)
            ShowBanner();
    });
    // Named in the header's hint (and About) only while away from the
    // preferred broker: the usual case stays as it always looked.
    connect(link, &TStationLink::BrokerChanged, this, [this] { FTargets.Header.SetTitleHint(BrokerHint()); });
}

QString TStationLossDisplay::BrokerHint() const
{
    if (FTargets.Link.OnPreferredBroker())
        return {};
    return StationText(kBrokerInUseText) + FTargets.Link.BrokerInUse();
}

void TStationLossDisplay::Show(bool aLost)
{
    FShown = aLost;
    // The banner first: the window is laid out with its height before the
    // grid hides, so a page left open comes back below it.
    if (aLost) {
        FSince = QTime::currentTime().toString(QStringLiteral("hh.mm.ss"));
        ShowBanner();
    } else {
        FTargets.Header.ShowTitle();
    }
    FTargets.GridPanel.setVisible(!aLost && FTargets.Link.Usable());
    for (QWidget *control : FTargets.Central.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (control->property(main_form::kTag).toInt() < main_form::kAlwaysEnabledTag)
            control->setEnabled(!aLost);
    if (aLost) {
        // A frozen list and one bed alone would outlast the loss: back to the grid.
        if (FTargets.BedList.IsOpen())
            FTargets.BedList.Toggle();
        if (FTargets.PumpsPanel.isVisible())
            TMessageManager::DefaultManager().SendMessage(TPumpListMessage({}));
        FTargets.Sound.PlaySound(FTargets.Configuration.Layout().fSoundDisconnection, TSoundEvent::Disconnection);
        FTargets.ViewTimers(false);
        return;
    }
    if (FTargets.Link.Usable())
        FTargets.ViewTimers(true);
    // Only the disconnection sound is meant: the tiles with open alarms ask
    // for theirs again at once.
    FTargets.Sound.StopSound();
    FTargets.Sound.SetSoundON(false);
    FTargets.SoundsAgain();
}

// A refused certificate or a closed port would otherwise look like any
// other loss: the desk sees which broker and why, as the error log has it.
void TStationLossDisplay::ShowBanner()
{
    const TConfiguration &conf = FTargets.Configuration;
    const QString reason =
        LossReasonText(StationText(kLossReasonText), FTargets.Link.BrokerInUse(), FTargets.Link.LastConnectError());
    FTargets.Header.ShowLoss(ConnectionErrorHtml(conf.Layout().fMessageErrorHTML,
                                                 StationText(kCannotConnectText),
                                                 conf.Corvane().fIpAddress,
                                                 FSince,
                                                 MarkupEscape(reason)));
}
