/*
 * Checks the localized string table and how a language offset is chosen. Text is read with
 * GetString(offset, position), where each language block starts at a multiple of 1000; positions
 * outside the table, and unused ones, give empty text. GetOffset maps language names, codes and
 * locale names to a block, with English as the fallback. ChooseLanguageOffset prefers a non-blank
 * setting over the desktop list. One test moves the current folder so that the global logger's
 * file, which records ChooseOffset's warnings, lands in a temporary folder and can be read back.
 */
#include "l10n/LanguageChoice.h"
#include "l10n/StringTable.h"
#include "l10n/fmResourceLocalizer.h"
#include "logging/uLogger.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Offset of the English block; text() reads positions relative to it.
constexpr int kEnglish = TDAResourceLocalizer::kEnglishOffset;

QString text(int position)
{
    return TDAResourceLocalizer::GetString(kEnglish, position);
}
} // namespace

// The samples cover plain labels, leading and trailing spaces, embedded quotes, a doubled
// ampersand and printf-style %s placeholders, all of them stored verbatim.
TEST(StringTable, TextsAtTheirPositions)
{
    const struct {
        int position;
        const char *text;
    } cases[] = {
        {0, "English"},
        {1, "Save"},
        {24, "Clear all alarms"},
        {26, "Help"},
        {43, "Corvane"},
        {64, "Hide Patient Name"},
        {66, "Password"},
        {75, "50% - volume"},
        {119, "Bed List"},
        {129, "Halvora version is not compatible with Corvane Server version"},
        {160, "Detail and Status of the "},
        {165, " at "},
        {170, "- Click on: \"IMPORT BEDS LIST\" to get the beds list from the configuration."},
        {175, "  - use \"drag&&drop\" to move the bed in the correct position"},
        {180, "\"Restore computer sound if muted\" and \"Set volume sound\" are not available in this machine"},
        {201, "Bed %s already present, deleted in position %s"},
        {221, "%s not found"},
    };
    // Streaming the position makes a failure name the entry that differs.
    for (const auto &c : cases)
        EXPECT_EQ(text(c.position), QString::fromUtf8(c.text)) << c.position;
}

// Walks every position below kStringCount. Positions 25 and 65 are the only gaps and must stay
// empty; every other position must be non-empty and no longer than kMaxTextLength.
TEST(StringTable, EveryUsedPositionHasAShortText)
{
    int used = 0;
    for (int position = 0; position < int(l10n::kStringCount); ++position) {
        const QString t = text(position);
        if (position == 25 || position == 65) {
            EXPECT_TRUE(t.isEmpty()) << position;
            continue;
        }
        EXPECT_FALSE(t.isEmpty()) << position;
        EXPECT_LE(t.size(), l10n::kMaxTextLength) << position;
        ++used;
    }
    // The count ends at kStringCount - 2 only while exactly the two gaps exist. Filling a gap or
    // emptying another position breaks both this count and the gap check above.
    EXPECT_EQ(used, int(l10n::kStringCount) - 2);
}

// Several cases give empty text rather than an error: positions out of range (negative,
// kStringCount, 500), the two gaps, offset 8000 past the seven blocks, and offset 0 below the
// first block.
TEST(StringTable, MissingIdentifiersGiveEmptyText)
{
    const struct {
        int offset, position;
    } cases[] = {{kEnglish, 500},
                 {kEnglish, 65},
                 {kEnglish, 25},
                 {kEnglish, int(l10n::kStringCount)},
                 {kEnglish, -1},
                 {2000, 65},
                 {8000, 1},
                 {0, 0},
                 {0, 999}};
    for (const auto &c : cases)
        EXPECT_TRUE(TDAResourceLocalizer::GetString(c.offset, c.position).isEmpty()) << c.offset << "+" << c.position;
}

