#pragma once
// Stable identifier of this installation, the default station GUID.
#include <QString>
#include <QStringList>

class TBRNUtility {
public:
    TBRNUtility() = delete;

    // MD5 of executable path + machine id + product id + MAC addresses, as
    // 32 lower-case hexadecimal digits. Unreadable parts count as empty, so
    // it always answers.
    static QString GetUniqueId();

    // MAC addresses of the physical adapters joined by "-".
    static QString GetMACAddresses();

    // Joining rule: the first non-empty address starts the text, every later
    // entry (an empty one too) follows after "-".
    static QString JoinMACAddresses(const QStringList &aAddresses);

    // The identifier of a given identity text.
    static QString Md5Hex(const QString &aText);
};
