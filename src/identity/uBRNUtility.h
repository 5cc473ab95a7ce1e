#pragma once
// Stable identifier of this installation, the default station GUID.
#include <QString>
#include <QStringList>

class TBRNUtility {
public:
    TBRNUtility() = delete;

    // MD5 of executable path + machine id + MAC addresses, as 32 lower-case
    // hexadecimal digits. Only sources every user can read are used, so a
    // root start and a user start give the same identifier; unreadable parts
    // count as empty, so it always answers.
    static QString GetUniqueId();

    // MAC addresses of the physical adapters joined by "-".
    static QString GetMACAddresses();

    // Joining rule: the first non-empty address starts the text, every later
    // entry (an empty one too) follows after "-".
    static QString JoinMACAddresses(const QStringList &aAddresses);

    // The identifier of a given identity text.
    static QString Md5Hex(const QString &aText);
};
