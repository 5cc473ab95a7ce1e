#pragma once
#include <QString>

namespace halvora::test {

// The broker the tests and benchmarks talk to: the real one that
// scripts/broker starts (HALVORA_BROKER_HOST / HALVORA_BROKER_PORT).
QString brokerHost();
int brokerPort();

// A destination name no other test or run uses, so tests can share a broker.
QString uniqueDestination(const QString &stem);

} // namespace halvora::test
