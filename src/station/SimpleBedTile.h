#pragma once
// A plain bed tile: the bed, the patient and the newest alarms as text. It
// stands in until the full tile is wired and keeps the records it is handed.

#include "station/StationTile.h"

#include <QFrame>

#include <deque>

class QLabel;
class TConfiguration;

class TSimpleBedTile final : public QFrame, public IStationTile {
    Q_OBJECT
public:
    static constexpr int kMaxAlarms = 20;

    // PIN and see-all-beds are read from aConfiguration when an alarm comes.
    TSimpleBedTile(QString aBedName, const TConfiguration &aConfiguration, QWidget *aParent = nullptr);

    QString BedName() const override { return FBedName; }
    QString Hint() const override { return FHint; }
    int AlarmCount() const override { return int(FAlarms.size()); }
    const TStompNotificationAlarmMessage *AlarmRecord(int aRow) const override { return FAlarms[size_t(aRow)].get(); }
    QString BedID() const override { return FBedID; }

    void OnStompBedList(std::unique_ptr<TStompBedList> aRecord) override;
    void OnStompStatusAlarm(std::unique_ptr<TStompStatusAlarmMessage> aRecord) override;
    void OnStompTakeInChargeAlarm(std::unique_ptr<TStompTakeInChargeAlarm> aRecord) override;
    void OnStompHelpMeAlarm(std::unique_ptr<TStompHelpMeAlarm> aRecord) override;
    void OnStompCodeBlueAlarm(std::unique_ptr<TStompHelpMeAlarm> aRecord) override;
    void OnStompPagerList(const QString &aNurseName) override;
    void OnStompDeviceList(std::unique_ptr<TStompDeviceListMessage> aRecord, bool aReload) override;
    void OnStompRealTime(std::unique_ptr<TStompDeviceRealTime> aRecord) override;
    void OnStompNotificationAlarmMessage(std::unique_ptr<TStompNotificationAlarmMessage> aRecord) override;

private:
    void Render();

    QString FBedName;
    QString FHint = QStringLiteral("-");
    QString FBedID;
    QString FPatient;
    QString FNurse;
    const TConfiguration &FConfiguration;
    int FDevices = 0;
    std::deque<std::unique_ptr<TStompNotificationAlarmMessage>> FAlarms;
    QLabel *FText = nullptr;
};
