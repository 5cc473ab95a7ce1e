#include "station/StationRules.h"

#include "transport/StompFrameLimits.h"

#include <QStringList>

#include <algorithm>

QString ComparableVersion(const QString &aFileVersion)
{
    const QStringList parts = aFileVersion.split(u'.');
    if (parts.size() <= 3)
        return aFileVersion;
    return parts.mid(0, 3).join(u'.');
}

TVersionCheck CheckServerVersion(const QString &aServerVersion, const QString &aFileVersion)
{
    if (aServerVersion.isEmpty())
        return TVersionCheck::Empty;
    return aServerVersion == ComparableVersion(aFileVersion) ? TVersionCheck::Compatible : TVersionCheck::Mismatch;
}

QString ConnectionErrorHtml(const QString &aTemplate, const QString &aTitle, const QString &aIpAddress,
                            const QString &aTime)
{
    QString html = aTemplate;
    html.replace(QStringLiteral("%TITLE%"), aTitle);
    html.replace(QStringLiteral("%DETAIL%"), QStringLiteral("Ip:") + aIpAddress + QStringLiteral(" Time:") + aTime);
    return html;
}

QString StationComputerName(const QString &aEnvironmentValue, const QString &aHostName)
{
    return aEnvironmentValue.trimmed().isEmpty() ? aHostName : aEnvironmentValue;
}

QString StationPanelTitle(const QString &aDepartment, const QString &aFilterDepartment, bool aCVMobileActive,
                          const QString &aPin)
{
    return QStringLiteral("Halvora - ") + (aCVMobileActive ? aFilterDepartment : aDepartment)
           + QStringLiteral(" - Pin ") + aPin;
}

qint64 MaxFrameBytesSetting(const QString &aValue)
{
    constexpr qint64 kSmallest = 1024 * 1024;
    bool ok = false;
    const qint64 bytes = aValue.trimmed().toLongLong(&ok);
    return ok && bytes > 0 ? std::max(bytes, kSmallest) : kStompDefaultMaxFrameBytes;
}
