#include "platform/identity/MachineIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform::identity {

namespace {

QString readTrimmed(const QString &aPath)
{
    QFile file(aPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(4096)).trimmed();
}

} // namespace

QString ExecutablePath()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

QString MachineId(const QString &aPath)
{
    if (!aPath.isEmpty())
        return readTrimmed(aPath);
    const QString id = readTrimmed(QStringLiteral("/etc/machine-id"));
    return id.isEmpty() ? readTrimmed(QStringLiteral("/var/lib/dbus/machine-id")) : id;
}

QString ProductUuid(const QString &aPath)
{
    return readTrimmed(aPath);
}

QStringList PhysicalAdapterMacs(const QString &aSysClassNet)
{
    const QDir net(aSysClassNet);
    QStringList names = net.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    names.sort();
    QStringList macs;
    for (const QString &name : names) {
        // Virtual interfaces (loopback, bridges, tunnels, veth) have no device.
        if (!QFileInfo::exists(net.filePath(name + QStringLiteral("/device"))))
            continue;
        macs << readTrimmed(net.filePath(name + QStringLiteral("/address"))).toUpper();
    }
    return macs;
}

} // namespace platform::identity
