#pragma once
// Small pieces the main window's source files share.

#include "config/SystemServices.h"
#include "config/uConfiguration.h"
#include "l10n/fmResourceLocalizer.h"
#include "station/StationRules.h"
#include "station/StationTexts.h"

#include <QCoreApplication>
#include <QString>

namespace main_form {

// Controls with this tag stay usable while the connection is lost.
inline constexpr int kAlwaysEnabledTag = 10;
inline constexpr const char *kTag = "tag";
// Trace source of the main window.
inline QString Source()
{
    return QStringLiteral("Main");
}

} // namespace main_form
