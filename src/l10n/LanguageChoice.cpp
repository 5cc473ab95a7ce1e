/*
 * Resolves a language given as a block name, language code or locale name to its block offset in
 * the string table, and picks the offset the station runs in. Block names are matched first,
 * against the text at position 0 of each block. Codes are then mapped through QLocale to one of
 * the block languages.
 */
#include "l10n/LanguageChoice.h"

#include "l10n/StringTable.h"

#include <QLocale>

#include <array>

namespace l10n {

namespace {

// Block 0, English, sits at offset 1000, the result of every failed choice.
constexpr int kEnglishOffset = kBlockSize;

// The languages of the blocks, in block order.
constexpr std::array<QLocale::Language, kLanguageCount> kBlockLanguages = {
    QLocale::English,
    QLocale::Italian,
    QLocale::Swedish,
    QLocale::Croatian,
    QLocale::German,
    QLocale::Japanese,
    QLocale::French,
};

// Block i starts at 1000 x (i + 1): Italian, block 1, has offset 2000.
int OffsetOfBlock(std::size_t aBlock)
{
    return kBlockSize * int(aBlock + 1);
}

std::optional<int> OffsetOfBlockName(const QString &aName)
{
    for (std::size_t block = 0; block < kBlockLanguages.size(); ++block) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(kLanguageBlocks[block][0]));
        if (aName.compare(name, Qt::CaseInsensitive) == 0)
            return OffsetOfBlock(block);
    }
    return std::nullopt;
}

// "de_AT.UTF-8@euro" and "de-AT" both name the language "de".
QString LanguageCode(const QString &aLocaleName)
{
    QString code = aLocaleName;
    // Each cut keeps the text before the first separator, so the result ends at the earliest of
    // them, whichever order they are tried in.
    for (QChar end : {u'.', u'@', u'_', u'-'})
        code = code.section(end, 0, 0);
    return code;
}

std::optional<int> OffsetOfCode(const QString &aLocaleName)
{
    const QString code = LanguageCode(aLocaleName);
    // ISO 639 codes have two or three letters, so longer text, such as a name that matched no
    // block, can name no language here.
    if (code.size() < 2 || code.size() > 3)
        return std::nullopt;
    const QLocale::Language language = QLocale::codeToLanguage(code.toLower());
    for (std::size_t block = 0; block < kBlockLanguages.size(); ++block)
        if (kBlockLanguages[block] == language)
            return OffsetOfBlock(block);
    return std::nullopt;
}

} // namespace

std::optional<int> FindLanguageOffset(const QString &aLanguage)
{
    const QString language = aLanguage.trimmed();
    if (language.isEmpty())
        return std::nullopt;
    if (const std::optional<int> offset = OffsetOfBlockName(language))
        return offset;
    return OffsetOfCode(language);
}

int ChooseLanguageOffset(const QString &aSetting, const QStringList &aDesktopLanguages)
{
    // A set but unknown language gives English without looking at the desktop: "Klingon" with
    // desktop ["de-DE"] gives 1000, not German's 5000.
    if (!aSetting.trimmed().isEmpty())
        return FindLanguageOffset(aSetting).value_or(kEnglishOffset);
    for (const QString &language : aDesktopLanguages)
        if (const std::optional<int> offset = FindLanguageOffset(language))
            return *offset;
    return kEnglishOffset;
}

} // namespace l10n
