/*
 * Splits text into arguments in one pass. It tracks whether quotes are open and whether an
 * argument has begun, so blanks inside quotes stay in the argument and "" still yields an empty
 * argument.
 */
#include "platform/process/CommandLine.h"

#include <utility>

QStringList SplitCommandLine(QStringView text)
{
    QStringList arguments;
    QString current;
    bool inQuotes = false;
    bool inArgument = false;
    for (const QChar c : text) {
        if (c == u'"') {
            inQuotes = !inQuotes;
            inArgument = true; // "" is an empty argument
        } else if (!inQuotes && (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')) {
            if (inArgument)
                arguments.append(std::exchange(current, QString()));
            inArgument = false;
        } else {
            current.append(c);
            inArgument = true;
        }
    }
    // The last argument is flushed here. After an unmatched quote, everything to the end of the
    // text stays in that argument, blanks included.
    if (inArgument)
        arguments.append(current);
    return arguments;
}
