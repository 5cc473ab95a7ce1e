#pragma once
// The message of the EStomp an action throws, or "<no error>".
#include "transport/StompTypes.h"

#include <functional>

namespace halvora::test {

inline QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const EStomp &e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

} // namespace halvora::test
