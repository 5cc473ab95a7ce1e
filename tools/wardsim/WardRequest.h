#pragma once
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

// The kinds of request a station sends to the server, told apart by their
// header codes.
enum class WardRequestKind {
    Unknown,
    RegistrationStep1,  // "ip" 1
    RegistrationStep2,  // "ip" 2
    StationVersion,     // "vers"
    Echo,               // "datereceive", body "echo"
    TechConfirmation,   // "datereceive", body "alarm"
    BedList,            // "bed" 1, 5 or 6
    DeviceList,         // "bed" 2
    DeviceRealTime,     // "dev" 1
    AlarmList,          // "al" 3
    PagerList,          // "up" 1
    TakeInCharge,       // "ch" 1
    PatientInfo,        // "ch" 11 (save or discharge)
    PumpsList,          // "ch" 103
    HelpMe,             // "hl" 1
    CodeBlue,           // "hl" 2
    TakeHelpMeInCharge, // "chhl" 1
};

struct WardRequest {
    WardRequestKind kind = WardRequestKind::Unknown;
    QMap<QString, QString> values; // first value of every header
    QString body;

    QString value(const QString &key) const { return values.value(key); }
    QString pin() const { return value(QStringLiteral("pager")); }
};

// Reads a request from its headers. The broker may reorder headers, so the
// kind is told by which code keys are present, not by their position.
WardRequest readWardRequest(const QList<QPair<QString, QString>> &headers, const QString &body);

// Short name for log lines ("bed list", "help me" ...).
QString wardRequestName(WardRequestKind kind);
