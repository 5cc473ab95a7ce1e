/*
 * Turns alarm history rows into CSV bytes. Each row becomes a list of texts in the header's order,
 * and each text is made inert to spreadsheets and then quoted. The lines are joined behind a UTF-8
 * byte-order mark.
 */
#include "journal/JournalCsv.h"

#include <QRegularExpression>

QString HistoryTimeText(const QDateTime &aTime)
{
    // An invalid time gives an empty cell.
    return aTime.isValid() ? aTime.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QStringList HistoryCsvHeader()
{
    return {QStringLiteral("Time"),
            QStringLiteral("Bed"),
            QStringLiteral("Severity"),
            QStringLiteral("Description"),
            QStringLiteral("Parameter"),
            QStringLiteral("Value"),
            QStringLiteral("Device"),
            QStringLiteral("Taken in charge by"),
            QStringLiteral("Time to take in charge (s)"),
            QStringLiteral("Closed at"),
            QStringLiteral("Closed how"),
            QStringLiteral("Server time"),
            QStringLiteral("GUID")};
}

QStringList HistoryCsvFields(const TAlarmHistoryRow &aRow)
{
    // No delay gives an empty cell, not 0.
    const auto delay = aRow.SecondsToInCharge();
    return {HistoryTimeText(aRow.Received),
            aRow.Bed,
            aRow.Severity,
            aRow.Description,
            aRow.Parameter,
            aRow.Value,
            aRow.Device,
            aRow.InChargeBy,
            delay ? QString::number(*delay) : QString(),
            HistoryTimeText(aRow.ClosedAt),
            aRow.ClosedHow,
            aRow.ServerTime,
            aRow.Guid};
}

QString SpreadsheetInert(const QString &aText)
{
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    // Examples: "-12.5" and "-3,2" match and stay as they are; "-x", "=SUM(A1)" and "+5" get a
    // leading quote.
    static const QRegularExpression kNumber(QStringLiteral("^-\\d+([.,]\\d+)?$"));
    if (aText.isEmpty() || !kFormulaStarts.contains(aText.front()) || kNumber.match(aText).hasMatch())
        return aText;
    return QLatin1Char('\'') + aText;
}

QString CsvField(const QString &aText)
{
    // Example: a"b becomes "a""b" inside outer quotes; text without a comma, quote or line break
    // stays bare.
    if (!aText.contains(QLatin1Char(',')) && !aText.contains(QLatin1Char('"')) && !aText.contains(QLatin1Char('\n')) &&
        !aText.contains(QLatin1Char('\r')))
        return aText;
    QString quoted = aText;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray CsvLine(const QStringList &aFields)
{
    QStringList fields;
    for (const QString &field : aFields)
        fields << CsvField(SpreadsheetInert(field));
    return fields.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

QByteArray HistoryCsv(const std::vector<TAlarmHistoryRow> &aRows)
{
    // The byte-order mark comes first even when aRows is empty and only the header follows.
    QByteArray csv("\xEF\xBB\xBF");
    csv += CsvLine(HistoryCsvHeader());
    for (const TAlarmHistoryRow &row : aRows)
        csv += CsvLine(HistoryCsvFields(row));
    return csv;
}
