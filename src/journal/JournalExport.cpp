/*
 * Checks export file names and writes export files into one folder. CheckExportName normalises
 * what was typed and refuses names that could leave the folder or fail on other systems; ProblemOf
 * gives the first problem found. WriteExportFile checks the name again and makes the folder. It
 * refuses links, anything but a plain file and, unless asked, existing files, then writes through
 * a QSaveFile. Outcomes and errors are returned in TExportResult.
 */
#include "journal/JournalExport.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

const QString kSuffix = QStringLiteral(".csv");
constexpr qsizetype kMaxNameBytes = 255;

bool BadCharacter(QChar aChar)
{
    // Reserved on the other systems a copied file may travel to, and
    // anything that would not read as a name.
    static const QString kReserved = QStringLiteral(":*?\"<>|");
    // Control, format, and line or paragraph separator characters are always refused; any other
    // character only when it is one of the reserved ones.
    switch (aChar.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return kReserved.contains(aChar);
    }
}

TExportNameProblem ProblemOf(const QString &aFileName)
{
    // The checks run in this order and the first that applies is returned, so a name with both a
    // slash and ".." reports PathSeparator.
    if (aFileName.contains(u'/') || aFileName.contains(u'\\'))
        return TExportNameProblem::PathSeparator;
    // Any ".." anywhere is refused, so "a..b.csv" is too, not only a parent folder.
    if (aFileName.contains(QStringLiteral("..")))
        return TExportNameProblem::ParentFolder;
    if (aFileName.startsWith(u'.'))
        return TExportNameProblem::LeadingDot;
    if (std::any_of(aFileName.begin(), aFileName.end(), BadCharacter))
        return TExportNameProblem::BadCharacter;
    // Counted in UTF-8 bytes, so a name of 128 two-byte letters plus ".csv" (260 bytes) is too
    // long.
    if (aFileName.toUtf8().size() > kMaxNameBytes)
        return TExportNameProblem::TooLong;
    return TExportNameProblem::None;
}

} // namespace

QString JournalExportFolder(const QString &aSetting, const QString &aSettingsFolder)
{
    const QString setting = aSetting.trimmed();
    // An absolute setting is kept as it is; a relative one is taken under aSettingsFolder, and
    // cleanPath resolves "." and ".." parts.
    return QDir::cleanPath(
        QDir(aSettingsFolder).absoluteFilePath(setting.isEmpty() ? QStringLiteral("export") : setting));
}

QString ProposedExportName(const QDate &aFrom, const QDate &aTo)
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    // Example: the same day twice gives alarms_yyyy-MM-dd.csv; two different days give both dates
    // joined by an underscore.
    const QString period = aFrom == aTo ? aFrom.toString(format) : aFrom.toString(format) + u'_' + aTo.toString(format);
    return QStringLiteral("alarms_") + period + kSuffix;
}

TExportName CheckExportName(const QString &aTyped, const QString &aSuffix)
{
    QString stem = aTyped.trimmed();
    // Example: "  Report.CSV " is trimmed, loses its suffix whatever its case, and comes back as
    // "Report.csv".
    if (stem.endsWith(aSuffix, Qt::CaseInsensitive))
        stem.chop(aSuffix.size());
    // Trimmed again so a stem of blanks before the suffix, as in "  .csv", counts as empty.
    if (stem.trimmed().isEmpty())
        return {{}, TExportNameProblem::Empty};
    const QString fileName = stem + aSuffix;
    if (const TExportNameProblem problem = ProblemOf(fileName); problem != TExportNameProblem::None)
        return {{}, problem};
    return {fileName, TExportNameProblem::None};
}

TExportResult WriteExportFile(const QString &aFolder, const QString &aFileName, const QByteArray &aBytes, bool aReplace)
{
    const QDir folder(aFolder);
    TExportResult result;
    result.Path = QDir::toNativeSeparators(folder.absoluteFilePath(aFileName));
    // Checked again here: this function must not write anywhere else
    // whoever calls it.
    if (CheckExportName(aFileName).FileName != aFileName &&
        CheckExportName(aFileName, QStringLiteral(".pdf")).FileName != aFileName) {
        result.Error = QStringLiteral("not a file name of the export folder");
        return result;
    }
    if (!folder.mkpath(QStringLiteral("."))) {
        result.Error = QStringLiteral("the folder %1 cannot be made").arg(QDir::toNativeSeparators(aFolder));
        return result;
    }
    const QFileInfo existing(folder.absoluteFilePath(aFileName));
    // A link is refused even when it points to a plain file, so the write cannot follow it out of
    // the folder.
    if (existing.isSymLink() || (existing.exists() && !existing.isFile())) {
        result.Outcome = TExportOutcome::NotReplaceable;
        return result;
    }
    if (existing.exists() && !aReplace) {
        result.Outcome = TExportOutcome::Exists;
        return result;
    }
    QSaveFile file(existing.filePath());
    // Without the direct-write fallback the bytes go to a temporary file that commit renames over
    // the target; where that cannot be done, the write fails instead of writing in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(aBytes) != aBytes.size() || !file.commit()) {
        result.Error = file.errorString();
        // Outcome keeps its default, Failed, on this and every other path that sets Error.
        return result;
    }
    result.Outcome = TExportOutcome::Written;
    return result;
}
