/*
 * Builds the installation identifier from the executable path, machine id and joined MAC
 * addresses, hashed with MD5 through OpenSSL.
 */
#include "identity/uBRNUtility.h"

#include "platform/identity/MachineIdentity.h"

#include <openssl/evp.h>

QString TBRNUtility::GetUniqueId()
{
    namespace id = platform::identity;
    // The parts are joined without separators, so their order is part of the identity.
    return Md5Hex(id::ExecutablePath() + id::MachineId() + GetMACAddresses());
}

QString TBRNUtility::GetMACAddresses()
{
    return JoinMACAddresses(platform::identity::PhysicalAdapterMacs());
}

QString TBRNUtility::JoinMACAddresses(const QStringList &aAddresses)
{
    QString joined;
    for (const QString &address : aAddresses) {
        // Empty entries before the first non-empty one are dropped, but later ones are kept: {"",
        // "A", "", "B"} gives "A--B".
        if (joined.isEmpty())
            joined = address;
        else
            joined += QLatin1Char('-') + address;
    }
    return joined;
}

QString TBRNUtility::Md5Hex(const QString &aText)
{
    const QByteArray bytes = aText.toUtf8();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // If digesting fails, an empty text is answered rather than partial hex.
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, EVP_md5(), nullptr) != 1)
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}
