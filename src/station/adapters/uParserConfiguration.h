#pragma once
// The parser's settings taken from the station's configuration object.

#include "protocol/parser/uParserTargets.h"

class TConfiguration;

class TConfigurationParserSettings final : public IParserSettings {
public:
    // Section and key of the server address whose real-time bed names get
    // "TIN " replaced by "LETTO" (one installation's server; empty: never).
    static constexpr const char *TinLettoSection = "CORVANE";
    static constexpr const char *TinLettoKey = "TIN_LETTO_SERVER";

    // Reads the TIN_LETTO_SERVER setting once; everything else is read from
    // the configuration when the parser needs it.
    explicit TConfigurationParserSettings(TConfiguration &aConfiguration);

    QString PIN() const override;
    bool SeeAllBeds() const override;
    bool AutoBedList() const override;
    QString IpAddress() const override;
    QString TinToLettoServer() const override { return FTinToLettoServer; }
    QString AlarmQueue() const override;
    QString BedQueue() const override;
    QString DeviceQueue() const override;
    QString DeviceDetailQueue() const override;
    QString AlarmListQueue() const override;
    QString PumpsListQueue() const override;
    QStringList PositionBeds() const override;
    void HideBedStatus() override;

private:
    TConfiguration &FConfiguration;
    QString FTinToLettoServer;
};
