#pragma once
// The station's string table: one block per language, a text's identifier
// being the block offset (1000 x language number) plus its position.
#include <QString>

#include <cstddef>

namespace l10n {

inline constexpr int kBlockSize = 1000;
// Positions of every language block; positions 25 and 65 are not used.
// Positions from 222 on were added after the first release. Released texts
// stay as they were: 325 replaces 168, whose password was wrong.
inline constexpr std::size_t kReleasedStringCount = 222;
inline constexpr std::size_t kStringCount = 396;
// Longest text a lookup answers, as the resource buffer of 256 characters
// holds it.
inline constexpr qsizetype kMaxTextLength = 255;

// One array per block, in block order; each has its own source file.
extern const char8_t *const kEnglishStrings[kStringCount];
extern const char8_t *const kItalianStrings[kStringCount];
extern const char8_t *const kSwedishStrings[kStringCount];
extern const char8_t *const kCroatianStrings[kStringCount];
extern const char8_t *const kGermanStrings[kStringCount];
extern const char8_t *const kJapaneseStrings[kStringCount];
extern const char8_t *const kFrenchStrings[kStringCount];

// The blocks by language number minus one: block i has offset
// kBlockSize * (i + 1).
inline constexpr int kLanguageCount = 7;
extern const char8_t *const *const kLanguageBlocks[kLanguageCount];

// The text of an identifier, or nullptr when the table has none.
const char8_t *FindString(int aIdentifier);

} // namespace l10n
