#pragma once
// Splitting a command-line text into an argument vector.
#include <QStringList>

// Blanks separate arguments; a double quote switches quoting on and off and
// is dropped, so DIR="C:\my folder\" is one argument DIR=C:\my folder\ .
// Backslashes are plain characters (folder texts end in one).
QStringList SplitCommandLine(QStringView text);
