#pragma once
// One line to the operating system's log under a program name of its own
// (journalctl -t <ident> shows them). Never fails the caller.
#include <QString>

namespace platform::systemlog {

// aIdent must stay valid for the program's life (a string literal).
void Write(const char *aIdent, const QString &aLine);

} // namespace platform::systemlog
