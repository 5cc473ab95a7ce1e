#pragma once
// Small pieces the main window's source files share.

#include "config/uConfiguration.h"
#include "identity/uVersionInfo.h"
#include "protocol/uStompSender.h"

#include <QCoreApplication>
#include <QString>

#include <algorithm>

namespace main_form {

// Controls with this tag stay usable while the connection is lost.
inline constexpr int kAlwaysEnabledTag = 10;
inline constexpr const char *kTag = "tag";
// Trace source of the main window.
inline QString Source()
{
    return QStringLiteral("Main");
}

// The broker port: [STOMP] PORT when set (a test or demo broker), else the
// standard one.
inline int BrokerPort(TConfiguration &aConfiguration)
{
    bool ok = false;
    const int port = aConfiguration.ReadValue(QStringLiteral("STOMP"), QStringLiteral("PORT"), false, QString())
                         .trimmed()
                         .toInt(&ok);
    return ok && port > 0 && port < 65536 ? port : TStompSenderSettings::DefaultPort;
}

// The frame limit of the broker sessions: [STOMP] MAX_FRAME_BYTES when set,
// never below 1 MiB, so that a slip in the file cannot make every frame
// too long.
inline qint64 MaxFrameBytes(TConfiguration &aConfiguration)
{
    constexpr qint64 kSmallest = 1024 * 1024;
    bool ok = false;
    const qint64 bytes =
        aConfiguration.ReadValue(QStringLiteral("STOMP"), QStringLiteral("MAX_FRAME_BYTES"), false, QString())
            .trimmed()
            .toLongLong(&ok);
    return ok && bytes > 0 ? std::max(bytes, kSmallest) : kStompDefaultMaxFrameBytes;
}

inline QString FileVersion()
{
    return TVersionInfoExtractor::GetVersionInformation(QCoreApplication::applicationFilePath()).FileVersion;
}

} // namespace main_form
