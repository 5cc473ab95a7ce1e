/*
 * Reads the [service] section of the supervisor's ini file into TSkorvexSettings. readSection
 * scans the file line by line into a hash of lower-case keys, and ReadSkorvexSettings starts from
 * DefaultSkorvexSettings and replaces each default only when the file gives a usable value.
 */
#include "uSkorvexSettings.h"

#include "platform/process/ServiceScript.h"

#include <QFile>
#include <QHash>
#include <QTextStream>

namespace {

// Keys of one section, names compared without regard to case as the
// profile functions do. Values are taken verbatim: folder texts keep their
// backslashes.
QHash<QString, QString> readSection(const QString &iniPath, const QString &section)
{
    QHash<QString, QString> values;
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    QTextStream in(&file);
    bool inSection = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // Every header switches the state, so a second [service] section further down is read
            // as well.
            inSection = line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Lines without "=", lines starting with "=", and lines starting with ';' are skipped.
        if (!inSection || equals <= 0 || line.startsWith(u';'))
            continue;
        const QString key = line.left(equals).trimmed().toLower();
        // The first occurrence of a key wins, even across repeated sections.
        if (!values.contains(key))
            values.insert(key, line.mid(equals + 1).trimmed());
    }
    return values;
}

} // namespace

TSkorvexSettings DefaultSkorvexSettings()
{
    TSkorvexSettings settings;
    settings.fApollo = QStringLiteral("/apache-apollo-1.6/bin/mybroker/bin/apollo-broker-service");
    settings.fTimeStart = 3;
    settings.TempFolder = DefaultServiceTempFolder();
    return settings;
}

TSkorvexSettings ReadSkorvexSettings(const QString &iniPath)
{
    TSkorvexSettings settings = DefaultSkorvexSettings();
    const QHash<QString, QString> service = readSection(iniPath, QStringLiteral("service"));
    // Unlike TempFolder, an ApolloService key with an empty value replaces the default with an
    // empty command.
    settings.fApollo = service.value(QStringLiteral("apolloservice"), settings.fApollo);
    bool ok = false;
    // Empty or non-numeric text leaves ok false, and "StartSec=0" fails the > 0 test, so both keep
    // 3.
    const int startSec = service.value(QStringLiteral("startsec")).toInt(&ok);
    if (ok && startSec > 0)
        settings.fTimeStart = startSec;
    const QString tempFolder = service.value(QStringLiteral("tempfolder"));
    if (!tempFolder.isEmpty())
        settings.TempFolder = tempFolder;
    return settings;
}
