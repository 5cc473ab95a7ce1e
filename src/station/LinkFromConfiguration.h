#pragma once
// The link to the ward as the settings file describes it: broker, login,
// TLS, topics and the station's own identity.

#include "station/link/StationLink.h"

#include <QString>

class TConfiguration;

TLinkSettings LinkSettingsFromConfiguration(TConfiguration &aConfiguration);

// A TLS flag of [STOMP] that is neither yes nor no, in the station's
// language; empty when both read.
QString BrokerTlsRefusal(TConfiguration &aConfiguration);

// The program's file version, as the server compares it.
QString StationFileVersion();
