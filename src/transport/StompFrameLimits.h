#pragma once
// What a session does with received frames it cannot take: its size limit,
// and the report of a malformed frame it dropped.

#include <QString>

#include <functional>

// Received frames longer than this (head, body and NUL) are malformed unless
// the session is given another limit: well above the broker's own limit on a
// message (100 MiB of data).
inline constexpr qint64 kStompDefaultMaxFrameBytes = 256LL * 1024 * 1024;

// Why a frame was dropped, and its first bytes with line feeds and other
// control bytes escaped.
struct TDiscardedFrame {
    QString Reason;
    QString Excerpt;
};
using TDiscardedFrameEvent = std::function<void(const TDiscardedFrame &aFrame)>;
