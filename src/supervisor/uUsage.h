#pragma once
#include <QString>

// The text shown when the supervisor is started without arguments.
QString SkorvexUsageText();