// Block i, counted from 0, starts at (i + 1) * 1000, and its position 0 holds the language's own
// name. For example, i = 5 gives offset 6000 and the Japanese name.
TEST(StringTable, EachLanguageBlockNamesItsLanguage)
{
    const char *names[] = {"English", "Italiano", "Svenska", "Hrvatski", "Deutsch", "日本語", "Français"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(TDAResourceLocalizer::GetString((i + 1) * 1000, 0), QString::fromUtf8(names[i]));
}

TEST(StringTable, LineBreakMarkersBecomeLinesInMessages)
{
    EXPECT_EQ(text(151), "Configuration updated!\\n\\nRestart Halvora?"); // stored as backslash + n
    // MessageText turns each backslash-n pair into a real newline. Two markers in a row therefore
    // give an empty middle line when the result is split.
    EXPECT_EQ(TDAResourceLocalizer::MessageText(text(151)).split('\n'),
              QStringList({"Configuration updated!", "", "Restart Halvora?"}));
    // The %s placeholder passes through unchanged; only the line-break marker is converted.
    EXPECT_EQ(TDAResourceLocalizer::MessageText(text(218)),
              "The configuration changes will be saved and %s will be restarted.\nSave the changes?");
}

// Block names match case-insensitively, including non-ASCII letters such as FRANÇAIS, and so do
// two- and three-letter codes. Locale names match by the language part before _ or -, and
// surrounding spaces are ignored. Anything else gives 1000: a language with no block, C, POSIX,
// empty text, a longer word such as Deutschland, a single letter, or a leading underscore.
TEST(ResourceLocalizer, OffsetOfALanguageByNameCodeOrLocale)
{
    const struct {
        const char *language;
        int offset;
    } cases[] = {
        // block names as the table spells them, in any case
        {"English", 1000},
        {"Italiano", 2000},
        {"svenska", 3000},
        {"HRVATSKI", 4000},
        {"Deutsch", 5000},
        {"日本語", 6000},
        {"FRANÇAIS", 7000},
        // two- and three-letter codes, the abbreviated names of the system
        {"it", 2000},
        {"sv", 3000},
        {"hr", 4000},
        {"de", 5000},
        {"ja", 6000},
        {"fr", 7000},
        {"en", 1000},
        {"ITA", 2000},
        {"DEU", 5000},
        {"ger", 5000},
        {"JPN", 6000},
        {"fre", 7000},
        {"SWE", 3000},
        // locale names of a desktop session
        {"de_AT.UTF-8", 5000},
        {"ja-JP", 6000},
        {"fr_CA@euro", 7000},
        {" it ", 2000},
        // languages without a block, and names that are none
        {"es", 1000},
        {"es_ES.UTF-8", 1000},
        {"C", 1000},
        {"POSIX", 1000},
        {"", 1000},
        {"Deutschland", 1000},
        {"d", 1000},
        {"_de", 1000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TDAResourceLocalizer::GetOffset(QString::fromUtf8(c.language)), c.offset) << c.language;
}

// A non-blank setting is always used, even when it names no block, and then gives English. A blank
// or all-space setting falls back to the desktop list, where the first entry with a block wins; if
// none has a block, the result is English.
TEST(ResourceLocalizer, SettingWinsOverTheDesktopLanguage)
{
    const struct {
        const char *setting;
        QStringList desktop;
        int offset;
    } cases[] = {
        {"", {"de-DE", "en-US"}, 5000},
        {"", {"es-ES", "fr-FR"}, 7000}, // the first desktop language the table has
        {"", {"es-ES"}, 1000},
        {"", {}, 1000},
        {"  ", {"it-IT"}, 2000},
        {"ja", {"de-DE"}, 6000},
        {"Svenska", {}, 3000},
        {"es", {"de-DE"}, 1000}, // a set language without a block is English, not the desktop's
    };
    for (const auto &c : cases)
        EXPECT_EQ(l10n::ChooseLanguageOffset(QString::fromUtf8(c.setting), c.desktop), c.offset)
            << c.setting << " / " << c.desktop.join(',').toStdString();
}

// A set language without a block is English, and the error log says so
// once for each such value.
TEST(ResourceLocalizer, AnUnknownSetLanguageIsLoggedOnce)
{
    // QTemporaryDir deletes the folder at the end of the test, after the previous current folder
    // has been restored.
    QTemporaryDir dir; // the process's log goes below the current folder
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const struct {
        const char *setting;
        int offset;
    } choices[] = {
        {"Klingon", 1000},
        {"de", 5000},
        {" Klingon ", 1000},
        {"Deutsch", 5000},
        {"es_ES.UTF-8", 1000},
        {"Klingon", 1000},
        {"ja-JP", 6000},
        {"", 0},
    };
    // An expected offset of 0 marks a choice whose result is not checked. The empty setting is
    // still passed so that the log can show it adds no line.
    for (const auto &c : choices) {
        const int offset = TDAResourceLocalizer::ChooseOffset(QString::fromUtf8(c.setting));
        if (c.offset) {
            EXPECT_EQ(offset, c.offset) << c.setting;
        }
    }
    // Choices made before the logger starts are held. Initialize with filter E writes them, and
    // Finalize closes the file so that it can be read.
    TGlobalLogger::Global()->Initialize(QStringLiteral("HLV"), QStringLiteral("E"));
    TGlobalLogger::Global()->Finalize();

    QStringList lines;
    const QDir logs(dir.filePath(QStringLiteral("log")));
    for (const QString &name : logs.entryList(QDir::Files)) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            lines += QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    QDir::setCurrent(previous);
    // The unknown name is logged once although it is chosen three times, the padded spelling
    // counting as the same value. es_ES.UTF-8 gets its own line, while known languages and the
    // empty setting add nothing.
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].endsWith(
        QStringLiteral("] [SETTING] LANGUAGE=Klingon names no language of the station: English is shown")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("LANGUAGE=es_ES.UTF-8 names no language"))) << lines[1].toStdString();
}

TEST(ResourceLocalizer, AbbreviatedLanguageNameHasThreeCapitals)
{
    // The abbreviated language name comes back as three capital letters. An unrecognized type
    // value gives empty text.
    const QString abbrev = TDAResourceLocalizer::GetWindowsLanguage(TDAResourceLocalizer::LOCALE_SABBREVLANGNAME);
    EXPECT_EQ(abbrev.size(), 3);
    EXPECT_EQ(abbrev, abbrev.toUpper());
    EXPECT_TRUE(TDAResourceLocalizer::GetWindowsLanguage(0x7777).isEmpty());
}
