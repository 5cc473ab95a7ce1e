#pragma once
// Which language block the station shows: from its setting, else from the
// desktop session's languages, else English.
#include <QString>
#include <QStringList>

#include <optional>

namespace l10n {

// The block offset for a language given by its block name ("Deutsch"), a
// language code ("de", "DEU", "ger") or a locale name ("de_AT.UTF-8", "de-AT");
// nullopt when the table has no block for it.
std::optional<int> FindLanguageOffset(const QString &aLanguage);

// A set language wins, English when the table lacks it; an empty setting
// takes the first desktop language the table has, else English.
int ChooseLanguageOffset(const QString &aSetting, const QStringList &aDesktopLanguages);

} // namespace l10n
