#pragma once
#include <QString>

namespace halvora::test {

// The broker the tests talk to: the real one that scripts/broker starts.
QString brokerHost();
int brokerPort();

// A destination name no other test or run uses, so tests can share a broker.
QString uniqueDestination(const QString &stem);

} // namespace halvora::test
