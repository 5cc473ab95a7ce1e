/*
 * Builds the station menu and carries out its commands. The constructor builds the menu with one
 * callback per command, then adds history and statistics items before About when a journal path is
 * set. Configuration needs a password whose level allows it. Clearing every bed asks for the
 * password only when one is set, and then asks for confirmation.
 */
#include "station/StationMenu.h"

#include "config/dialogs/FormConfiguration.h"
#include "config/dialogs/FormMultipleMonitor.h"
#include "config/uConfiguration.h"
#include "identity/uVersionInfo.h"
#include "journal/JournalExport.h"
#include "journal/JournalSource.h"
#include "journal/views/HistoryWindow.h"
#include "protocol/parser/uStompParser.h"
#include "station/GridFrames.h"
#include "station/MonitorPlacement.h"
#include "station/StationPrompts.h"
#include "station/StationStatistics.h"
#include "station/StationTexts.h"
#include "station/views/AboutWindow.h"
#include "station/views/HeaderIcons.h"
#include "station/views/WorkAreaPanel.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

namespace {

constexpr int kNotAllowedText = 206;
constexpr int kConfirmClearText = 225;
constexpr int kHistoryText = 249;
constexpr int kStatisticsText = 250;
constexpr int kVersionText = 298;

// The configuration dialog's view of the server's beds.
class TParserBedListSource final : public IBedListSource {
public:
    // Gives the configuration dialog the parser's bed list, along with a way to ask the server for
    // it again.
    explicit TParserBedListSource(std::function<void()> aRequest) : FRequest(std::move(aRequest)) {}
    void RequestBedList() override
    {
        // Cleared first, so BedList answers nothing until the parser holds entries again after
        // this request.
        TStompParser::BedList().Clear();
        FRequest();
    }
    std::optional<QStringList> BedList() const override
    {
        const TParserBedList &list = TStompParser::BedList();
        if (list.Count() == 0)
            return std::nullopt;
        return list.Entries();
    }

private:
    std::function<void()> FRequest;
};

// The level a configuration was saved at, for the journal (never the password).
QString PasswordLevelName(TPasswordLevel aLevel)
{
    switch (aLevel) {
    case TPasswordLevel::pswSysAdmin:
        return QStringLiteral("system administrator");
    case TPasswordLevel::pswAdmin:
        return QStringLiteral("administrator");
    case TPasswordLevel::pswNurse:
        return QStringLiteral("nurse");
    }
    // Reached only for a value outside the three levels, and the journal row then names no level.
    return {};
}

} // namespace

TStationMenu::TStationMenu(TTargets aTargets) : FTargets(std::move(aTargets))
{
    // The second argument is true only when more than one screen is attached.
    FMenu = BuildStationMenu(FTargets.Window,
                             QGuiApplication::screens().size() > 1,
                             {[this] { Configuration(); },
                              [this] { ChooseMonitor(); },
                              [this] { ClearAllAlarms(); },
                              [this] { About(); },
                              FTargets.ShutDown});
    // Runs after the menu is built, because it places its items before the existing About action.
    AddJournalItems();
}

void TStationMenu::AddJournalItems()
{
    if (FTargets.JournalPath.isEmpty())
        return;
    // Before About, beside the other ward-wide commands.
    QAction *about = FMenu->findChild<QAction *>(QStringLiteral("Aboutit1"));
    const auto add = [&](const QString &aName, const QString &aText, std::function<void()> aOpen) {
        auto *action = new QAction(aText, FMenu);
        action->setObjectName(aName);
        connect(action, &QAction::triggered, this, std::move(aOpen));
        // If no action has that name, about is null and insertAction appends the items at the end
        // instead.
        FMenu->insertAction(about, action);
    };
    add(QStringLiteral("AlarmHistory"), StationText(kHistoryText), [this] { OpenHistory(); });
    add(QStringLiteral("AlarmStatistics"), StationText(kStatisticsText), [this] { OpenStatistics(); });
    FMenu->insertSeparator(about);
}

