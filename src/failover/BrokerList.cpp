/*
 * Parses a comma-separated broker list and checks host names. ReadBrokerList splits the text,
 * trims each element, cuts host from port at the first colon, and keeps an element only when
 * IsBrokerHost accepts the host and PortOf gives a nonzero port. Any other element goes to
 * Rejected as written. IsBrokerHost sends text made only of digits and dots to the dotted-address
 * check and everything else to the label rules.
 */
#include "failover/BrokerList.h"

#include <algorithm>

namespace {

bool IsDottedAddress(const QString &aHost)
{
    const QStringList groups = aHost.split(u'.');
    if (groups.size() != 4)
        return false;
    return std::all_of(groups.begin(), groups.end(), [](const QString &aGroup) {
        bool ok = false;
        const int value = aGroup.toInt(&ok);
        // The digit check refuses text that toInt would still accept, such as a leading sign.
        return ok && !aGroup.isEmpty() && aGroup.size() <= 3 && value >= 0 && value <= 255 &&
               std::all_of(aGroup.begin(), aGroup.end(), [](QChar c) { return c.isDigit(); });
    });
}

bool IsLabel(const QString &aLabel)
{
    // An empty label from "a..b" or from a trailing dot fails here, as does a hyphen at either
    // end.
    if (aLabel.isEmpty() || aLabel.size() > 63 || aLabel.startsWith(u'-') || aLabel.endsWith(u'-'))
        return false;
    return std::all_of(aLabel.begin(), aLabel.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
    });
}

bool AllDigitsAndDots(const QString &aText)
{
    return std::all_of(aText.begin(), aText.end(), [](QChar c) { return c.isDigit() || c == u'.'; });
}

// aDefaultPort when the element has none; 0 when its port is no port.
int PortOf(const QString &aElement, qsizetype aColon, int aDefaultPort)
{
    if (aColon < 0)
        return aDefaultPort;
    const QString text = aElement.mid(aColon + 1);
    bool ok = false;
    const int port = text.toInt(&ok);
    const bool digits = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    // "host:" (empty), "host:70000" and "host:+80" all give 0 and are rejected.
    return ok && digits && port > 0 && port < 65536 ? port : 0;
}

} // namespace

bool IsBrokerHost(const QString &aHost)
{
    if (aHost.isEmpty() || aHost.size() > 253)
        return false;
    // "10.1.20.500" is a mistyped address, not a name.
    if (AllDigitsAndDots(aHost))
        return IsDottedAddress(aHost);
    const QStringList labels = aHost.split(u'.');
    // An all-digit last label is a mistyped address too ("10.1.2O.6").
    const QString &last = labels.last();
    // The split of a non-empty host always has at least one label, so last() exists.
    const bool numericEnd = std::all_of(last.begin(), last.end(), [](QChar c) { return c.isDigit(); });
    return !numericEnd && std::all_of(labels.begin(), labels.end(), IsLabel);
}

TBrokerListReading ReadBrokerList(const QString &aText, int aDefaultPort)
{
    TBrokerListReading reading;
    for (const QString &raw : aText.split(u',')) {
        const QString element = raw.trimmed();
        if (element.isEmpty())
            continue;
        const qsizetype colon = element.indexOf(u':');
        TBrokerAddress address{colon < 0 ? element : element.left(colon), PortOf(element, colon, aDefaultPort)};
        // A default port of 0 would reject every element that has no port.
        if (!IsBrokerHost(address.Host) || address.Port == 0) {
            reading.Rejected << element;
            continue;
        }
        // Equality compares host and port case-sensitively: "a" with default port 1 matches "a:1",
        // but "A:1" and "a:2" are both kept.
        if (std::find(reading.Addresses.begin(), reading.Addresses.end(), address) == reading.Addresses.end())
            reading.Addresses.push_back(std::move(address));
    }
    return reading;
}

QString FirstRejectedBroker(const QString &aText)
{
    // Port 1 is valid, so an element without a port is never rejected for its port, and only its
    // own text decides.
    const QStringList rejected = ReadBrokerList(aText, 1).Rejected;
    return rejected.isEmpty() ? QString() : rejected.first();
}
