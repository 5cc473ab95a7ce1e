/*
 * Gives the alarm history its table model and the texts the history views show. THistoryModel
 * holds the rows set by SetRows and makes each cell on demand in data. The free functions turn the
 * journal's stored words into the station's language: severities, durations, how an alarm closed
 * and event kinds. A word they do not know is shown as stored.
 */
#include "journal/views/HistoryModel.h"

#include "journal/JournalCsv.h"
#include "l10n/fmResourceLocalizer.h"

namespace {
constexpr int kSecondsText = 355;
constexpr int kMinutesSecondsText = 356;
} // namespace

// Built once on first use; its order is the order of the severity filter's items, and each word is
// what the journal stores.
const std::vector<std::pair<int, QString>> &JournalSeverityTexts()
{
    static const std::vector<std::pair<int, QString>> kSeverities{{264, QStringLiteral("high")},
                                                                  {265, QStringLiteral("medium")},
                                                                  {266, QStringLiteral("low")},
                                                                  {267, QStringLiteral("technical")},
                                                                  {268, QStringLiteral("no connection")}};
    return kSeverities;
}

QString SeverityText(const QString &aSeverity)
{
    // A linear search of five entries; an unknown word is returned unchanged.
    for (const auto &[position, severity] : JournalSeverityTexts())
        if (severity == aSeverity)
            return TDAResourceLocalizer::Text(position);
    return aSeverity;
}

QColor SeverityColour(const QString &aSeverity)
{
    // High and no connection share one colour; any other word gets grey.
    if (aSeverity == u"high" || aSeverity == u"no connection")
        return QColor(0xd0, 0x20, 0x20);
    if (aSeverity == u"medium")
        return QColor(0xff, 0x8c, 0x00);
    if (aSeverity == u"low")
        return QColor(0xf0, 0xd0, 0x00);
    if (aSeverity == u"technical")
        return QColor(0x00, 0xc0, 0xd0);
    return QColor(0x80, 0x80, 0x80);
}

QString DurationText(std::optional<qint64> aSeconds)
{
    if (!aSeconds)
        return {};
    // Under a minute shows seconds alone; else minutes and two-digit seconds, so 65 gives 1 and
    // 05.
    if (*aSeconds < 60)
        return TDAResourceLocalizer::Text(kSecondsText).arg(*aSeconds);
    return TDAResourceLocalizer::Text(kMinutesSecondsText)
        .arg(*aSeconds / 60)
        .arg(*aSeconds % 60, 2, 10, QLatin1Char('0'));
}

// How an alarm ended, as stored (and exported), in the station's language.
QString ClosedHowText(const QString &aClosedHow)
{
    // Each stored word is matched against its string table position; a word not listed is shown as
    // stored.
    static const std::pair<const char *, int> kTexts[] = {{JournalClosedBy::Server, 357},
                                                          {JournalClosedBy::CloseTimer, 358},
                                                          {JournalClosedBy::ClearAll, 359},
                                                          {"pushed out", 360}};
    for (const auto &[stored, position] : kTexts)
        if (aClosedHow == QLatin1String(stored))
            return TDAResourceLocalizer::Text(position);
    return aClosedHow;
}

// One text per kind, in the order of TJournalKind.
QString JournalKindText(TJournalKind aKind)
{
    // The first kinds' texts in kind order, then those added later.
    constexpr int kFirstKindText = 327;
    constexpr int kKindTexts = 28;
    constexpr int kLaterKindText = 373; // alarm listed again, journal pruned, alarm escalated
    constexpr int kLaterKindTexts = 3;
    // Kinds below 28 map to consecutive texts from kFirstKindText; kinds 28, 29 and 30 map to 373,
    // 374 and 375.
    const int kind = int(aKind);
    if (kind < kKindTexts)
        return TDAResourceLocalizer::Text(kFirstKindText + kind);
    if (kind < kKindTexts + kLaterKindTexts)
        return TDAResourceLocalizer::Text(kLaterKindText + kind - kKindTexts);
    return JournalKindName(aKind).replace(u'_', u' '); // a kind newer than the table
}

void THistoryModel::SetRows(std::vector<TAlarmHistoryRow> aRows)
{
    // A full reset, so views drop any selection and re-read every row.
    beginResetModel();
    FRows = std::move(aRows);
    endResetModel();
}

int THistoryModel::rowCount(const QModelIndex &aParent) const
{
    // A flat table: only the invisible root has children.
    return aParent.isValid() ? 0 : int(FRows.size());
}

int THistoryModel::columnCount(const QModelIndex &aParent) const
{
    return aParent.isValid() ? 0 : Columns;
}

QVariant THistoryModel::data(const QModelIndex &aIndex, int aRole) const
{
    // A row past the end, possible after a reset, gives an empty value.
    if (!aIndex.isValid() || aIndex.row() >= int(FRows.size()))
        return {};
    const TAlarmHistoryRow &row = FRows[size_t(aIndex.row())];
    // The severity cell is coloured: the background is the severity's colour, and the text is
    // black on low and white on every other.
    if (aIndex.column() == Severity && aRole == Qt::BackgroundRole)
        return SeverityColour(row.Severity);
    if (aIndex.column() == Severity && aRole == Qt::ForegroundRole)
        return QColor(row.Severity == u"low" ? Qt::black : Qt::white);
    // The full description also shows as a tooltip, for when the column cuts it.
    if (aRole == Qt::ToolTipRole && aIndex.column() == Description)
        return row.Description;
    if (aRole != Qt::DisplayRole)
        return {};
    switch (TColumn(aIndex.column())) {
    case Time:
        return HistoryTimeText(row.Received);
    case Bed:
        return row.Bed;
    case Severity:
        return SeverityText(row.Severity);
    case Description:
        return row.Description;
    case Value:
        // Parameter and value joined by a space, trimmed so a missing one leaves no stray space.
        return QStringList{row.Parameter, row.Value}.join(u' ').trimmed();
    case InChargeBy:
        return row.InChargeBy;
    case TimeToInCharge:
        return DurationText(row.SecondsToInCharge());
    case ClosedAt:
        return HistoryTimeText(row.ClosedAt);
    case ClosedHow:
        return ClosedHowText(row.ClosedHow);
    case Columns:
        break;
    }
    return {};
}

QVariant THistoryModel::headerData(int aSection, Qt::Orientation aOrientation, int aRole) const
{
    if (aOrientation != Qt::Horizontal || aRole != Qt::DisplayRole)
        return QAbstractTableModel::headerData(aSection, aOrientation, aRole);
    // One title per column in TColumn order, so kTitles must stay as long as Columns; any other
    // section has no title.
    static constexpr int kTitles[] = {276, 37, 281, 282, 126, 283, 284, 285, 286};
    return aSection >= 0 && aSection < Columns ? TDAResourceLocalizer::Text(kTitles[aSection]) : QVariant();
}