std::optional<TPasswordLevel> TStationMenu::RequestPassword()
{
    const TConfiguration &conf = FTargets.Configuration;
    // The typed password is checked against two pairs: the first built from PSW, the second from
    // PSWNURSE, each with its setting and its readable secret. The matching pair decides the
    // level.
    return MatchPassword(FTargets.Prompts.AskPassword(),
                         {conf.Setting().fPsw, conf.SecretReadable(QStringLiteral("PSW"))},
                         {conf.Setting().fPswNurse, conf.SecretReadable(QStringLiteral("PSWNURSE"))});
}

bool TStationMenu::PasswordGivenIfSet()
{
    const TConfiguration &conf = FTargets.Configuration;
    const bool set = !conf.Setting().fPsw.isEmpty() || !conf.SecretReadable(QStringLiteral("PSW"));
    // With no password set, no prompt is shown at all.
    return !set || RequestPassword().has_value();
}

void TStationMenu::Configuration()
{
    const std::optional<TPasswordLevel> level = RequestPassword();
    // A cancelled prompt, a wrong password and a level that is not allowed all get the same
    // not-allowed message.
    if (!level || !PasswordAllows(TGuardedCommand::Configuration, *level)) {
        FTargets.Prompts.ShowMessage(StationText(kNotAllowedText));
        return;
    }
    TConfiguration &conf = FTargets.Configuration;
    TParserBedListSource beds(FTargets.RetrieveBedList);
    FConfigurationOpen = true;
    // The flag is true only while Execute runs. The save callback captures the journal pointer and
    // the level by value, and records only the level's name.
    TFormConfiguration::Execute(conf,
                                FTargets.Restart,
                                beds,
                                *level == TPasswordLevel::pswSysAdmin,
                                &FTargets.Window,
                                [journal = FTargets.Journal, level] {
                                    RecordEvent(journal, TJournalKind::ConfigurationSaved, PasswordLevelName(*level));
                                });
    FConfigurationOpen = false;
}

void TStationMenu::ChooseMonitor()
{
    TformMultipleMonitor::Choose(
        FTargets.Configuration,
        [this](int aMonitor) {
            // An unknown monitor number gives no screen, so the window stays put. Otherwise it
            // moves to that screen's top-left corner.
            if (const QScreen *screen = ScreenNumber(aMonitor))
                FTargets.MoveToMonitor(screen->geometry().left(), screen->geometry().top());
        },
        &FTargets.Window);
}

void TStationMenu::ClearAllAlarms()
{
    // Short-circuits: a failed password means no confirmation prompt, and a refused confirmation
    // clears nothing.
    if (!PasswordGivenIfSet() || !FTargets.Prompts.Confirm(StationText(kConfirmClearText)))
        return;
    // Every bed, also those hidden behind one bed in detail.
    for (TBedFrame *frame : BedFrames(FTargets.Grid))
        frame->Clearalarms1Click();
}

void TStationMenu::About()
{
    const TVersionInformation info =
        TVersionInfoExtractor::GetVersionInformation(QCoreApplication::applicationFilePath());
    // Falls back to the application's name when the version data has no internal name.
    const QString name = info.InternalName.isEmpty() ? QCoreApplication::applicationName() : info.InternalName;
    const QString hint = FTargets.BrokerHint();
    // The broker hint is added after " - " only when it is not empty.
    TAboutWindow::Show(FTargets.Configuration.Folders().fDirProgram + QStringLiteral("label/label_corvane.jpg"),
                       name + StationText(kVersionText) + info.FileVersion +
                           (hint.isEmpty() ? QString() : QStringLiteral(" - ") + hint),
                       &FTargets.Window);
}

QWidget *TStationMenu::OpenHistory(const QString &aBed)
{
    const TConfiguration &conf = FTargets.Configuration;
    auto *history = new THistoryWindow(TJournalSource(FTargets.JournalPath), aBed);
    // JournalExportFolder derives the export folder from the configured journal export setting and
    // the settings folder.
    history->SetExportFolder(JournalExportFolder(conf.Setting().fJournalExportDir, conf.Folders().fDirSettings));
    return FTargets.WorkArea.ShowPage(history);
}

QWidget *TStationMenu::OpenStatistics()
{
    return FTargets.WorkArea.ShowPage(StatisticsPage(FTargets.JournalPath, FTargets.Configuration));
}
