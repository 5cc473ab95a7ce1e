#pragma once
// A bed tile's alarm state and every alarm rule, without widgets: the alarm
// rows (each owning its record), the bed's identity and patient, and the
// header appearance. Each operation returns what the tile has to do outside
// itself (sounds, requests, events) in the order it is to be done; the
// caller renders the header and the rows afterwards.

#include "bedview/tile/TileNotSent.h"
#include "bedview/tile/TileRender.h"
#include "bedview/tile/TileSettings.h"
#include "config/SoundEvent.h"
#include "protocol/uRequestPoster.h"
#include "protocol/uStompReceivedMessages.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

struct THelpMeEvent {
    QString GUID;
    bool BlueCode = false;
    QString BedName;
    QString Department;
    QString UserHelpMe;
    QString TimeHelpMe;
};

struct TTileAction {
    enum class TKind {
        PlaySound,      // Sound
        StopSound,      // the station's one sound stops; other tiles must ask again
        Request,        // Request
        HelpMeReceived, // HelpMe: a call from another station reached this bed
        HelpMeConfirm,  // HelpMe.GUID, HelpMe.BlueCode: the nurse takes a call in charge
    };
    TKind Kind;
    QString Sound;
    TSoundEvent SoundEvent = TSoundEvent::Alarm;
    TOutgoingRequest Request;
    THelpMeEvent HelpMe;
    // A nurse's request (Request.Kind Nurse): its outcome is shown on the tile.
    std::optional<TNurseRequestInfo> Nurse = std::nullopt;
};
using TTileActions = std::vector<TTileAction>;

using TAlarmRecord = TStompNotificationAlarmMessage;

class TBedTileState {
public:
    enum THelpKind : int { hkNone = 0, hkCodeBlue = 3, hkHelpMe = 4 };

    TBedTileState(TTileSettings aSettings, QString aBedName);

    const TTileSettings &Settings() const { return FSettings; }
    void SetDebugLog(std::function<void(const QString &)> aDebug) { FDebug = std::move(aDebug); }

    // Identity and patient
    const QString &BedName() const { return FBedName; }
    const QString &Hint() const { return FHint; }
    const QString &BedID() const { return FBedID; }
    const QString &PatientName() const { return FPatientName; }
    const QString &PatientLastName() const { return FPatientLastName; }
    const QString &PatientID() const { return FPatientID; }
    const QString &PatientNotes() const { return FPatientNotes; }
    const QString &DeviceID() const { return FDeviceID; }
    const QString &NurseName() const { return FNurseName; }
    int SummaryStatus() const { return FSummaryStatus; }
    THeaderPatient HeaderPatient() const;

    // Alarm rows, newest first
    int RowCount() const { return int(FRows.size()); }
    const TAlarmRecord &Row(int aRow) const { return *FRows[size_t(aRow)]; }
    TAlarmRecord &Row(int aRow) { return *FRows[size_t(aRow)]; }
    // Changes whenever the row's record changes; no two records share one.
    quint64 RowRevision(int aRow) const { return FRevisions[size_t(aRow)]; }
    // Names the row's alarm for as long as the row lives, whatever changes
    // in its record; no two rows share one.
    quint64 RowKey(int aRow) const { return FKeys[size_t(aRow)]; }
    // The row of an alarm id, -1 when none.
    int FindAlarm(const QString &aAlarmId) const;
    // Whether a row lists the alarm id, without looking at the rows: the
    // station asks every tile this for each take-in-charge and status.
    bool ListsAlarm(const QString &aAlarmId) const { return FListedIds.contains(aAlarmId); }
    // The description of the row of an alarm GUID, empty when none.
    QString DescriptionOf(const QString &aGuid) const;

    // Header
    TAlarmSeverity Severity() const { return FSeverity; }
    int HelpKind() const { return FHelpMe; }
    const QString &ImageStatus() const { return FImageStatus; }
    const QString &AlarmDesc() const { return FAlarmDesc; }
    const QString &AlarmTime() const { return FAlarmTime; }
    const THeaderAppearance &Header() const { return FHeader; }

