#pragma once
// AES-256 in ECB mode with PKCS#7 padding over the UTF-8 bytes of a text, the
// cipher text written as upper-case hexadecimal: the format of the stored
// passwords and of the encrypted configuration images.
#include <QByteArray>
#include <QString>

struct TCipherResult {
    QString text;
    QString error; // empty on success; never holds the key or the plain text

    bool ok() const { return error.isEmpty(); }
};

TCipherResult AesEncryptHex(const QByteArray &key, const QString &plain);
TCipherResult AesDecryptHex(const QByteArray &key, const QString &hex);
