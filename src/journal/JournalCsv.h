#pragma once
// The history as CSV: UTF-8 with a byte-order mark (so spreadsheets read
// accents), CRLF line ends and RFC 4180 quoting, no cell read as a formula.

#include "journal/JournalQueries.h"

#include <QByteArray>
#include <QStringList>

QStringList HistoryCsvHeader();
QStringList HistoryCsvFields(const TAlarmHistoryRow &aRow);

// A cell a spreadsheet would read as a formula (it begins with = + - @, a
// tab or a carriage return) gets a leading single quote; a plain negative
// number stays a number.
QString SpreadsheetInert(const QString &aText);

// One field quoted when it holds a comma, a quote or a line break.
QString CsvField(const QString &aText);
QByteArray CsvLine(const QStringList &aFields);

// Header and rows, the byte-order mark first.
QByteArray HistoryCsv(const std::vector<TAlarmHistoryRow> &aRows);

// The station's local time as the history shows it.
QString HistoryTimeText(const QDateTime &aTime);
