#pragma once
// [CORVANE] IP as a list of brokers: "host[:port]" elements separated by
// commas, the first preferred. Blanks around an element are ignored, an empty
// element is skipped and a repeated address counts once. IPv6 literals are not
// taken (the colon is the port's).

#include <QString>
#include <QStringList>

#include <vector>

struct TBrokerAddress {
    QString Host;
    int Port = 0;

    QString Text() const { return Host + u':' + QString::number(Port); }
    bool operator==(const TBrokerAddress &) const = default;
};

struct TBrokerListReading {
    std::vector<TBrokerAddress> Addresses; // in the list's order, each once
    QStringList Rejected;                  // elements that are no address, as written
};

// Elements without a port take aDefaultPort.
TBrokerListReading ReadBrokerList(const QString &aText, int aDefaultPort);

// The first element that is no address; empty when every element is one.
// An empty list has nothing wrong in it: the caller decides whether it may be.
QString FirstRejectedBroker(const QString &aText);

// A dotted IPv4 address or a host name; no resolution is attempted.
bool IsBrokerHost(const QString &aHost);
