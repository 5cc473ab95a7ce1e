/*
 * Add inserts each new bed name into FNames and appends its formatted entry to FEntries, and Clear
 * empties both, so the two stay in step.
 */
#include "protocol/parser/ParserBedList.h"

bool TParserBedList::Add(const QString &aBedName, const QString &aFirstName, const QString &aLastName,
                         const QString &aStatusImage)
{
    if (FNames.contains(aBedName))
        return false;
    FNames.insert(aBedName);
    FEntries.append(aBedName + u'=' + aFirstName + u'|' + aLastName + u'|' + aStatusImage + u'|');
    return true;
}

void TParserBedList::Clear()
{
    FEntries.clear();
    FNames.clear();
}
