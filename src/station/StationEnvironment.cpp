#include "station/StationEnvironment.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {

class TStationUi final : public IConfigurationUi {
public:
    void ShowMessage(const QString &text) override
    {
        auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Halvora"), text, QMessageBox::Ok,
                                    QApplication::activeWindow());
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    void RequestTerminate() override { QTimer::singleShot(0, qApp, &QCoreApplication::quit); }
};

} // namespace

TConfigurationEnvironment StationConfigurationEnvironment()
{
    TConfigurationEnvironment environment = TConfigurationEnvironment::FromApplication();
    environment.ui = std::make_unique<TStationUi>();
    return environment;
}
