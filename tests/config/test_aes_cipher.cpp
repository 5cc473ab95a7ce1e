// The cipher against vectors made by the openssl command (data/).
#include "config/AesCipher.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
const QByteArray Key = "qorv7b2mxa91tz3kpl0we5yh8nc4dsfu";
}

// Each line of the vector file holds the plain text and the expected hex, separated by a tab. A
// written "\n" in the plain text is turned into a real newline before use.
TEST(AesCipher, MatchesOpensslVectorsBothWays)
{
    QFile file(QStringLiteral(HALVORA_CONFIG_TEST_DATA "/cipher_vectors.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    int vectors = 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\t');
        ASSERT_EQ(fields.size(), 2);
        const QString plain = QString::fromUtf8(fields[0]).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        const QString hex = QString::fromLatin1(fields[1]);
        SCOPED_TRACE(plain.toStdString());
        const TCipherResult encrypted = AesEncryptHex(Key, plain);
        ASSERT_TRUE(encrypted.ok());
        EXPECT_EQ(encrypted.text, hex);
        // Padding always adds at least one block. For example, 15 UTF-8 bytes give 32*(0+1) = 32
        // hex digits, and 16 bytes give 32*(1+1) = 64.
        EXPECT_EQ(encrypted.text.size(), 32 * (plain.toUtf8().size() / 16 + 1));
        EXPECT_EQ(AesDecryptHex(Key, hex).text, plain);
        // Decryption accepts the hex in either letter case.
        EXPECT_EQ(AesDecryptHex(Key, hex.toLower()).text, plain);
        ++vectors;
    }
    // Makes a missing or empty vector file fail instead of passing with no checks.
    EXPECT_GE(vectors, 5);
}

TEST(AesCipher, RefusesWhatIsNotCipherTextWithAMessageAndNoText)
{
    const QString otherKeyText = AesEncryptHex("0123456789abcdef0123456789abcdef", "403172").text;
    // The inputs are: plain digits, an empty text, hex shorter than one block, a block with a
    // non-hex character, and valid cipher text made under a different key.
    for (const QString &bad : {QStringLiteral("403172"),
                               QStringLiteral(""),
                               QStringLiteral("F56408C6D0E2EBB7"),
                               QStringLiteral("Z56408C6D0E2EBB7ED0DEF66AA2DD6CB"),
                               otherKeyText}) {
        SCOPED_TRACE(bad.toStdString());
        const TCipherResult result = AesDecryptHex(Key, bad);
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.text.isEmpty());
        // A refusal's message must never contain the key.
        EXPECT_FALSE(result.error.contains(QString::fromLatin1(Key)));
    }
    // Encryption also refuses a key shorter than 32 bytes.
    EXPECT_FALSE(AesEncryptHex("short", "x").ok());
}
