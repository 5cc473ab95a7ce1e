#pragma once
// The station's string table: one block per language, a text's identifier
// being the block offset (1000 x language number) plus its position.
#include <QString>

#include <cstddef>

namespace l10n {

inline constexpr int kBlockSize = 1000;
inline constexpr std::size_t kEnglishStringCount = 222;
// Longest text a lookup answers, as the resource buffer of 256 characters
// holds it.
inline constexpr qsizetype kMaxTextLength = 255;

extern const char8_t *const kEnglishStrings[kEnglishStringCount];

// The text of an identifier, or nullptr when the table has none.
const char8_t *FindString(int aIdentifier);

} // namespace l10n
