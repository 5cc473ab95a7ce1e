/*
 * Routes exceptions escaping event delivery to the fatal-error path and arms the exit guard for
 * the application object's lifetime.
 */
#include "station/HalvoraApplication.h"

#include "station/FatalErrorPath.h"

#include <exception>

THalvoraApplication::THalvoraApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    TFatalErrorPath::GuardUnexpectedExit(true);
}

THalvoraApplication::~THalvoraApplication()
{
    TFatalErrorPath::GuardUnexpectedExit(false);
}

bool THalvoraApplication::notify(QObject *aReceiver, QEvent *aEvent)
{
    try {
        return QApplication::notify(aReceiver, aEvent);
    } catch (const std::exception &e) {
        TFatalErrorPath::CVException(QString::fromUtf8(e.what()));
    } catch (...) {
        TFatalErrorPath::CVException(QStringLiteral("Unknown exception"));
    }
    // Reached only after an exception: the event counts as not handled.
    return false;
}
