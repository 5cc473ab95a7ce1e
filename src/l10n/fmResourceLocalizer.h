#pragma once
// User texts by number: every caption, hint, list item and message of the
// station comes from the string table through TDAResourceLocalizer.
#include <QString>

// Implemented by every window: sets its captions and hints from the string
// table when it is shown.
class ITranslatableView {
public:
    static constexpr const char *kInterfaceId = "{42FAA754-CFBC-49EE-9305-893EC938DAE5}";
    virtual ~ITranslatableView() = default;
    virtual void SetTranslations() = 0;
};

class TDAResourceLocalizer {
public:
    TDAResourceLocalizer() = delete;

    // Locale information types understood by GetWindowsLanguage.
    static constexpr int LOCALE_SABBREVLANGNAME = 0x03;        // "ENG", "ITA", "DEU"
    static constexpr int LOCALE_SNATIVELANGNAME = 0x04;        // "English", "italiano"
    static constexpr int LOCALE_SISO639LANGNAME = 0x59;        // "en", "it"
    static constexpr int LOCALE_SENGLISHLANGUAGENAME = 0x1001; // "English", "Italian"

    static constexpr int kEnglishOffset = 1000;

    // The text with identifier Offset + Position; empty when there is none.
    static QString GetString(int Offset, int Position);

    // Locale information of the given type for the user's language; empty
    // for a type not listed above.
    static QString GetWindowsLanguage(int aLCType);

    // The language offset for a block name, language code or locale name;
    // English for a language the table has no block for.
    static int GetOffset(const QString &ACode);

    // The offset the station runs in: the [SETTING] LANGUAGE value when set,
    // else the desktop session's language (see l10n::ChooseLanguageOffset).
    static int ChooseOffset(const QString &aSetting);

    // The offset chosen at start, which every window reads its texts with;
    // English until set.
    static int LanguageOffset();
    static void SetLanguageOffset(int aOffset);

    // The text at a position in the language chosen at start.
    static QString Text(int Position);

    // A text shown as a message: each backslash-n pair becomes a line break.
    static QString MessageText(const QString &aText);
};
