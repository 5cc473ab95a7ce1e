/*
 * Answers texts by number from the string table and holds the language offset the whole process
 * reads them with. ChooseOffset works out an offset and logs a setting that names no language.
 * SetLanguageOffset stores the offset in an atomic, so a Text call on any thread sees it.
 */
#include "l10n/fmResourceLocalizer.h"

#include "l10n/LanguageChoice.h"
#include "l10n/StringTable.h"
#include "logging/uLogger.h"

#include <QLocale>
#include <QSet>

#include <atomic>
#include <mutex>

namespace {
// Atomic so that reads through Text need no lock against SetLanguageOffset.
std::atomic<int> gLanguageOffset{TDAResourceLocalizer::kEnglishOffset};

// A misspelt setting would otherwise leave the station in English with no
// trace of why; each value is told once, however often it is chosen from.
void ReportUnknownLanguage(const QString &aSetting)
{
    const QString language = aSetting.trimmed();
    if (language.isEmpty() || l10n::FindLanguageOffset(language))
        return;
    // The set of values already logged is shared by every caller, so the mutex guards both the
    // lookup and the insert.
    static std::mutex mutex;
    static QSet<QString> reported;
    const std::lock_guard lock(mutex);
    if (reported.contains(language))
        return;
    reported.insert(language);
    LogError(QStringLiteral("[SETTING] LANGUAGE=%1 names no language of the station: English is shown").arg(language));
}
} // namespace

QString TDAResourceLocalizer::GetString(int Offset, int Position)
{
    const char8_t *text = l10n::FindString(Offset + Position);
    if (text == nullptr)
        return {};
    // Cut to 255 characters. A missing identifier, such as position 400 or an offset of 0, gives
    // an empty string.
    return QString::fromUtf8(text).left(l10n::kMaxTextLength);
}

QString TDAResourceLocalizer::GetWindowsLanguage(int aLCType)
{
    const QLocale locale = QLocale::system();
    switch (aLCType) {
    case LOCALE_SABBREVLANGNAME: {
        // Three letters from the language code (ISO 639-2), like the
        // abbreviated names the station was written against.
        const QString code = QLocale::languageToCode(locale.language(), QLocale::ISO639Part2);
        // QLocale gives an empty code for a language without a three-letter one, which then falls
        // back to "ENG".
        return code.size() == 3 ? code.toUpper() : QStringLiteral("ENG");
    }
    case LOCALE_SNATIVELANGNAME:
        return locale.nativeLanguageName();
    case LOCALE_SISO639LANGNAME:
        return QLocale::languageToCode(locale.language(), QLocale::ISO639Part1);
    case LOCALE_SENGLISHLANGUAGENAME:
        return QLocale::languageToString(locale.language());
    default:
        return {};
    }
}

int TDAResourceLocalizer::GetOffset(const QString &ACode)
{
    return l10n::FindLanguageOffset(ACode).value_or(kEnglishOffset);
}

int TDAResourceLocalizer::ChooseOffset(const QString &aSetting)
{
    ReportUnknownLanguage(aSetting);
    // Reporting does not change the choice: an unknown setting still gives English here.
    return l10n::ChooseLanguageOffset(aSetting, QLocale::system().uiLanguages());
}

int TDAResourceLocalizer::LanguageOffset()
{
    return gLanguageOffset;
}

void TDAResourceLocalizer::SetLanguageOffset(int aOffset)
{
    gLanguageOffset = aOffset;
}

QString TDAResourceLocalizer::Text(int Position)
{
    return GetString(LanguageOffset(), Position);
}

QString TDAResourceLocalizer::MessageText(const QString &aText)
{
    QString text = aText;
    // Only the two characters backslash and n are replaced: "One\nTwo" becomes two lines, while a
    // real line break already in the text stays as it is.
    return text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}
