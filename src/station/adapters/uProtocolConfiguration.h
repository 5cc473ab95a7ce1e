#pragma once
// The few settings the request catalogue and the sender take from the
// station's configuration, read in one place.

#include "protocol/uStompHeadersFactory.h"
#include "protocol/uStompSender.h"

// Broker login and passcode, port 61613, and the configuration's trace.
TStompSenderSettings SenderSettingsFromConfiguration();

// CVMOBILE_ACTIVE and FILTER_DEPARTMENT.
TBedListFilter BedListFilterFromConfiguration();
