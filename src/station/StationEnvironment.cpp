/*
 * Gives the configuration the station's own interface: its messages become station message boxes,
 * and its termination request quits the application.
 */
#include "station/StationEnvironment.h"

#include "station/StationMessages.h"

#include <QApplication>
#include <QTimer>

namespace {

class TStationUi final : public IConfigurationUi {
public:
    void ShowMessage(const QString &text) override { station_messages::Show(text); }
    // Queued with zero delay, so the quit runs from the event loop after the caller has returned.
    void RequestTerminate() override { QTimer::singleShot(0, qApp, &QCoreApplication::quit); }
};

} // namespace

TConfigurationEnvironment StationConfigurationEnvironment()
{
    TConfigurationEnvironment environment = TConfigurationEnvironment::FromApplication();
    environment.ui = std::make_unique<TStationUi>();
    return environment;
}