    // Incoming records
    TTileActions OnStompNotificationAlarmMessage(std::unique_ptr<TAlarmRecord> aRecord, const QDateTime &aNow);
    TTileActions OnStompStatusAlarm(std::unique_ptr<TStompStatusAlarmMessage> aRecord);
    TTileActions OnStompTakeInChargeAlarm(std::unique_ptr<TStompTakeInChargeAlarm> aRecord);
    TTileActions OnStompHelpMeAlarm(std::unique_ptr<TStompHelpMeAlarm> aRecord, const QDateTime &aNow);
    TTileActions OnStompCodeBlueAlarm(std::unique_ptr<TStompHelpMeAlarm> aRecord, const QDateTime &aNow);
    TTileActions OnStompBedList(std::unique_ptr<TStompBedList> aRecord);
    TTileActions OnStompPagerList(const QString &aNurseName);

    // Nurse and timer
    TTileActions AnchorClick(const QString &aAnchor) const;
    TTileActions CodeBlue() const;
    TTileActions ClearAlarms();
    // Closes open rows received more than TimerClose seconds before aNow;
    // help and code blue calls are never closed by age.
    TTileActions CloseOldAlarms(const QDateTime &aNow);
    // Asks for the sound of the most urgent call or alarm still open, if any:
    // run on every tile after the station's one sound was stopped.
    TTileActions RequestSoundIfOpen() const;
    // Holds what asks to be heard: an open alarm, or an open call not dismissed.
    bool HoldsOpenCall() const;
    // The nurse dismissed a help call or code blue (by GUID) at the station:
    // its row stays, but it asks for no sound any more. Other calls do.
    void DismissCall(const QString &aGuid);

    // The requests of the tile, as they leave it.
    TOutgoingRequest TakeInChargeRequest(const QString &aGuid) const;
    TOutgoingRequest HelpMeRequest(const QString &aGuid) const;
    TOutgoingRequest CodeBlueRequest() const;
    // Dated when the station received the alarm.
    TOutgoingRequest TechConfirmationRequest(const QString &aGuid, const QDateTime &aReceived) const;

private:
    struct THeaderInput {
        TAlarmSeverity Severity;
        QString Picture, Time, Description;
        int HelpKind;
    };
    bool Accepts(const TStompAlarmMessage &aRecord) const;
    void InsertRow(std::unique_ptr<TAlarmRecord> aRecord);
    void EraseRow(size_t aIndex);
    void Touch(int aRow);
    TTileActions HelpCall(std::unique_ptr<TStompHelpMeAlarm> aRecord, const QDateTime &aNow, bool aBlueCode);
    void MakeRoom();
    void UpdateBedAlarmState(TTileActions &aActions);
    void SetHeader(const THeaderInput &aInput, TTileActions &aActions);
    void SetHeaderFromStored(TTileActions &aActions);
    void StopSound(TTileActions &aActions) const;
    bool HasOpenRegularRow() const;
    void RequestCallSound(bool aBlueCode, TTileActions &aActions) const;
    // An open call that still asks to be heard: not dismissed.
    bool IsSoundingCall(const TAlarmRecord &aRecord, const QString &aPicture) const;
    void Debug(const QString &aText) const;

    TTileSettings FSettings;
    std::function<void(const QString &)> FDebug;

    QString FBedName;
    QString FHint;
    QString FBedID;
    QString FPatientName, FPatientLastName, FPatientID, FPatientNotes;
    QString FDeviceID;
    QString FNurseName;
    int FSummaryStatus = 0;

    std::vector<std::unique_ptr<TAlarmRecord>> FRows;
    std::vector<quint64> FRevisions;
    std::set<QString> FDismissedCalls; // GUIDs of listed calls
    std::vector<quint64> FKeys;
    quint64 FLastRevision = 0;
    // How many rows carry each alarm id; follows every insert and erase.
    QHash<QString, int> FListedIds;

    TAlarmSeverity FSeverity = asNone;
    QString FAlarmDesc, FAlarmTime, FAlarmImage;
    int FHelpMe = hkNone;
    QString FImageStatus = QStringLiteral("BED_ERROR");
    THeaderAppearance FHeader;
};

// Open: neither taken in charge nor closed.
bool IsOpenAlarm(const TAlarmRecord &aRecord);
