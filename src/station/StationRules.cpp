/*
 * Pure string and number rules of the station: version matching, error-panel markup, loss-banner
 * text, station name, panel title and the frame-size limit. Each function works only from its
 * arguments and returns a value, with no widgets or shared state, so the calls are independent and
 * may be made in any order.
 */
#include "station/StationRules.h"

#include "transport/StompFrameLimits.h"

#include <QStringList>

#include <algorithm>

QString ComparableVersion(const QString &aFileVersion)
{
    const QStringList parts = aFileVersion.split(u'.');
    if (parts.size() <= 3)
        return aFileVersion;
    // For example, "3.0.0.5.2" has five parts and gives "3.0.0", while "2.4" has two and comes
    // back unchanged.
    return parts.mid(0, 3).join(u'.');
}

TVersionCheck CheckServerVersion(const QString &aServerVersion, const QString &aFileVersion)
{
    if (aServerVersion.isEmpty())
        return TVersionCheck::Empty;
    return aServerVersion == ComparableVersion(aFileVersion) ? TVersionCheck::Compatible : TVersionCheck::Mismatch;
}

QString ConnectionErrorHtml(const QString &aTemplate, const QString &aTitle, const QString &aIpAddress,
                            const QString &aTime, const QString &aReason)
{
    QString html = aTemplate;
    html.replace(QStringLiteral("%TITLE%"), aTitle);
    QString detail = QStringLiteral("Ip:") + aIpAddress + QStringLiteral(" Time:") + aTime;
    // Without a reason, the detail ends after the time with no trailing <BR>.
    if (!aReason.isEmpty())
        detail += QStringLiteral("<BR>") + aReason;
    html.replace(QStringLiteral("%DETAIL%"), detail);
    return html;
}

QString LossReasonText(const QString &aFormat, const QString &aBroker, const QString &aReason)
{
    // With broker "b1", the reason "b1 down" is returned as it is, and "timeout" becomes aFormat
    // with %1 = "b1" and %2 = "timeout". An empty broker never counts as already named.
    if (aReason.isEmpty() || (!aBroker.isEmpty() && aReason.contains(aBroker)))
        return aReason;
    return aFormat.arg(aBroker, aReason);
}

QString StationComputerName(const QString &aEnvironmentValue, const QString &aHostName)
{
    // Trimming is only used for the blank check, so a set value is returned untrimmed: " WS01"
    // keeps its space.
    return aEnvironmentValue.trimmed().isEmpty() ? aHostName : aEnvironmentValue;
}

QString StationPanelTitle(const QString &aDepartment, const QString &aFilterDepartment, bool aCVMobileActive,
                          const QString &aPin)
{
    return QStringLiteral("Halvora - ") + (aCVMobileActive ? aFilterDepartment : aDepartment) +
           QStringLiteral(" - Pin ") + aPin;
}

qint64 MaxFrameBytesSetting(const QString &aValue)
{
    constexpr qint64 kSmallest = 1024 * 1024;
    bool ok = false;
    const qint64 bytes = aValue.trimmed().toLongLong(&ok);
    // The text "512" parses to 512 and is raised to 1048576. The texts "abc", "0" and "-5" all
    // give kStompDefaultMaxFrameBytes.
    return ok && bytes > 0 ? std::max(bytes, kSmallest) : kStompDefaultMaxFrameBytes;
}
