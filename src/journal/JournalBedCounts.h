#pragma once
// Each bed's alarms in a span, for the tiles' headers: one question for the
// whole ward, read from the summaries' whole hours and the rows of the part
// hours at either end, as the statistics count them.

#include <QSqlDatabase>
#include <QString>

#include <map>

// Alarms (an alarm once, by its first received row) with aFromMs <= station
// time <= aToMs, by bed; a bed without any is absent.
std::map<QString, int> QueryBedAlarmCounts(QSqlDatabase &aDb, qint64 aFromMs, qint64 aToMs, QString &aError);
