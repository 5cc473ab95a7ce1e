// The [ESCALATION] section: delays in seconds, levels as 0/1 flags.
#include "config/uConfiguration.h"

#include <algorithm>

namespace {
const QString ESCALATION = QStringLiteral("ESCALATION");

// Pairs a key of the section with the integer member it fills, so reading and writing walk the
// same table.
struct TDelayKey {
    const char *Key;
    int TEscalationSettings::*Field;
};
// Both read and write loop over this table, so a new delay key needs only one row here.
constexpr TDelayKey kDelays[] = {
    {"HIGH", &TEscalationSettings::HighDelay},
    {"MEDIUM", &TEscalationSettings::MediumDelay},
    {"LOW", &TEscalationSettings::LowDelay},
    {"TECHNICAL", &TEscalationSettings::TechnicalDelay},
    {"BETWEEN_LEVELS", &TEscalationSettings::LevelDelay},
};
struct TLevelKey {
    const char *Key;
    bool TEscalationSettings::*Field;
};
constexpr TLevelKey kLevels[] = {
    {"LEVEL_STATION", &TEscalationSettings::LocalLevel},
    {"LEVEL_WARD", &TEscalationSettings::WardLevel},
    {"LEVEL_REPEAT", &TEscalationSettings::RepeatLevel},
};
} // namespace

// Each delay falls back to the value of default-built settings and is clamped at 0, so -5 becomes
// 0. The flags also fall back to those defaults.
void TConfiguration::ReadEscalationKeys()
{
    const TEscalationSettings defaults;
    for (const TDelayKey &d : kDelays)
        fEscalation.*d.Field = std::max(0, ReadInt(ESCALATION, QString::fromLatin1(d.Key), defaults.*d.Field));
    // Between levels 0 would fire them all at once.
    if (fEscalation.LevelDelay < 1)
        fEscalation.LevelDelay = defaults.LevelDelay;
    for (const TLevelKey &l : kLevels)
        fEscalation.*l.Field = ReadFlag(ESCALATION, QString::fromLatin1(l.Key), defaults.*l.Field);
}

// Writes the current fields under the same keys and in the same table order, so values clamped or
// reset on reading go out as held.
void TConfiguration::WriteEscalationKeys()
{
    for (const TDelayKey &d : kDelays)
        WriteIntValue(ESCALATION, QString::fromLatin1(d.Key), fEscalation.*d.Field);
    for (const TLevelKey &l : kLevels)
        WriteFlag(ESCALATION, QString::fromLatin1(l.Key), fEscalation.*l.Field);
}
