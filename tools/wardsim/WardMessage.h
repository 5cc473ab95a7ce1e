#pragma once
#include <QList>
#include <QPair>
#include <QString>

// One frame the simulated server puts on the broker: where it goes, its
// headers in order and its body. Independent of the STOMP client so that the
// builders can be tested without a broker.
struct WardMessage {
    QString destination;
    QList<QPair<QString, QString>> headers;
    QString body;

    WardMessage &add(const QString &key, const QString &value)
    {
        headers.append({key, value});
        return *this;
    }
    // Value of the first header with that key; empty when there is none.
    QString header(const QString &key) const
    {
        for (const auto &kv : headers)
            if (kv.first == key)
                return kv.second;
        return {};
    }
};

// The server's topic names, as the station configures them by default.
struct WardDestinations {
    QString installation = QStringLiteral("/topic/install");
    QString echo = QStringLiteral("/topic/echo");
    QString alarm = QStringLiteral("/topic/alarm");
    QString bed = QStringLiteral("/topic/bed");
    QString device = QStringLiteral("/topic/dev");
    QString deviceDetail = QStringLiteral("/topic/devDet");
    QString alarmList = QStringLiteral("/topic/al");
    QString pumpsList = QStringLiteral("/topic/pumpslist");
};
