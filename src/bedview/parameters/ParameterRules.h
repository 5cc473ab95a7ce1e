#pragma once
// How the parameter tree of a device's live values is laid out.

#include "protocol/model/uClasses.h"

#include <array>

// Column shares in percent (name, value, unit) of the parameter tree: each
// column's longest text, at least 10, 5 and 10 characters.
std::array<int, 3> ParameterColumnShares(const TParameterDevices &aDevices);
