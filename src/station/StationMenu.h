#pragma once
// The station's menu and what its commands do: the configuration and the
// monitor choice, clearing every bed behind the password, About, and the
// journal's history and statistics (read-only, no password).

#include "journal/JournalSink.h"
#include "station/views/StationCommandRules.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class IStationPrompts;
class QMenu;
class QWidget;
class IRestartService;
class TConfiguration;
class TWardGrid;
class TWorkAreaPanel;

class TStationMenu final : public QObject {
public:
    struct TTargets {
        QWidget &Window; // holds the menu and the dialogs
        TConfiguration &Configuration;
        IRestartService &Restart;
        IStationPrompts &Prompts;
        const TWardGrid &Grid;
        TWorkAreaPanel &WorkArea;
        IJournalSink *Journal = nullptr;
        QString JournalPath; // empty: no history or statistics
        std::function<void()> RetrieveBedList;
        std::function<void(int aLeft, int aTop)> MoveToMonitor;
        std::function<QString()> BrokerHint;
        std::function<void()> ShutDown;
    };
    explicit TStationMenu(TTargets aTargets);

    QMenu &Menu() const { return *FMenu; }
    // Nothing for a dismissed prompt or a wrong password.
    std::optional<TPasswordLevel> RequestPassword();
    // True when no password is set, or the nurse gave one that matches.
    bool PasswordGivenIfSet();
    void Configuration();
    // Registration waits while the configuration dialog is open.
    bool ConfigurationOpen() const { return FConfigurationOpen; }
    void ChooseMonitor();
    void ClearAllAlarms();
    void About();
    // Each answers the page over the grid that shows it.
    QWidget *OpenHistory(const QString &aBed = {});
    QWidget *OpenStatistics();

private:
    void AddJournalItems();

    TTargets FTargets;
    QMenu *FMenu = nullptr;
    bool FConfigurationOpen = false;
};
