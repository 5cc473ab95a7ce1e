/*
 * Serves IParserSettings from TConfiguration. Each getter reads the configuration's Corvane,
 * Layout, Stomp or bed-position data on every call, so changes made after construction are seen.
 * Only the TIN_LETTO_SERVER value is read once in the constructor, and it is trimmed.
 * HideBedStatus is passed straight on to the configuration.
 */
#include "station/adapters/uParserConfiguration.h"

#include "config/uConfiguration.h"

// Trimmed once here. A later change to this setting is not seen by this object.
TConfigurationParserSettings::TConfigurationParserSettings(TConfiguration &aConfiguration)
    : FConfiguration(aConfiguration),
      FTinToLettoServer(
          aConfiguration.ReadValue(QLatin1String(TinLettoSection), QLatin1String(TinLettoKey), false, QString())
              .trimmed())
{
}

QString TConfigurationParserSettings::PIN() const
{
    return FConfiguration.Corvane().fPIN;
}
bool TConfigurationParserSettings::SeeAllBeds() const
{
    return FConfiguration.Layout().fSeeAllBeds;
}
bool TConfigurationParserSettings::AutoBedList() const
{
    return FConfiguration.Layout().fAutoBedList;
}
QString TConfigurationParserSettings::IpAddress() const
{
    return FConfiguration.Corvane().fIpAddress;
}
QString TConfigurationParserSettings::AlarmQueue() const
{
    return FConfiguration.Stomp().fAlarmQueue;
}
QString TConfigurationParserSettings::BedQueue() const
{
    return FConfiguration.Stomp().fBedQueue;
}
QString TConfigurationParserSettings::DeviceQueue() const
{
    return FConfiguration.Stomp().fDeviceQueue;
}
QString TConfigurationParserSettings::DeviceDetailQueue() const
{
    return FConfiguration.Stomp().fDeviceDetailQueue;
}
QString TConfigurationParserSettings::AlarmListQueue() const
{
    return FConfiguration.Stomp().fAlarmListQueue;
}
QString TConfigurationParserSettings::PumpsListQueue() const
{
    return FConfiguration.Stomp().fPumpsListQueue;
}

QStringList TConfigurationParserSettings::PositionBeds() const
{
    // Entries "row,column=bed".
    QStringList beds;
    // One output per entry, so the list is reserved to the entry count.
    beds.reserve(FConfiguration.BedsPosition().size());
    for (const QString &entry : FConfiguration.BedsPosition()) {
        const qsizetype equals = entry.indexOf(u'=');
        // An entry without '=' yields an empty name instead of being dropped, which keeps indexes
        // aligned with BedsPosition. "2,3=Bed 5" gives "Bed 5", and text after the first '=' is
        // kept whole.
        beds.append(equals < 0 ? QString() : entry.mid(equals + 1));
    }
    return beds;
}

void TConfigurationParserSettings::HideBedStatus()
{
    FConfiguration.HideBedStatus();
}
