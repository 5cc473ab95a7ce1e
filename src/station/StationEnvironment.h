#pragma once
// The configuration's surroundings in the running station: message boxes
// for its messages and a clean quit for its termination requests.

#include "config/ConfigServices.h"

TConfigurationEnvironment StationConfigurationEnvironment();
