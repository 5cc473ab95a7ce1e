#pragma once
// The application object: an exception that escapes an event handler goes to
// the fatal-error path instead of ending the process.

#include <QApplication>

class THalvoraApplication final : public QApplication {
    Q_OBJECT
public:
    THalvoraApplication(int &argc, char **argv);
    bool notify(QObject *aReceiver, QEvent *aEvent) override;
};
