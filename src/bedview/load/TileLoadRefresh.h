#pragma once
// The tiles' alarm loads read from the journal on a pool thread, soon after
// the start and then once a minute; each answer comes back to the thread
// that made the refresher (the main thread) through the watcher's queued
// signal, in order, and one read runs at a time.

#include "bedview/load/TileLoad.h"

#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

#include <functional>

struct TTileLoadAnswer {
    std::map<QString, TTileLoad> Loads; // empty on an error
    QString Error;                      // empty: the journal answered
};

// The loads of aBeds at aNowMs from the journal file at aJournalPath, on a
// read connection of its own: for any thread but the main one.
TTileLoadAnswer ReadTileLoads(const QString &aJournalPath, const QStringList &aBeds, qint64 aNowMs);

struct TTileLoadTiming {
    int FirstMs = 5000;     // after the start: the grid is up, the journal open
    int IntervalMs = 60000; // a day's count moves slowly; the journal is read at most this often
};

class TTileLoadRefresh final : public QObject {
    Q_OBJECT
public:
    // aBeds: the ward's beds at each read; aShow: every answer; aFault: the
    // first error of each stretch of them, so a lost journal is told once.
    TTileLoadRefresh(QString aJournalPath, std::function<QStringList()> aBeds,
                     std::function<void(const TTileLoadAnswer &)> aShow, std::function<void(const QString &)> aFault,
                     TTileLoadTiming aTiming = {});

    // Starts a read unless one is running.
    void Refresh();
    int Answers() const { return FAnswers; }

private:
    void Answered();

    QString FPath;
    std::function<QStringList()> FBeds;
    std::function<void(const TTileLoadAnswer &)> FShow;
    std::function<void(const QString &)> FFault;
    TTileLoadTiming FTiming;
    QTimer FTimer;
    QFutureWatcher<TTileLoadAnswer> FWatcher;
    bool FFaulted = false;
    int FAnswers = 0;
};
