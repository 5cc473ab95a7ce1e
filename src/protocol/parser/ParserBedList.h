#pragma once
// The beds seen in bed-list messages, one entry per bed name:
// name "=" first name "|" last name "|" status image "|". An entry is added
// the first time a name is seen and never updated; the configuration dialog
// imports the server's beds from it.

#include <QSet>
#include <QString>
#include <QStringList>

class TParserBedList {
public:
    const QStringList &Entries() const { return FEntries; }
    int Count() const { return int(FEntries.size()); }
    bool HasBed(const QString &aBedName) const { return FNames.contains(aBedName); }
    // Adds the entry unless the bed is known already; true when added.
    bool Add(const QString &aBedName, const QString &aFirstName, const QString &aLastName, const QString &aStatusImage);
    // Releases every entry (the main window does it at shutdown).
    void Clear();

private:
    QStringList FEntries;
    QSet<QString> FNames;
};
