/*
 * Reads machine facts from files under /etc, /var/lib/dbus, /proc and /sys. Each file goes through
 * readWorldReadable, which refuses any file without the others-read bit, so the results match
 * whichever user runs the station, and which answers empty on any failure.
 */
#include "platform/identity/MachineIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform::identity {

namespace {

QString readWorldReadable(const QString &aPath)
{
    if (!IsWorldReadable(aPath))
        return {};
    QFile file(aPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads at most 4096 bytes and trims them, so a trailing newline does not enter the
    // identifier.
    return QString::fromUtf8(file.read(4096)).trimmed();
}

} // namespace

bool IsWorldReadable(const QString &aPath)
{
    const QFileInfo info(aPath);
    return info.exists() && info.permissions().testFlag(QFileDevice::ReadOther);
}

QString ExecutablePath()
{
    // Empty when the link cannot be read.
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

QString MachineId(const QStringList &aCandidates)
{
    for (const QString &path : aCandidates) {
        const QString id = readWorldReadable(path);
        if (!id.isEmpty())
            return id;
    }
    return {};
}

QStringList PhysicalAdapterMacs(const QString &aSysClassNet)
{
    const QDir net(aSysClassNet);
    QStringList names = net.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    // Sorted so the order, and anything built from it, does not depend on the directory listing's
    // order.
    names.sort();
    QStringList macs;
    for (const QString &name : names) {
        // Virtual interfaces (loopback, bridges, tunnels, veth) have no device.
        if (!QFileInfo::exists(net.filePath(name + QStringLiteral("/device"))))
            continue;
        // An unreadable address is still appended, as an empty entry.
        macs << readWorldReadable(net.filePath(name + QStringLiteral("/address"))).toUpper();
    }
    return macs;
}

} // namespace platform::identity
