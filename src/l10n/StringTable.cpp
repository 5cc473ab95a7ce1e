#include "l10n/StringTable.h"

namespace l10n {

namespace {

// The station runs in English; the other blocks carry their language's own
// name so that a language list can show them.
const char8_t *const kLanguageNames[] = {
    nullptr,     u8"English", u8"Italiano", u8"Svenska",
    u8"Hrvatski", u8"Deutsch", u8"日本語",   u8"Français",
};

} // namespace

const char8_t *FindString(int aIdentifier)
{
    if (aIdentifier < kBlockSize)
        return nullptr;
    const int block = aIdentifier / kBlockSize;
    const int position = aIdentifier % kBlockSize;
    if (block == 1)
        return std::size_t(position) < kEnglishStringCount ? kEnglishStrings[position] : nullptr;
    if (position == 0 && std::size_t(block) < std::size(kLanguageNames))
        return kLanguageNames[block];
    return nullptr;
}

} // namespace l10n
