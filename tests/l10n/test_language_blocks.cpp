// Every language block against the English one: a translation may change
// words, never the format slots, line breaks or length its users rely on.
#include "l10n/StringTable.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

bool Unused(std::size_t aPosition)
{
    return aPosition == 25 || aPosition == 65;
}

QString Text(int aBlock, std::size_t aPosition)
{
    const char8_t *text = l10n::kLanguageBlocks[aBlock][aPosition];
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

QStringList Placeholders(const QString &aText)
{
    static const QRegularExpression slot(QStringLiteral("%[sd1-9]"));
    QStringList found;
    for (auto it = slot.globalMatch(aText); it.hasNext();)
        found << it.next().captured();
    return found;
}

// "&&" shows one "&" on a label; a single "&" would turn the next letter
// into a keyboard mnemonic instead.
bool AmpersandsPaired(const QString &aText)
{
    return !QString(aText).remove(QStringLiteral("&&")).contains(u'&');
}

} // namespace

TEST(LanguageBlocks, EnglishIsByteForByteTheReleasedTable)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (std::size_t position = 0; position < l10n::kReleasedStringCount; ++position) {
        const char8_t *text = l10n::kEnglishStrings[position];
        hash.addData(QByteArray::number(qulonglong(position)) + ':');
        if (text)
            hash.addData(QByteArrayView(reinterpret_cast<const char *>(text)));
        hash.addData(QByteArrayView("\n"));
    }
    EXPECT_EQ(hash.result().toHex(), "8fb31646370d85409227bc78e7c7f28f87f2e9a3f5001aa713874654975e3c6e");
}

TEST(LanguageBlocks, EveryBlockKeepsTheShapeOfEachEnglishText)
{
    for (int block = 1; block < l10n::kLanguageCount; ++block) {
        for (std::size_t position = 0; position < l10n::kStringCount; ++position) {
            const QString english = Text(0, position);
            const QString text = Text(block, position);
            SCOPED_TRACE(testing::Message()
                         << "block " << block + 1 << " position " << position << ": " << text.toStdString());
            EXPECT_EQ(text.isEmpty(), Unused(position));
            EXPECT_LE(text.size(), l10n::kMaxTextLength);
            EXPECT_EQ(Placeholders(text), Placeholders(english));
            EXPECT_EQ(text.count(QStringLiteral("\\n")), english.count(QStringLiteral("\\n")));
            EXPECT_TRUE(AmpersandsPaired(text));
        }
    }
}

TEST(LanguageBlocks, ASpaceThatJoinsTextsIsKept)
{
    // Texts such as "Take charge by " + user + " at " + time are glued to
    // values; losing the space runs the words together.
    for (int block = 1; block < l10n::kLanguageCount; ++block) {
        for (std::size_t position = 0; position < l10n::kStringCount; ++position) {
            const QString english = Text(0, position);
            const QString text = Text(block, position);
            if (english.isEmpty())
                continue;
            EXPECT_EQ(text.startsWith(u' '), english.startsWith(u' ')) << block + 1 << "/" << position;
            EXPECT_EQ(text.endsWith(u' '), english.endsWith(u' ')) << block + 1 << "/" << position;
        }
    }
}
