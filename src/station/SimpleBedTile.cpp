/*
 * A plain bed tile that keeps the last bed-list record, the nurse's name, a device count and a
 * capped list of live alarms, and redraws one rich-text label from all of them. Each handler that
 * takes data stores its piece and calls Render, so the label always shows the latest state. The
 * take-in-charge, help-me, code-blue and real-time handlers drop their records.
 */
#include "station/SimpleBedTile.h"

#include "config/uConfiguration.h"

#include <QLabel>
#include <QVBoxLayout>

TSimpleBedTile::TSimpleBedTile(QString aBedName, const TConfiguration &aConfiguration, QWidget *aParent)
    : QFrame(aParent), FBedName(std::move(aBedName)), FConfiguration(aConfiguration)
{
    setObjectName(QStringLiteral("BedTile_") + FBedName);
    setFrameShape(QFrame::Box);
    setStyleSheet(QStringLiteral("TSimpleBedTile { background: #1e2a36; } QLabel { color: white; }"));
    FText = new QLabel(this);
    FText->setTextFormat(Qt::RichText);
    FText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    FText->setWordWrap(true);
    setMinimumSize(220, 140);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FText);
    Render();
}

void TSimpleBedTile::OnStompBedList(std::unique_ptr<TStompBedList> aRecord)
{
    FHint = aRecord->BedName();
    FBedID = aRecord->BedID();
    FPatient = (aRecord->PatientFirstName() + u' ' + aRecord->PatientLastName()).trimmed();
    Render();
}

void TSimpleBedTile::OnStompStatusAlarm(std::unique_ptr<TStompStatusAlarmMessage> aRecord)
{
    // The status goes to the alarm with the same id, if one is held. Then every alarm whose status
    // is off or solved is dropped, including ones that were already so.
    for (auto &alarm : FAlarms) {
        if (alarm->AlarmId() == aRecord->AlarmId()) {
            alarm->SetStatus(aRecord->Status());
            break;
        }
    }
    std::erase_if(FAlarms, [](const auto &a) { return a->Status() == asAlarmOff || a->Status() == asSolved; });
    Render();
}

void TSimpleBedTile::OnStompTakeInChargeAlarm(std::unique_ptr<TStompTakeInChargeAlarm>) {}

void TSimpleBedTile::OnStompHelpMeAlarm(std::unique_ptr<TStompHelpMeAlarm>) {}

void TSimpleBedTile::OnStompCodeBlueAlarm(std::unique_ptr<TStompHelpMeAlarm>) {}

void TSimpleBedTile::OnStompPagerList(const QString &aNurseName)
{
    FNurse = aNurseName;
    Render();
}

void TSimpleBedTile::OnStompDeviceList(std::unique_ptr<TStompDeviceListMessage> aRecord, bool)
{
    FDevices = int(aRecord->DeviceList().size());
    Render();
}

void TSimpleBedTile::OnStompRealTime(std::unique_ptr<TStompDeviceRealTime>) {}

void TSimpleBedTile::OnStompNotificationAlarmMessage(std::unique_ptr<TStompNotificationAlarmMessage> aRecord)
{
    // An alarm is kept only when it is addressed to this station and to this bed. The station
    // matches when all beds are shown or the record contains the PIN. The bed matches on the bed
    // name, or on any name starting with "SYS".
    const bool forStation = FConfiguration.fSeeAllBeds || aRecord->Contains(FConfiguration.fPIN);
    const bool forBed = aRecord->BedNumber() == FHint || aRecord->BedNumber().startsWith(QStringLiteral("SYS"));
    if (!forStation || !forBed)
        return;
    // A known alarm id replaces the held record in place, so its position in the list stays the
    // same.
    for (auto &alarm : FAlarms) {
        if (alarm->AlarmId() == aRecord->AlarmId()) {
            alarm = std::move(aRecord);
            Render();
            return;
        }
    }
    // The newest alarm goes to the front. Past kMaxAlarms the back one, the oldest added, is
    // dropped, so the list never exceeds the cap.
    FAlarms.push_front(std::move(aRecord));
    if (FAlarms.size() > size_t(kMaxAlarms))
        FAlarms.pop_back();
    Render();
}

void TSimpleBedTile::Render()
{
    // Severities are clamped to 0..5, so any value indexes this six-entry table.
    static const char *const kSeverityColour[] = {"#ff4040", "#ffb000", "#40a0ff", "#c0c0c0", "#808080", "#808080"};
    // A hint of "-" shows the name the tile was built with instead.
    QString html = QStringLiteral("<b style='font-size:14pt'>%1</b> <span style='color:#9fb3c8'>%2</span>")
                       .arg(FHint == u"-" ? FBedName : FHint.toHtmlEscaped(), FPatient.toHtmlEscaped());
    if (!FNurse.isEmpty())
        html += QStringLiteral("<br><span style='color:#9fb3c8'>Nurse: %1</span>").arg(FNurse.toHtmlEscaped());
    for (const auto &alarm : FAlarms) {
        const int severity = std::clamp(int(alarm->Severity()), 0, 5);
        html += QStringLiteral("<br><span style='color:%1'>%2 %3 %4</span>")
                    .arg(QLatin1String(kSeverityColour[severity]), alarm->TimeStart().toHtmlEscaped(),
                         alarm->Description().toHtmlEscaped(), alarm->ParameterValue().toHtmlEscaped());
    }
    if (FDevices > 0)
        html += QStringLiteral("<br><span style='color:#9fb3c8'>Devices: %1</span>").arg(FDevices);
    FText->setText(html);
}
