// The export's file name rule (what a user may type at the desk) and its
// folder, as tables; the writing against a real folder.

#include "JournalTestKit.h"
#include "journal/JournalExport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using P = TExportNameProblem;

// An absent or unreadable file reads as "(missing)", so a comparison shows what was expected
// instead of silently matching empty content.
QByteArray Read(const QString &aPath)
{
    QFile file(aPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

TEST(JournalExportName, ProposedFromThePeriod)
{
    EXPECT_EQ(ProposedExportName(QDate(2026, 12, 1), QDate(2026, 12, 14)), "alarms_2026-12-01_2026-12-14.csv");
    // When the period is a single day, the name carries one date only.
    EXPECT_EQ(ProposedExportName(QDate(2026, 3, 7), QDate(2026, 3, 7)), "alarms_2026-03-07.csv");
    // What is proposed is always accepted as it stands.
    const QString proposal = ProposedExportName(QDate(2026, 12, 1), QDate(2027, 1, 2));
    // Passing the proposal through CheckExportName must leave it unchanged.
    EXPECT_EQ(CheckExportName(proposal).FileName, proposal);
}

// Names are trimmed and get a lowercase ".csv" unless they already end in it in any case; a
// rejected name yields an empty FileName and a problem.
TEST(JournalExportName, OnlyOneFileOfTheFolderCanBeNamed)
{
    const struct {
        QString typed;
        QString fileName;
        P problem;
    } cases[] = {
        {"night shift", "night shift.csv", P::None},
        {"  night  ", "night.csv", P::None},
        {"night.csv", "night.csv", P::None},
        {"night.CSV", "night.csv", P::None},
        {"halvora.ini", "halvora.ini.csv", P::None}, // the suffix is fixed
        {"Nuit d'été – lit 7", "Nuit d'été – lit 7.csv", P::None},
        {"夜勤", "夜勤.csv", P::None},
        {"", {}, P::Empty},
        {"   ", {}, P::Empty},
        {".csv", {}, P::Empty},
        {"../halvora.ini", {}, P::PathSeparator},
        {"/etc/passwd", {}, P::PathSeparator},
        {"log/x", {}, P::PathSeparator},
        {"..\\halvora.ini", {}, P::PathSeparator},
        {"..", {}, P::ParentFolder},
        {"a..b", {}, P::ParentFolder},
        {"x.", {}, P::ParentFolder}, // x..csv
        {".hidden", {}, P::LeadingDot},
        {".halvora.ini", {}, P::LeadingDot},
        {"C:evil", {}, P::BadCharacter},
        {"a*b", {}, P::BadCharacter},
        {"what?", {}, P::BadCharacter},
        {"a<b>c", {}, P::BadCharacter},
        {"a|b", {}, P::BadCharacter},
        {"say \"hi\"", {}, P::BadCharacter},
        {"tab\there", {}, P::BadCharacter},
        {"line\nbreak", {}, P::BadCharacter},
        {QString("nul") + QChar(0) + "x", {}, P::BadCharacter},
        {QString("rtl") + QChar(0x202E) + "vsc.exe", {}, P::BadCharacter},
        {QString(251, u'a'), QString(251, u'a') + ".csv", P::None}, // 255 bytes
        {QString(252, u'a'), {}, P::TooLong},
        {QString(126, u'é'), {}, P::TooLong}, // 252 bytes in UTF-8 before ".csv"
    };
    // Both fields are checked each time, so a case with a problem also proves that no file name is
    // given.
    for (const auto &c : cases) {
        const TExportName name = CheckExportName(c.typed);
        EXPECT_EQ(name.Problem, c.problem) << c.typed.toStdString();
        EXPECT_EQ(name.FileName, c.fileName) << c.typed.toStdString();
    }
}

// A blank setting falls back to "export" below the settings folder, a relative setting is joined
// below it, an absolute one stands alone, and a trailing slash is dropped.
TEST(JournalExportName, FolderFromTheSettingBelowTheSettingsFolder)
{
    const struct {
        QString setting;
        QString settings;
        QString folder;
    } cases[] = {
        {"", "/opt/halvora/", "/opt/halvora/export"},
        {"  ", "/opt/halvora", "/opt/halvora/export"},
        {"csv", "/opt/halvora/", "/opt/halvora/csv"},
        {"reports/alarms/", "/opt/halvora/", "/opt/halvora/reports/alarms"},
        {"/srv/ward-exports/", "/opt/halvora/", "/srv/ward-exports"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JournalExportFolder(c.setting, c.settings), c.folder) << c.setting.toStdString();
}

TEST(JournalExportWrite, WritesInTheFolderAndReplacesOnlyAPlainFileWhenAsked)
{
    QTemporaryDir settings;
    const QString folder = settings.filePath("export");
    ASSERT_TRUE(QFile(settings.filePath("halvora.ini")).open(QIODevice::WriteOnly));

    // The folder is made at the first export.
    TExportResult first = WriteExportFile(folder, "a.csv", "one", false);
    // The folder does not exist before this call, so a Written outcome also shows that the folder
    // was created.
    EXPECT_EQ(first.Outcome, TExportOutcome::Written) << first.Error.toStdString();
    // The returned path is absolute and uses the platform's separators.
    EXPECT_EQ(first.Path, QDir::toNativeSeparators(QDir(folder).absoluteFilePath("a.csv")));
    EXPECT_EQ(Read(first.Path), "one");

    // Without the replace flag an existing file is left as it was and the outcome is Exists.
    EXPECT_EQ(WriteExportFile(folder, "a.csv", "two", false).Outcome, TExportOutcome::Exists);
    EXPECT_EQ(Read(first.Path), "one");
    EXPECT_EQ(WriteExportFile(folder, "a.csv", "two", true).Outcome, TExportOutcome::Written);
    EXPECT_EQ(Read(first.Path), "two");

    // A link planted in the folder is never written through, even when asked.
    ASSERT_TRUE(QFile::link(settings.filePath("halvora.ini"), QDir(folder).filePath("ini.csv")));
    ASSERT_TRUE(QDir(folder).mkdir("sub.csv"));
    for (const char *name : {"ini.csv", "sub.csv"})
        EXPECT_EQ(WriteExportFile(folder, name, "x", true).Outcome, TExportOutcome::NotReplaceable) << name;
    EXPECT_EQ(Read(settings.filePath("halvora.ini")), "");

    // Whoever calls it, nothing but a name of the folder is written.
    for (const char *name : {"../halvora.ini", "../b.csv", "/tmp/b.csv", "b"})
        EXPECT_EQ(WriteExportFile(folder, name, "x", true).Outcome, TExportOutcome::Failed) << name;
    EXPECT_EQ(Read(settings.filePath("halvora.ini")), "");
    // Nothing new appears beside the export folder after the refused writes.
    EXPECT_EQ(QDir(settings.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"export", "halvora.ini"}));
    // The export folder holds only the file that was written and the two planted entries.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
              QStringList({"a.csv", "ini.csv", "sub.csv"}));
}

TEST(JournalExportWrite, AFolderThatCannotBeMadeFailsWithItsReason)
{
    QTemporaryDir settings;
    QFile blocker(settings.filePath("export"));
    // With a plain file already at the folder's path, the folder cannot be made; the outcome is
    // Failed and the error names that path in native form.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    const TExportResult result = WriteExportFile(settings.filePath("export"), "a.csv", "x", false);
    EXPECT_EQ(result.Outcome, TExportOutcome::Failed);
    EXPECT_TRUE(result.Error.contains(QDir::toNativeSeparators(settings.filePath("export"))))
        << result.Error.toStdString();
}
