// The INI layer: lookups without regard to case, defaults, the read limit,
// writes that keep the rest of the file byte for byte in its own encoding,
// files that cannot be read, and refused or failing writes.
#include "ConfigTestSupport.h"
#include "config/IniFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

using namespace halvora::test;

// Each test gets a fresh temporary folder that is removed when the test ends.
class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    // tmp is declared before name, so it is constructed first and its path is ready here.
    QString name = tmp.path() + QStringLiteral("/test.ini");
};

TEST_F(IniFileTest, ReadsWithoutRegardToCaseAndGivesDefaultsForWhatIsMissing)
{
    // Keys and values are trimmed of surrounding spaces, and the same key under another section
    // does not leak into this one.
    WriteText(name, "; comment\n[Setting]\n  Debug = 3 \nEMPTY=\n[other]\nDEBUG=9\n");
    const TIniFile ini(name);
    EXPECT_EQ(ini.ReadString("SETTING", "debug", "0"), "3");
    // An empty value comes back empty rather than being replaced by the default.
    EXPECT_EQ(ini.ReadString("setting", "EMPTY", "x"), "");
    EXPECT_EQ(ini.ReadString("SETTING", "MISSING", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadString("NOSECTION", "DEBUG", "dflt"), "dflt");
    EXPECT_TRUE(ini.SectionExists("OTHER"));
    // ReadSection keeps the keys' spelling from the file and their file order.
    EXPECT_EQ(ini.ReadSection("setting"), QStringList({"Debug", "EMPTY"}));
}

TEST_F(IniFileTest, ReadValuesAreCutAt2047Characters)
{
    WriteText(name, "[S]\nK=" + QByteArray(5000, 'a') + "\n");
    // 5000 characters in the file come back as 2047.
    EXPECT_EQ(TIniFile(name).ReadString("S", "K", "").size(), 2047);
}

TEST_F(IniFileTest, WritesReachTheFileAtOnceAndKeepEverythingElse)
{
    WriteText(name, "; head\r\n[A]\r\nx=1\r\n; about B\r\n[B]\r\ny=2\r\n");
    TIniFile ini(name);
    ini.WriteString("a", "X", "10");    // existing key, other case
    ini.WriteString("A", "z", "new");   // new key in an existing section
    ini.WriteString("C", "w", "é ünï"); // new section, UTF-8
    // The existing key is rewritten in place with the caller's spelling X; the new key goes after
    // A's last key, before the comment that precedes [B]; the new section is appended after a
    // blank line; every new line ends in CRLF as the file's do.
    EXPECT_EQ(ReadText(name),
              QByteArray("; head\r\n[A]\r\nX=10\r\nz=new\r\n; about B\r\n[B]\r\ny=2\r\n\r\n[C]\r\nw=é ünï\r\n"));
    EXPECT_EQ(TIniFile(name).ReadString("c", "W", ""), QString::fromUtf8("é ünï"));
}

TEST_F(IniFileTest, AValueCannotPlantKeysWithLineBreaks)
{
    TIniFile ini(name);
    // The line breaks become spaces, so the whole value stays on the PIN line and no [SETTING]
    // section appears.
    ini.WriteString("CORVANE", "PIN", "12\n[SETTING]\nPSW=x");
    const TIniFile again(name);
    EXPECT_FALSE(again.SectionExists("SETTING"));
    EXPECT_EQ(again.ReadString("CORVANE", "PIN", ""), "12 [SETTING] PSW=x");
}

// Refused whatever the user's rights; the exception names the file and the
// system's reason, which the station shows.
TEST_F(IniFileTest, ARefusedWriteRaisesWithItsReasonAndLeavesTheFileAsItWas)
{
    const QByteArray before = "[CORVANE]\nIP=10.1.2.3\n";
    const struct {
        const char *kind;
        std::function<QString()> make; // the file's name
        const char *reason;
        // When set, the file-size limit in bytes that FileSizeCap applies during the write; before
        // plus 8 bytes fits the old file but not the 4096-character value.
        std::optional<rlim_t> cap = std::nullopt;
    } cases[] = {
        {"a folder in its place",
         [&] {
             QDir().mkpath(name);
             return name;
         },
         "directory"},
        {"its folder missing", [&] { return tmp.path() + QStringLiteral("/gone/test.ini"); }, "No such file"},
        {"a disk that fills",
         [&] {
             WriteText(name, before);
             return name;
         },
         "too large",
         before.size() + 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        // Clears both a file and a folder left by the previous case.
        QFile::remove(name);
        QDir(name).removeRecursively();
        const QString fileName = c.make();
        TIniFile ini(fileName);
        std::optional<FileSizeCap> cap;
        if (c.cap)
            cap.emplace(*c.cap);
        try {
            ini.WriteString("S", "K", QString(4096, 'v'));
            ADD_FAILURE() << "no exception";
        } catch (const EIniWrite &e) {
            EXPECT_EQ(e.FileName(), fileName);
            EXPECT_TRUE(e.Reason().contains(QLatin1String(c.reason), Qt::CaseInsensitive)) << e.what();
            // what() is "Unable to write to", the file name, a colon and the reason.
            EXPECT_EQ(QString::fromUtf8(e.what()), "Unable to write to " + fileName + ": " + e.Reason());
        }
        // The cap is lifted before the checks so the reads below are not limited.
        cap.reset();
        // A failed write also leaves the content held in memory unchanged.
        EXPECT_FALSE(ini.ValueExists("S", "K"));
        // Only the capped case has an earlier file whose bytes can be compared.
        if (c.cap) {
            EXPECT_EQ(ReadText(name), before);
        }
    }
}

// What a missing file would have been made from reads in its place until a
// write makes the file, whole.
TEST_F(IniFileTest, AMissingFileReadsAsItsStandInAndItsFirstWriteMakesItWhole)
{
    const QByteArray defaults = "; shipped\n[CORVANE]\nIP=\n[LAYOUT_1]\nSOUND_ACTIVE=1\n";
    // defaults is the content read in place of the file while it is missing.
    TIniFile ini(name, defaults);
    EXPECT_EQ(ini.ReadString("LAYOUT_1", "SOUND_ACTIVE", ""), "1");
    // Reading alone creates nothing on disk.
    EXPECT_FALSE(QFileInfo::exists(name));
    ini.WriteString("CORVANE", "IP", "10.1.2.3");
    // The first write saves the defaults with the change, comments included.
    EXPECT_EQ(ReadText(name), "; shipped\n[CORVANE]\nIP=10.1.2.3\n[LAYOUT_1]\nSOUND_ACTIVE=1\n");
    EXPECT_EQ(TIniFile(name, "[CORVANE]\nIP=other\n").ReadString("CORVANE", "IP", ""), "10.1.2.3")
        << "an existing file is read, never its stand-in";
}

TEST_F(IniFileTest, AByteOrderMarkIsNotPartOfTheFirstSection)
{
    WriteText(name, "\xEF\xBB\xBF[SETTING]\nDEBUG=2\n");
    // The UTF-8 byte order mark is skipped, so the first line is still read as [SETTING].
    EXPECT_EQ(TIniFile(name).ReadString("SETTING", "DEBUG", "0"), "2");
}

// Mangled text still reads; binary bytes make the file unreadable (the
// unreadable entries below).
TEST_F(IniFileTest, MangledContentReadsWithoutFailing)
{
    WriteText(name,
              QByteArray("\xff\xfe") + "garbage\n=novalue\n[unclosed\nkey=before any section\n[S]\nK=1\n[S]\nK=2\n");
    const TIniFile ini(name);
    EXPECT_FALSE(ini.Unreadable());
    // With [S] given twice, the first K wins.
    EXPECT_EQ(ini.ReadString("S", "K", ""), "1");
    // A key before any section cannot be reached through an empty section name.
    EXPECT_EQ(ini.ReadString("", "key", "d"), "d");
}

TEST_F(IniFileTest, AWriteChangesOnlyTheBytesOfTheLineItWritesInTheFilesOwnEncoding)
{
    const QByteArray cp1252 =
        "; nota \x80\r\n[CORVANE]\r\nDEPARTMENT=Reparto Pediatri\xE0\r\nIP=1.2.3.4\r\n[X]\r\nk=\x81\x8D";
    // A BOM does not force UTF-8 when the bytes are not UTF-8; è and € are written as E8 and 80;
    // one character outside the code page re-encodes the whole file as UTF-8, the comment's 80
    // becoming E2 82 AC, while line ends and the unended last line stay.
    const struct {
        const char *what;
        QByteArray before;
        const char *section, *key;
        QString value;
        QByteArray after;
    } cases[] = {
        {"UTF-8 with a byte order mark, mixed line ends and an unended last line",
         "\xEF\xBB\xBF[A]\r\nx=1\ny=\xC3\xA9\r\nlast=1",
         "A",
         "x",
         "2",
         "\xEF\xBB\xBF[A]\r\nx=2\ny=\xC3\xA9\r\nlast=1"},
        {"Windows-1252 behind a byte order mark",
         "\xEF\xBB\xBF[A]\nv=caf\xE9\n",
         "A",
         "x",
         "1",
         "\xEF\xBB\xBF[A]\nv=caf\xE9\nx=1\n"},
        {"a key added after an unended last line", "[A]\nlast=1", "A", "new", "v", "[A]\nlast=1\nnew=v\n"},
        {"Windows-1252: the other lines keep their bytes",
         cp1252,
         "CORVANE",
         "IP",
         "10.0.0.9",
         QByteArray(cp1252).replace("IP=1.2.3.4", "IP=10.0.0.9")},
        {"Windows-1252: a written value in the code page",
         cp1252,
         "CORVANE",
         "DEPARTMENT",
         QString::fromUtf8("Cardiologia \xC3\xA8 \xE2\x82\xAC"),
         QByteArray(cp1252).replace("Reparto Pediatri\xE0", "Cardiologia \xE8 \x80")},
        {"Windows-1252: a character the code page lacks turns the file into UTF-8",
         cp1252,
         "X",
         "k",
         QString::fromUtf8("Łódź"),
         "; nota \xE2\x82\xAC\r\n[CORVANE]\r\nDEPARTMENT=Reparto Pediatri\xC3\xA0\r\nIP=1.2.3.4\r\n[X]\r\n"
         "k=Łódź"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(name, c.before);
        TIniFile ini(name);
        ini.WriteString(c.section, c.key, c.value);
        EXPECT_EQ(ReadText(name), c.after);
        // Reading the file back must give exactly the value written.
        EXPECT_EQ(TIniFile(name).ReadString(c.section, c.key, ""), c.value);
    }
}

TEST_F(IniFileTest, AFileThatIsNotUtf8IsReadInTheWindowsCodePage)
{
    WriteText(name, "[CORVANE]\nDEPARTMENT=Reparto Pediatri\xE0\n[X]\nk=\x80\x81\x9F\n");
    const TIniFile ini(name);
    // The encoding is chosen because the bytes are not valid UTF-8.
    EXPECT_EQ(ini.Encoding(), TIniFile::TEncoding::Windows1252);
    EXPECT_EQ(ini.ReadString("CORVANE", "DEPARTMENT", ""), QString::fromUtf8("Reparto Pediatri\xC3\xA0"));
    // 80, 81 and 9F read as €, U+0081 and Ÿ, so a byte the code page leaves undefined becomes the
    // character with the same number.
    EXPECT_EQ(ini.ReadString("X", "k", ""), QString::fromUtf8("\xE2\x82\xAC\xC2\x81\xC5\xB8"));
}

TEST_F(IniFileTest, AFileThatExistsButCannotBeReadIsNeverWritten)
{
    const QByteArray content = "[CORVANE]\nIP=10.1.1.1\n";
    int made = 0;
    // Each entry makes a file from content in one unreadable way; make returns false where that
    // way cannot be produced, and the entry is skipped.
    for (const UnreadableEntry &entry : UnreadableEntries(content)) {
        SCOPED_TRACE(entry.kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("test.ini");
        if (!entry.make(path))
            continue;
        ++made;
        TIniFile ini(path);
        EXPECT_TRUE(ini.Unreadable());
        EXPECT_FALSE(ini.ReadError().isEmpty());
        EXPECT_FALSE(ini.ValueExists("CORVANE", "IP"));
        // The write is refused although a file exists, so nothing replaces it.
        EXPECT_THROW(ini.WriteString("LAYOUT_1", "HTML_PUMP_TILE", "x"), EIniWrite);
        // keepsFile tells whether the entry leaves a regular file at path.
        EXPECT_EQ(QFileInfo(path).isFile(), entry.keepsFile);
        // Permissions are restored so the bytes can be read back and the temporary folder removed.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        if (entry.keepsFile) {
            EXPECT_EQ(ReadText(path), entry.bytes);
        }
        // No save leftover may remain beside the file.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{"test.ini"});
    }
    // At least two kinds must be producible on this system for the test to cover anything.
    EXPECT_GE(made, 2);
}

TEST_F(IniFileTest, ASaveThatFailsPartWayLeavesTheOldFileWholeAndNoLeftover)
{
    const QByteArray before = "[CORVANE]\nIP=10.1.2.3\nDEPARTMENT=ICU\nPIN=77\n[1,1]\nBED=A1\n";
    WriteText(name, before);
    TIniFile ini(name);
    {
        const FileSizeCap cap(before.size() + 8); // as a disk that fills during the save
        // 4096 characters overflow the 8 spare bytes partway through the save.
        EXPECT_THROW(ini.WriteString("LAYOUT_1", "HTML_PUMP_TILE", QString(4096, 'x')), EIniWrite);
    }
    EXPECT_EQ(ReadText(name), before);
    EXPECT_FALSE(ini.ValueExists("LAYOUT_1", "HTML_PUMP_TILE"));
    // Only test.ini remains, so the partly written copy was removed.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"test.ini"});
}

TEST_F(IniFileTest, OnlyLeftoversOfOurOwnSavesAreRemoved)
{
    // Both match a save leftover: test.ini.saving- with six lowercase letters or digits, in the
    // second case followed by a dot and six more characters.
    const QStringList leftovers = {"test.ini.saving-ab12cd", "test.ini.saving-0000zz.Qx9ZkA"};
    // Each name differs from a leftover in one way: five or seven characters, upper case, a .bak
    // suffix, another file's name, a prefix, or no .saving- part at all.
    const QStringList others = {
        "test.ini",
        "test.ini.backup",
        "test.ini.saving-ab12c",
        "test.ini.saving-ab12cde",
        "test.ini.saving-AB12CD",
        "test.ini.saving-ab12cd.bak",
        "other.ini.saving-ab12cd",
        "xtest.ini.saving-ab12cd",
    };
    for (const QString &file : leftovers + others)
        WriteText(tmp.filePath(file), "x");
    QDir().mkpath(tmp.filePath("test.ini.saving-zz99zz")); // a folder is not ours
    // Returns the full paths it removed, in an order the test does not rely on, hence the sort.
    QStringList removed = TIniFile::RemoveSaveLeftovers(name);
    removed.sort();
    // After sorting, the 0000zz name comes before ab12cd.
    EXPECT_EQ(removed, QStringList({tmp.filePath(leftovers[1]), tmp.filePath(leftovers[0])}));
    QStringList remaining = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QStringList expected = others + QStringList{"test.ini.saving-zz99zz"};
    remaining.sort();
    expected.sort();
    EXPECT_EQ(remaining, expected);
}
