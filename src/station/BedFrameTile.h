/*
 * Adapts a TBedFrame widget to the IStationTile interface, so station code can query and feed a
 * bed tile without knowing its widget type. Nearly every override forwards straight to the
 * same-named member of the wrapped frame, moving owned records along, so the frame keeps all the
 * state and the adapter keeps none.
 */
#pragma once
// The station's view of a real bed tile, and the grid's factory that makes
// one tile per configured bed position.

#include "bedview/tile/frmBed.h"
#include "station/StationTile.h"

class TBedFrameTile final : public IStationTile {
public:
    // Only a reference is kept: the frame must outlive this tile, and nothing here checks that.
    explicit TBedFrameTile(TBedFrame &aFrame) : FFrame(aFrame) {}

    QString BedName() const override { return FFrame.BedName(); }
    QString Hint() const override { return FFrame.Hint(); }
    int AlarmCount() const override { return FFrame.AlarmCount(); }
    // The returned record belongs to the frame; aRow is passed on unchecked.
    const TStompNotificationAlarmMessage *AlarmRecord(int aRow) const override { return FFrame.AlarmRecord(aRow); }
    QString BedID() const override { return FFrame.BedID(); }
    bool ListsAlarm(const QString &aAlarmId) const override { return FFrame.ListsAlarm(aAlarmId); }

    void OnStompBedList(std::unique_ptr<TStompBedList> aRecord) override { FFrame.OnStompBedList(std::move(aRecord)); }
    void OnStompStatusAlarm(std::unique_ptr<TStompStatusAlarmMessage> aRecord) override
    {
        FFrame.OnStompStatusAlarm(std::move(aRecord));
    }
    void OnStompTakeInChargeAlarm(std::unique_ptr<TStompTakeInChargeAlarm> aRecord) override
    {
        FFrame.OnStompTakeInChargeAlarm(std::move(aRecord));
    }
    void OnStompHelpMeAlarm(std::unique_ptr<TStompHelpMeAlarm> aRecord) override
    {
        FFrame.OnStompHelpMeAlarm(std::move(aRecord));
    }
    void OnStompCodeBlueAlarm(std::unique_ptr<TStompHelpMeAlarm> aRecord) override
    {
        FFrame.OnStompCodeBlueAlarm(std::move(aRecord));
    }
    void OnStompPagerList(const QString &aNurseName) override { FFrame.OnStompPagerList(aNurseName); }
    void OnStompNotificationAlarmMessage(std::unique_ptr<TStompNotificationAlarmMessage> aRecord) override
    {
        FFrame.OnStompNotificationAlarmMessage(std::move(aRecord));
    }
    // The frame gets the list itself rather than its ownership, so the record is freed when this
    // call returns; a null record is dropped without reaching the frame.
    void OnStompDeviceList(std::unique_ptr<TStompDeviceListMessage> aRecord, bool aReload) override
    {
        if (aRecord)
            FFrame.OnStompDeviceList(*aRecord, aReload);
    }
    void OnStompRealTime(std::unique_ptr<TStompDeviceRealTime> aRecord) override
    {
        FFrame.OnStompRealTime(std::move(aRecord));
    }
    void ShowAlarmLoad(const std::optional<TTileLoad> &aLoad) override { FFrame.ShowAlarmLoad(aLoad); }

private:
    TBedFrame &FFrame;
};
