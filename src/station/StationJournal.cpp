#include "station/StationJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

std::vector<TJournalEvent> CrashRestartsFromFatalLog(const QString &aFileName, const QByteArray &aContents)
{
    static const QRegularExpression name(QStringLiteral("^WEBERROR_HLV_(\\d{10})\\.LOG$"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression line(QStringLiteral("^(\\d\\d)\\.(\\d\\d)\\.(\\d\\d): AV:(Fatal signal.*)$"));
    std::vector<TJournalEvent> events;
    const auto file = name.match(QFileInfo(aFileName).fileName());
    if (!file.hasMatch())
        return events;
    const QDate day = QDate::fromString(file.captured(1).left(8), QStringLiteral("yyyyMMdd"));
    for (const QByteArray &raw : aContents.split('\n')) {
        const auto m = line.match(QString::fromUtf8(raw).trimmed());
        if (!m.hasMatch() || !day.isValid())
            continue;
        const QTime time(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        TJournalEvent e = JournalEvent(TJournalKind::CrashRestart, QDateTime(day, time));
        e.Detail = m.captured(4);
        events.push_back(e);
    }
    return events;
}

std::vector<TJournalEvent> CrashRestartsInFolder(const QString &aLogFolder)
{
    std::vector<TJournalEvent> events;
    const QDir folder(aLogFolder);
    for (const QString &fileName : folder.entryList({QStringLiteral("WEBERROR_HLV_*")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(fileName));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const auto found = CrashRestartsFromFatalLog(fileName, file.readAll());
        events.insert(events.end(), found.begin(), found.end());
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const TJournalEvent &a, const TJournalEvent &b) { return a.StationTime < b.StationTime; });
    return events;
}
