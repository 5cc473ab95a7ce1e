/*
 * Parses the supervisor's command line. ModeForName picks the mode from the name alone.
 * ParseSkorvexArguments goes through every argument for the HIDE and RESTART words and for
 * KEY=value pairs, and takes the mode-independent "now" from the second argument.
 * WaitsBeforeServiceHandling then uses the name and "now" to decide whether Start waits StartSec.
 */
#include "uSkorvexArguments.h"

#include <QDir>

TSkorvexMode ModeForName(const QString &name)
{
    const QString lower = name.toLower();
    // Checks run in order: "ZtxRelay" gives ServiceName, "apps.kill" gives ListFile, and
    // "myservice.kill" gives ServiceName because the service check comes first.
    if (lower.contains(u"ztx") || lower.contains(u"service") || lower.contains(u"apollo-mybroker"))
        return TSkorvexMode::ServiceName;
    if (name.toUpper().contains(u".KILL"))
        return TSkorvexMode::ListFile;
    return TSkorvexMode::ProcessName;
}

QString WithTrailingSeparator(QString folder)
{
    const QChar separator = QDir::separator();
    // Both the native separator and '/' count as an ending; an empty folder stays empty.
    if (!folder.isEmpty() && !folder.endsWith(separator) && !folder.endsWith(u'/'))
        folder.append(separator);
    return folder;
}

namespace {

// The key of a KEY=value argument is the text before its first "=". Taking
// it from there keeps PARAM=dir=/data/ (the station passing on its own
// dir= argument) from also being read as a DIR= argument.
QString keyOf(const QString &argument)
{
    const qsizetype equals = argument.indexOf(u'=');
    // No "=" gives an empty key, which ends with neither PARAM nor DIR.
    return equals < 0 ? QString() : argument.left(equals).toUpper();
}

QString valueOf(const QString &argument)
{
    // Everything after the first "=": "PARAM=dir=/data/" gives "dir=/data/".
    return argument.mid(argument.indexOf(u'=') + 1);
}

} // namespace

TSkorvexArguments ParseSkorvexArguments(const QStringList &arguments, const QString &defaultDir)
{
    TSkorvexArguments parsed;
    parsed.prog = arguments.value(0);
    parsed.dir = defaultDir;
    // Later PARAM or DIR arguments override earlier ones, and any key ending in PARAM or DIR
    // counts, for example "-PARAM=".
    for (const QString &argument : arguments) {
        const QString upper = argument.toUpper();
        if (upper == u"HIDE")
            parsed.isHide = true;
        if (upper == u"RESTART")
            parsed.isRestart = true;
        const QString key = keyOf(argument);
        if (key.endsWith(u"PARAM"))
            parsed.param = valueOf(argument);
        else if (key.endsWith(u"DIR"))
            parsed.dir = WithTrailingSeparator(valueOf(argument));
    }
    // Only the second argument, compared as lower case, so "NOW" counts too.
    parsed.isNow = arguments.value(1).toLower().contains(u"now");
    return parsed;
}

bool WaitsBeforeServiceHandling(const TSkorvexArguments &arguments)
{
    // "ztx" names run in ServiceName mode but do not match here, so they never wait.
    const QString lower = arguments.prog.toLower();
    return (lower.contains(u"service") || lower.contains(u"apollo-mybroker")) && !arguments.isNow;
}
