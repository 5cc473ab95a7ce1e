// libFuzzer target: any text as the [SETTING] LANGUAGE value and as the
// desktop session's languages. The choice is always a block of the string
// table with every text, a language found by name is the one chosen for it,
// and an unknown setting gives English whatever the desktop says.
//
// Input: the setting, then after the first NUL the desktop languages, one a line.

#include "l10n/LanguageChoice.h"
#include "l10n/StringTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void Fail(const char *aWhat, const QString &aDetail)
{
    std::fprintf(stderr, "language choice: %s: %s\n", aWhat, qPrintable(aDetail.left(300)));
    std::abort();
}

bool IsBlock(int aOffset)
{
    return aOffset >= l10n::kBlockSize && aOffset <= l10n::kBlockSize * l10n::kLanguageCount &&
           aOffset % l10n::kBlockSize == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 2048)
        return 0;
    const char *bytes = reinterpret_cast<const char *>(data);
    const auto nul = static_cast<const char *>(std::memchr(bytes, 0, size));
    const std::size_t settingSize = nul ? std::size_t(nul - bytes) : size;
    const QString setting = QString::fromUtf8(bytes, qsizetype(settingSize));
    const QStringList desktop =
        nul ? QString::fromUtf8(nul + 1, qsizetype(size - settingSize - 1)).split(u'\n') : QStringList();

    const std::optional<int> found = l10n::FindLanguageOffset(setting);
    if (found && !IsBlock(*found))
        Fail("a language found outside the table", setting);
    const int chosen = l10n::ChooseLanguageOffset(setting, desktop);
    if (!IsBlock(chosen))
        Fail("a choice outside the table", setting);
    // The texts shown must be there: the last one of the block.
    if (!l10n::FindString(chosen + int(l10n::kStringCount) - 1))
        Fail("a chosen block without its texts", setting);
    if (found && chosen != *found)
        Fail("a language found by name but another chosen", setting);
    if (!found && !setting.trimmed().isEmpty() && chosen != l10n::kBlockSize)
        Fail("an unknown setting that is not English", setting);
    return 0;
}
