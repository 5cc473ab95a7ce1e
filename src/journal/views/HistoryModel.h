#pragma once
// The alarm history as a table model: one row per alarm, its severity column
// in the severity's colour.

#include "journal/JournalQueries.h"

#include <QAbstractTableModel>
#include <QColor>

#include <utility>
#include <vector>

// The journal's severity words in the order the views list them, each with
// the string table position of its shown text.
const std::vector<std::pair<int, QString>> &JournalSeverityTexts();

// A severity word in the station's language; an unknown word as it is.
QString SeverityText(const QString &aSeverity);

// The colour the ward uses for a severity word ("high", ...).
QColor SeverityColour(const QString &aSeverity);

class THistoryModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { Time, Bed, Severity, Description, Value, InChargeBy, TimeToInCharge, ClosedAt, ClosedHow, Columns };

    using QAbstractTableModel::QAbstractTableModel;

    void SetRows(std::vector<TAlarmHistoryRow> aRows);
    const std::vector<TAlarmHistoryRow> &Rows() const { return FRows; }

    int rowCount(const QModelIndex &aParent = {}) const override;
    int columnCount(const QModelIndex &aParent = {}) const override;
    QVariant data(const QModelIndex &aIndex, int aRole) const override;
    QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole) const override;

private:
    std::vector<TAlarmHistoryRow> FRows;
};

// "1 min 05 s", "42 s"; empty when never taken in charge.
QString DurationText(std::optional<qint64> aSeconds);

// How an alarm ended ("close timer") as the history shows it, in the station's language.
QString ClosedHowText(const QString &aClosedHow);

// The name of an event kind as the timeline shows it, in the station's language.
QString JournalKindText(TJournalKind aKind);
