#pragma once
// Small decisions of the station, kept free of widgets so that tables of
// cases drive them.

#include <QString>

enum class TVersionCheck {
    Compatible, // the server's version equals the station's
    Mismatch,   // a different, non-empty version: the station must stop
    Empty,      // no version in the command: logged and ignored
};

// The station's file version cut to its first three parts ("2.4.1.17" ->
// "2.4.1"); shorter versions stay as they are.
QString ComparableVersion(const QString &aFileVersion);

TVersionCheck CheckServerVersion(const QString &aServerVersion, const QString &aFileVersion);

// The error panel's markup: every "%TITLE%" and "%DETAIL%" of the template
// replaced, the detail being "Ip:" + address + " Time:" + time, and the
// reason's markup on a line of its own under it when there is one.
QString ConnectionErrorHtml(const QString &aTemplate, const QString &aTitle, const QString &aIpAddress,
                            const QString &aTime, const QString &aReason = {});

// The line under the loss banner: the reason as the link reports it, led by
// the broker through aFormat ("Broker %1: %2") unless it names that broker
// already; empty without a reason.
QString LossReasonText(const QString &aFormat, const QString &aBroker, const QString &aReason);

// The name sent with the station version: COMPUTERNAME when set and not
// blank, else the host name.
QString StationComputerName(const QString &aEnvironmentValue, const QString &aHostName);

// "Halvora - " + department + " - Pin " + PIN; the filter department on a
// mobile installation.
QString StationPanelTitle(const QString &aDepartment, const QString &aFilterDepartment, bool aCVMobileActive,
                          const QString &aPin);

// The frame limit of the broker sessions from the [STOMP] MAX_FRAME_BYTES
// text: the sessions' default when empty or not a positive number, never
// below 1 MiB, so that a slip in the file cannot make every frame too long.
qint64 MaxFrameBytesSetting(const QString &aValue);
