/*
 * Shows the station's warning boxes from one shared state. While holding for a window, texts wait
 * and open only once MainWindowShown is called. Otherwise each text opens at once in a
 * non-blocking box that is tracked here, and AnswerOpenOnesBeforePrompt makes the nurse answer
 * them all before a prompt.
 */
#include "station/StationMessages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <vector>

namespace station_messages {

namespace {

struct TState {
    bool Holding = false;
    QPointer<QWidget> Window;
    std::vector<QString> Waiting;
    std::vector<QPointer<QMessageBox>> Open;
};

TState &State()
{
    static TState state;
    return state;
}

QMessageBox *NewBox(const QString &aText)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Halvora"), aText, QMessageBox::Ok, Owner());
    // Each box deletes itself on close, which nulls its QPointer in the open list.
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

void Open(const QString &aText)
{
    QMessageBox *box = NewBox(aText);
    box->open();
    // Closed boxes are pruned here, so the list keeps only live ones.
    std::erase_if(State().Open, [](const QPointer<QMessageBox> &aBox) { return aBox.isNull(); });
    State().Open.emplace_back(box);
}

} // namespace

void HoldFor(QWidget *aWindow)
{
    State().Holding = true;
    State().Window = aWindow;
}

void MainWindowShown()
{
    TState &state = State();
    state.Holding = false;
    std::vector<QString> waiting;
    waiting.swap(state.Waiting);
    for (const QString &text : waiting)
        Open(text);
}

void Release()
{
    // Resets everything: waiting texts are dropped, and open boxes are forgotten but not closed.
    State() = TState{};
}

QWidget *Owner()
{
    QWidget *window = State().Window;
    // Uses the held window only while it is visible; otherwise the active window, which is null
    // when none is active.
    return window && window->isVisible() ? window : QApplication::activeWindow();
}

void Show(const QString &aText)
{
    if (State().Holding)
        State().Waiting.push_back(aText);
    else
        Open(aText);
}

void AnswerOpenOnesBeforePrompt()
{
    // Taken out first: answering one may show another.
    std::vector<QString> waiting;
    waiting.swap(State().Waiting);
    for (const QString &text : waiting)
        NewBox(text)->exec();
    std::vector<QPointer<QMessageBox>> boxes;
    boxes.swap(State().Open);
    for (const QPointer<QMessageBox> &box : boxes)
        if (box && box->isVisible()) {
            // Modality changes only while hidden.
            box->hide();
            // Made application-modal and run with exec, so each box must be answered in turn
            // before the prompt.
            box->setWindowModality(Qt::ApplicationModal);
            box->exec();
        }
}

} // namespace station_messages
