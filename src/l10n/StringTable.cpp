/*
 * Maps each block to its language's array and resolves a text identifier to one entry.
 */
#include "l10n/StringTable.h"

namespace l10n {

const char8_t *const *const kLanguageBlocks[kLanguageCount] = {
    kEnglishStrings,
    kItalianStrings,
    kSwedishStrings,
    kCroatianStrings,
    kGermanStrings,
    kJapaneseStrings,
    kFrenchStrings,
};

const char8_t *FindString(int aIdentifier)
{
    if (aIdentifier < kBlockSize)
        return nullptr;
    // 2005 gives block 1, Italian, at position 5; 1400 fails, since 400 is past kStringCount.
    const int block = aIdentifier / kBlockSize - 1;
    const int position = aIdentifier % kBlockSize;
    if (block >= kLanguageCount || std::size_t(position) >= kStringCount)
        return nullptr;
    return kLanguageBlocks[block][position];
}

} // namespace l10n
