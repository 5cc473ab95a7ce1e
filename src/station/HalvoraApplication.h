#pragma once
// The application object: an exception that escapes an event handler goes to
// the fatal-error path instead of ending the process, and an exit() from
// within while it lives ends the process at once (see GuardUnexpectedExit).

#include <QApplication>

class THalvoraApplication final : public QApplication {
    Q_OBJECT
public:
    THalvoraApplication(int &argc, char **argv);
    ~THalvoraApplication() override;
    bool notify(QObject *aReceiver, QEvent *aEvent) override;
};
