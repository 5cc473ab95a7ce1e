#pragma once
// Answers the modal windows a station opens, as a user would, one step per
// window in turn: a step runs once its kind of window is the active modal
// one and it is not the window the step before handled (a prompt comes back
// after its message).

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <vector>

namespace station_test {

class ModalAnswers {
public:
    struct Step {
        const char *Kind;
        std::function<void(QWidget &)> Act;
    };
    explicit ModalAnswers(std::vector<Step> aSteps) : FSteps(std::move(aSteps))
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start(20);
        FSinceStep.start();
    }
    bool Done() const { return FNext == FSteps.size(); }
    QStringList Seen; // window titles and message texts, in order

private:
    void Poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        // A window no step expects is recorded and closed, so that the test
        // fails instead of waiting on it for ever.
        if (modal && FSinceStep.elapsed() > 5000) {
            Seen << QStringLiteral("unexpected ") + QString::fromLatin1(modal->metaObject()->className());
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            FSinceStep.restart();
            return;
        }
        if (Done() || !modal || modal == FLast || !modal->inherits(FSteps[FNext].Kind) || !modal->isVisible())
            return;
        FLast = modal;
        FSinceStep.restart();
        auto *box = qobject_cast<QMessageBox *>(modal);
        Seen << (box ? box->text() : modal->windowTitle());
        // Acted on outside this poll: an act that opens a modal message runs
        // its loop, in which this timer must go on polling.
        QTimer::singleShot(0, modal, [act = FSteps[FNext++].Act, modal] { act(*modal); });
    }

    std::vector<Step> FSteps;
    size_t FNext = 0;
    QWidget *FLast = nullptr;
    QTimer FTimer;
    QElapsedTimer FSinceStep;
};

} // namespace station_test
