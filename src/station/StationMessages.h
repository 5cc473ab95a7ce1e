#pragma once
// The station's messages that do not hold it up: warning boxes left open
// while the station runs. A prompt is modal and would stack over them where
// they could neither be read nor answered, so before a prompt shows, the
// ones still open are answered first, in the order they came.
//
// Without a window manager nothing keeps a box above a window mapped after
// it, so the messages of the start wait for the main window: they open on it
// once it shows, and every later one opens on it too.

#include <QString>

class QWidget;

namespace station_messages {

// From now on messages wait until the main window shows (MainWindowShown);
// aWindow is that window, or nullptr while it is not made yet.
void HoldFor(QWidget *aWindow);
// The main window shows: the waiting messages open on it now. Call it once
// the window is on the screen, not from its show event (a box mapped before
// it would stay under it).
void MainWindowShown();
// The main window goes: nothing waits for it any more.
void Release();
// What a message or prompt opens on: the main window once it shows, else the
// active window.
QWidget *Owner();

void Show(const QString &aText);
void AnswerOpenOnesBeforePrompt();

} // namespace station_messages
