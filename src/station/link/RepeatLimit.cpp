#include "station/link/RepeatLimit.h"

#include <iterator>

namespace {
// Texts of an outage are few (a move per pair of brokers, an error per
// cause); more than this means old ones are long gone.
constexpr std::size_t kTextsKept = 64;
} // namespace

std::optional<QString> TRepeatLimit::Pass(const QString &aText, qint64 aNowMs)
{
    const auto found = FSeen.find(aText);
    if (found != FSeen.end() && aNowMs - found->second.PassedMs < FIntervalMs) {
        ++found->second.Held;
        return std::nullopt;
    }
    const int held = found == FSeen.end() ? 0 : found->second.Held;
    if (FSeen.size() >= kTextsKept)
        Forget(aNowMs);
    FSeen[aText] = {aNowMs, 0};
    if (held == 0)
        return aText;
    return aText + QStringLiteral(" (repeated %1 times since the last one)").arg(held);
}

void TRepeatLimit::Forget(qint64 aNowMs)
{
    for (auto it = FSeen.begin(); it != FSeen.end();)
        it = aNowMs - it->second.PassedMs >= FIntervalMs ? FSeen.erase(it) : std::next(it);
}
