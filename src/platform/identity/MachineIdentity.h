#pragma once
// Facts identifying this computer and installation, read from the operating
// system. Every reader answers an empty text (or list) when its source is
// missing or unreadable; none of them throws.
//
// Only sources that every user may read count, also when the caller could
// read more (root): the identifier built from them must be the same whoever
// starts the station.
#include <QString>
#include <QStringList>

namespace platform::identity {

// Readable by everyone: the "others" read permission is set.
bool IsWorldReadable(const QString &aPath);

// Full path of the running executable as the operating system reports it.
QString ExecutablePath();

// The installation's machine identifier, trimmed: the first candidate that is
// world-readable and not empty (/etc/machine-id, else the D-Bus copy).
QString MachineId(const QStringList &aCandidates = {QStringLiteral("/etc/machine-id"),
                                                    QStringLiteral("/var/lib/dbus/machine-id")});

// MAC addresses of the physical network adapters (interfaces with a device
// behind them), ordered by interface name, upper-case with colons like
// "00:1A:2B:3C:4D:5E". An adapter whose address is not world-readable gives
// an empty entry.
QStringList PhysicalAdapterMacs(const QString &aSysClassNet = QStringLiteral("/sys/class/net"));

} // namespace platform::identity
