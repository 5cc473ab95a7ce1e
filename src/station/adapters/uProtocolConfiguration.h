#pragma once
// The few settings the request catalogue and the sender take from the
// station's configuration, read in one place.

#include "protocol/uStompHeadersFactory.h"
#include "protocol/uStompSender.h"

class TConfiguration;

// Broker login and passcode, port 61613; no trace, which the link sets, as
// its worker thread must not reach the station's services.
TStompSenderSettings SenderSettingsFromConfiguration(const TConfiguration &aConfiguration);

// CVMOBILE_ACTIVE and FILTER_DEPARTMENT.
TBedListFilter BedListFilterFromConfiguration(const TConfiguration &aConfiguration);
