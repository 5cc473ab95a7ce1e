#pragma once
// The request sender on the station's brokers: each request starts on the
// broker that last took one and tries the others for itself when it fails.
// It never moves the station's choice: the listeners keep their sessions
// whatever a request meets.

#include "failover/BrokerChoice.h"
#include "protocol/uStompSender.h"
#include "station/RequestWorker.h"

#include <memory>

TRequestSend RequestsOnBrokers(std::shared_ptr<TBrokerChoice> aBrokers, TStompSenderSettings aSettings);
