#pragma once
// What the incoming-message parser reaches outside itself, kept narrow: the
// main window with its tile table, the tiles, the few settings it reads or
// writes, the shared picture names and the log. The station implements them
// with its real windows and configuration; tests use recording fakes.

#include "protocol/uStompReceivedMessages.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

// A bed tile as the parser sees it. Every OnStomp... operation that takes a
// record takes ownership of it.
class IParserBedTile {
public:
    virtual ~IParserBedTile() = default;

    // The bed name the tile was created with (FBedName).
    virtual QString BedName() const = 0;
    // The bed name the tile last received in a bed list ("-" while none).
    virtual QString Hint() const = 0;
    // The rows of the tile's alarm list; a row may carry no record.
    virtual int AlarmCount() const = 0;
    virtual const TStompNotificationAlarmMessage *AlarmRecord(int aRow) const = 0;

    virtual void OnStompBedList(std::unique_ptr<TStompBedList> aRecord) = 0;
    virtual void OnStompStatusAlarm(std::unique_ptr<TStompStatusAlarmMessage> aRecord) = 0;
    virtual void OnStompTakeInChargeAlarm(std::unique_ptr<TStompTakeInChargeAlarm> aRecord) = 0;
    virtual void OnStompHelpMeAlarm(std::unique_ptr<TStompHelpMeAlarm> aRecord) = 0;
    virtual void OnStompCodeBlueAlarm(std::unique_ptr<TStompHelpMeAlarm> aRecord) = 0;
    // The comma-separated pager names now assigned to the bed.
    virtual void OnStompPagerList(const QString &aNurseName) = 0;
};

// The main window's tile table (fBeds, fTotalBeds) and the operations the
// parser calls on the main window.
class IParserMainWindow {
public:
    virtual ~IParserMainWindow() = default;

    virtual int TotalBeds() const = 0;
    // Slot aIndex of the table, 0 <= aIndex < TotalBeds(); nullptr when empty.
    virtual IParserBedTile *Beds(int aIndex) const = 0;

    virtual void ShowHelpMeInChargePopup(const QString &aAlarmGuid, const QString &aAlarmId,
                                         bool aCodeBlue, const QString &aBedName,
                                         const QString &aUserInfo, const QString &aDateTime) = 0;
    virtual void ShowPanelStatus(const QString &aMsg) = 0;
    // Time of the last alarm received.
    virtual void SetTimerSoundOff(const QDateTime &aTime) = 0;
};

// The configuration as the parser uses it.
class IParserSettings {
public:
    virtual ~IParserSettings() = default;

    virtual QString PIN() const = 0;
    virtual bool SeeAllBeds() const = 0;
    virtual bool AutoBedList() const = 0;
    virtual QString FormatLayoutAuto() const = 0;
    virtual QString IpAddress() const = 0;
    // The server address whose real-time bed names have "TIN " replaced by
    // "LETTO"; empty: no replacement.
    virtual QString TinToLettoServer() const = 0;

    virtual QString AlarmQueue() const = 0;
    virtual QString BedQueue() const = 0;
    virtual QString DeviceQueue() const = 0;
    virtual QString DeviceDetailQueue() const = 0;
    virtual QString AlarmListQueue() const = 0;
    virtual QString PumpsListQueue() const = 0;

    // The bed of every configured grid position, in position order.
    virtual QStringList PositionBeds() const = 0;

    virtual void SetShowBedStatus(bool aValue) = 0;

    // Direct access to the INI file, bracketed by Open/Close.
    virtual void OpenIniFile() = 0;
    virtual void WriteIniString(const QString &aSection, const QString &aKey,
                                const QString &aValue) = 0;
    virtual void CloseIniFile() = 0;

    // Restarts the station through the supervisor.
    virtual void RestartHalvora(const QString &aReason) = 0;
};

// Names of the shared picture collection, matched without regard to case.
class IParserPictures {
public:
    virtual ~IParserPictures() = default;
    virtual bool ContainsPicture(const QString &aName) const = 0;
};

// The two log entries of the parser.
class IParserLog {
public:
    virtual ~IParserLog() = default;
    virtual void Error(const QString &aText) = 0;
    virtual void Debug(const QString &aText) = 0;
    // False when debug lines are not kept: they are then not even built.
    virtual bool DebugWanted() const { return true; }
};

// The process-wide logger (LogError / LogDebug).
class TGlobalParserLog final : public IParserLog {
public:
    void Error(const QString &aText) override;
    void Debug(const QString &aText) override;
    bool DebugWanted() const override;
};
