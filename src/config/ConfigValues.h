#pragma once
// How the texts of halvora.ini turn into numbers and paths.
#include <QString>

#include <optional>

// The leading whole number of a text: blanks skipped, optional sign, "$",
// "x" or "0x" for hexadecimal, stopping at the first other character; 0 when
// there is no number. Values beyond the 32-bit range saturate.
int IniIntValue(const QString &text);

// The whole text as a number (the same forms), or nothing.
std::optional<int> IniWholeInt(const QString &text);

// "23,0,1" becomes ",23,0,1,"; empty stays empty.
QString NormaliseHourList(const QString &hours);

// A folder with the native separator at its end.
QString WithSeparator(const QString &folder);
