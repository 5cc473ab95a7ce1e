/*
 * Changes the live INI file only in whole-file steps. Bed positions are applied to a working copy
 * that is then renamed over the file. A raw text is first checked for section lines and for the
 * required sections, and QSaveFile then writes it in one commit.
 */
#include "config/dialogs/IniReplace.h"

#include "config/IniFile.h"
#include "l10n/fmResourceLocalizer.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

namespace {
constexpr int kNoSectionLineText = 259;
constexpr int kMissingKeyText = 260;
} // namespace

bool WritePositions(const QString &iniFileName, const std::vector<TBedWrite> &writes)
{
    // Any working copy left from an earlier call is removed first, because QFile::copy does not
    // overwrite an existing file; without an INI file the writes start from an empty copy.
    const QString work = iniFileName + QStringLiteral(".positions");
    QFile::remove(work);
    if (QFileInfo::exists(iniFileName) && !QFile::copy(iniFileName, work))
        return false;
    try {
        TIniFile ini(work);
        // A write for row 2, column 3 sets key BED in section 2,3.
        for (const TBedWrite &w : writes)
            ini.WriteString(
                QString::number(w.row) + QLatin1Char(',') + QString::number(w.column), QStringLiteral("BED"), w.value);
    } catch (const EIniWrite &) {
        QFile::remove(work);
        return false;
    }
    std::error_code error;
    std::filesystem::rename(work.toStdString(), iniFileName.toStdString(), error);
    if (error)
        QFile::remove(work);
    return !error;
}

std::optional<QString> RawIniProblem(const QString &text)
{
    static const QRegularExpression sectionLine(QStringLiteral("^\\s*\\[([^\\]]+)\\]"),
                                                QRegularExpression::MultilineOption);
    QStringList present;
    // Section names are trimmed and upper-cased before the comparison, so a line such as [ stomp ]
    // counts as STOMP.
    for (auto it = sectionLine.globalMatch(text); it.hasNext();)
        present << it.next().captured(1).trimmed().toUpper();
    if (present.isEmpty())
        return TDAResourceLocalizer::Text(kNoSectionLineText);
    QStringList missing;
    for (const QString &required : RequiredSections())
        if (!present.contains(required))
            missing << QLatin1Char('[') + required + QLatin1Char(']');
    if (!missing.isEmpty())
        return TDAResourceLocalizer::Text(kMissingKeyText).arg(missing.join(QStringLiteral(", ")));
    return std::nullopt;
}

bool ReplaceFileText(const QString &fileName, const QString &text)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}
