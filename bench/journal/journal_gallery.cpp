// Pictures of the alarm history and statistics windows over a journal:
//   journal_gallery JOURNAL_FILE OUT_DIR
// writes OUT_DIR/journal-history.png, OUT_DIR/journal-statistics.png and
// OUT_DIR/journal-huddle.png (the statistics' huddle tab)
// (run under an X server, e.g. Xvfb, for the real look).
#include "journal/views/HistoryWindow.h"
#include "journal/views/HuddleView.h"
#include "journal/views/StatisticsWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTableView>
#include <QThread>

#include <cstdio>

namespace {
// Shows the window, then pumps events every 20 ms until it has been up at least 1.5 s and Busy()
// is false, giving up at 20 s; a last processEvents lets the final repaint land before grab(). W
// needs show(), Busy() and grab(), and the result is whether the PNG could be written.
template <typename W>
bool Grab(W &aWindow, const QString &aFile)
{
    aWindow.show();
    QElapsedTimer timer;
    timer.start();
    // For example, if Busy() clears at 300 ms the loop still runs to 1500 ms; if it never clears,
    // the loop stops at 20000 ms.
    while ((aWindow.Busy() || timer.elapsed() < 1500) && timer.elapsed() < 20000) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
    QApplication::processEvents();
    return aWindow.grab().save(aFile);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The Fusion style keeps the pictures independent of the platform's default style.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // QApplication has already removed the options it recognises from argc, so those do not count
    // against the two arguments.
    if (argc != 3) {
        std::fprintf(stderr, "usage: journal_gallery JOURNAL_FILE OUT_DIR\n");
        return 2;
    }
    const QString journal = QString::fromLocal8Bit(argv[1]);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    THistoryWindow history{TJournalSource(journal), QString()};
    // These windows live on the stack, so closing one must not delete it.
    history.setAttribute(Qt::WA_DeleteOnClose, false);
    history.SetExportFolder(out.filePath(QStringLiteral("export"))); // as the station has it: Export enabled
    history.resize(1500, 820);
    TStatisticsWindow statistics{TJournalSource(journal)};
    statistics.setAttribute(Qt::WA_DeleteOnClose, false);
    statistics.resize(1500, 900);
    // With &&, the statistics window is not grabbed when the history picture fails.
    bool ok = Grab(history, out.filePath(QStringLiteral("journal-history.png"))) &&
              Grab(statistics, out.filePath(QStringLiteral("journal-statistics.png")));
    // The huddle tab must be current so that it is laid out and visible before its own grab.
    statistics.Tabs()->setCurrentWidget(statistics.Huddle());
    ok = ok && Grab(*statistics.Huddle(), out.filePath(QStringLiteral("journal-huddle.png")));
    // The timeline picture is taken only when there are rows, for the middle one (40 rows gives
    // row 20); its result does not affect the exit code.
    if (history.Model().rowCount() > 0) {
        history.ShowTimeline(history.Model().rowCount() / 2);
        QElapsedTimer timer;
        timer.start();
        // This loop has no sleep and a 5 s cap.
        while (history.Busy() && timer.elapsed() < 5000)
            QApplication::processEvents();
        QApplication::processEvents();
        if (history.Timeline()->isVisible())
            history.Timeline()->grab().save(out.filePath(QStringLiteral("journal-timeline.png")));
    }
    // Exits 0 when all three main pictures were saved, 1 otherwise; a wrong argument count gives
    // 2.
    return ok ? 0 : 1;
}
