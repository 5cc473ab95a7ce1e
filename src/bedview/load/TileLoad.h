#pragma once
// Each bed's alarm load as its tile header shows it: the alarms of the last
// 24 hours, and whether the bed is among the ward's noisiest tenth. Plain
// code, no widgets.

#include <QString>
#include <QStringList>

#include <map>
#include <optional>

inline constexpr qint64 kTileLoadSpanMs = 24 * 3600 * 1000;

struct TTileLoad {
    int Alarms = 0;
    bool Noisiest = false;
    bool operator==(const TTileLoad &) const = default;
};

// The ward's beds (aBeds, each once) with their counts from aCounts (a bed
// absent from it had none). The noisiest tenth: of the beds with at least one
// alarm, the tenth with the most, rounded down but at least one bed, and
// every bed with as many alarms as the last of them (ties are all in). No
// alarm anywhere marks no bed.
std::map<QString, TTileLoad> TileLoads(const QStringList &aBeds, const std::map<QString, int> &aCounts);

// The header's texts, each with "%1" for the count: the plain one and the
// marked one of a bed among the noisiest.
struct TTileLoadTexts {
    QString Plain;
    QString Noisiest;
};

// The header's markup for a bed's load: nothing without one; the marked
// text with its number in bold for a noisiest bed. Texts are escaped: a
// translation is text.
QString TileLoadMarkup(const std::optional<TTileLoad> &aLoad, const TTileLoadTexts &aTexts);
