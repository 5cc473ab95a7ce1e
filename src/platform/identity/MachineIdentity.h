#pragma once
// Facts identifying this computer and installation, read from the operating
// system. Every reader answers an empty text (or list) when its source is
// missing or unreadable; none of them throws.
#include <QString>
#include <QStringList>

namespace platform::identity {

// Full path of the running executable as the operating system reports it.
QString ExecutablePath();

// The installation's machine identifier (/etc/machine-id, else the D-Bus
// copy), trimmed.
QString MachineId(const QString &aPath = {});

// The firmware's product UUID (DMI), usually readable only by root.
QString ProductUuid(const QString &aPath = QStringLiteral("/sys/class/dmi/id/product_uuid"));

// MAC addresses of the physical network adapters (interfaces with a device
// behind them), ordered by interface name, upper-case with colons like
// "00:1A:2B:3C:4D:5E". An adapter whose address cannot be read gives an
// empty entry.
QStringList PhysicalAdapterMacs(const QString &aSysClassNet = QStringLiteral("/sys/class/net"));

} // namespace platform::identity
