#pragma once
// The huddle sheet's questions to the journal: the facts of every alarm
// received in a period, one row each, and the figures made from them. Runs
// on any thread with a connection of its own; HuddleSource runs it off the
// main thread.

#include "journal/JournalSource.h"
#include "journal/huddle/HuddleFigures.h"

#include <QSqlDatabase>

// Each alarm first received between aFrom and aTo, in time order.
std::vector<TAlarmFacts> QueryAlarmFacts(QSqlDatabase &aDb, const QDateTime &aFrom, const QDateTime &aTo,
                                         QString &aError);

struct THuddleRequest {
    QDateTime From;
    QDateTime To;
    std::vector<QTime> ShiftStarts;
    QTimeZone Zone = QTimeZone::systemTimeZone();
};

// The last 24 hours up to aNow, the shifts of aShiftSetting (the default ones when it does not read).
THuddleRequest LastDayRequest(const QDateTime &aNow, const QString &aShiftSetting);

THuddleFigures QueryHuddle(QSqlDatabase &aDb, const THuddleRequest &aRequest, QString &aError);

// On a pool thread, with a connection of its own to aSource's file.
QFuture<TJournalAnswer<THuddleFigures>> AskHuddle(const TJournalSource &aSource, const THuddleRequest &aRequest);
