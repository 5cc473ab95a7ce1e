/*
 * For each line, opens the log under aIdent, sends the line as a notice tagged with the process
 * id, and closes it again.
 */
#include "platform/systemlog/SystemLog.h"

#include <syslog.h>

namespace platform::systemlog {

void Write(const char *aIdent, const QString &aLine)
{
    const QByteArray line = aLine.toUtf8();
    openlog(aIdent, LOG_PID | LOG_NDELAY, LOG_USER);
    // Passing the line through "%s" keeps percent signs in it from being read as format
    // directives.
    syslog(LOG_NOTICE, "%s", line.constData());
    closelog();
}

} // namespace platform::systemlog
