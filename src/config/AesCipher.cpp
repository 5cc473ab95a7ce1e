/*
 * Encrypts and decrypts texts with AES-256 through OpenSSL's EVP interface, with the cipher text
 * carried as hexadecimal. Both public functions check the key length first and then hand the bytes
 * to Run, which does the whole cipher pass in one context. Any failure comes back as a
 * TCipherResult with an empty text and a fixed message.
 */
#include "config/AesCipher.h"

#include <openssl/evp.h>

#include <memory>

namespace {

struct CtxFree {
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

constexpr int KeyBytes = 32;
constexpr int BlockBytes = 16;

// Builds a failed result with an empty text and the message as error, so ok() reports false.
TCipherResult Failure(const char *text)
{
    return {QString(), QString::fromLatin1(text)};
}

// Accepts only 0-9, A-F and a-f. An empty text passes, so the caller checks for emptiness itself.
bool IsHex(const QString &text)
{
    for (QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

// Runs one whole encryption or decryption; false on any cipher failure.
bool Run(const QByteArray &key, bool encrypt, const QByteArray &in, QByteArray &out)
{
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return false;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, k, nullptr, encrypt ? 1 : 0) != 1)
        return false;
    // Padding adds at most one block, so the input size plus 16 bytes is room enough for Update
    // and Final together.
    out.resize(in.size() + BlockBytes);
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    int written = 0;
    int last = 0;
    if (EVP_CipherUpdate(
            ctx.get(), o, &written, reinterpret_cast<const unsigned char *>(in.constData()), int(in.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), o + written, &last) != 1)
        return false;
    // Keeps only what Update and Final wrote. On decryption the padding is stripped, so this is
    // shorter than the input.
    out.resize(written + last);
    return true;
}

} // namespace

TCipherResult AesEncryptHex(const QByteArray &key, const QString &plain)
{
    if (key.size() != KeyBytes)
        return Failure("The cipher key must be 32 bytes long");
    QByteArray out;
    if (!Run(key, true, plain.toUtf8(), out))
        return Failure("Encryption failed");
    return {QString::fromLatin1(out.toHex().toUpper()), QString()};
}

TCipherResult AesDecryptHex(const QByteArray &key, const QString &hex)
{
    if (key.size() != KeyBytes)
        return Failure("The cipher key must be 32 bytes long");
    const QString trimmed = hex.trimmed();
    // One 16-byte block is 32 hex digits, so 64 digits make two blocks while 40 are refused before
    // OpenSSL sees them.
    if (trimmed.isEmpty() || trimmed.size() % (2 * BlockBytes) != 0 || !IsHex(trimmed))
        return Failure("The encrypted text is not a whole number of hexadecimal cipher blocks");
    QByteArray out;
    if (!Run(key, false, QByteArray::fromHex(trimmed.toLatin1()), out))
        return Failure("The encrypted text does not decrypt with the configured key");
    return {QString::fromUtf8(out), QString()};
}
