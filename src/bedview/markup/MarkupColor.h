#pragma once

#include <QColor>
#include <QStringView>

#include <optional>

// Colour values of the tiles' markup: Delphi colour names in any letter case
// ("clRed", "clwhite"), "#RRGGBB", Delphi's "$00BBGGRR" and plain colour
// names ("white"). Anything else, including an empty text or a placeholder
// left unreplaced, gives no colour so that the caller keeps its current one.
std::optional<QColor> parseMarkupColor(QStringView text);
