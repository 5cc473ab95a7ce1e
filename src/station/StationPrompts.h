#pragma once
// The questions the station asks its user at start-up and on shutdown, behind
// one narrow interface so that tests answer them. QtStationPrompts shows the
// station's own prompts: server address, department, "Authentication".
// Each opens on the main window once it shows (station_messages::Owner).

#include "station/link/Registration.h"

#include <QString>

#include <optional>

class IStationPrompts : public IDepartmentPrompt {
public:
    // The server address; nothing when cancelled (the station then ends).
    virtual std::optional<QString> AskServerAddress() = 0;
    // A password; nothing when cancelled.
    virtual std::optional<QString> AskPassword() = 0;
    virtual bool Confirm(const QString &aQuestion) = 0;
    // A message that does not hold up the station.
    virtual void ShowMessage(const QString &aText) = 0;
};

class QtStationPrompts final : public IStationPrompts {
public:
    std::optional<QString> ChooseDepartment(const QString &aDepartmentList) override;
    std::optional<QString> AskServerAddress() override;
    std::optional<QString> AskPassword() override;
    bool Confirm(const QString &aQuestion) override;
    void ShowMessage(const QString &aText) override;
};
