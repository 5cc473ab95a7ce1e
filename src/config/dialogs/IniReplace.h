#pragma once
// Whole-file changes of the live INI file: each replaces the file in one
// step, so that a failure leaves the old file and never a half-written one.
#include "config/dialogs/BedGrid.h"

#include <QString>

#include <optional>
#include <vector>

// Applies the BED writes to a copy of the file and puts the copy in place.
// Returns false (the file unchanged) when the copy cannot be made or moved.
bool WritePositions(const QString &iniFileName, const std::vector<TBedWrite> &writes);

// Why a raw INI text cannot replace the live file: it has no section line or
// lacks a section the station cannot start without. Nothing when it can.
std::optional<QString> RawIniProblem(const QString &text);
inline const QStringList &RequiredSections()
{
    static const QStringList sections{QStringLiteral("CORVANE"), QStringLiteral("STOMP"), QStringLiteral("LAYOUT_1")};
    return sections;
}

// Writes the text as the whole file in one replacement.
bool ReplaceFileText(const QString &fileName, const QString &text);
