#pragma once
// [STOMP]: the broker's destinations and login, as loaded.
#include <QString>

struct TStompSettings {
    QString fInstallationQueue; // INSTALLATION_QUEUE
    QString fEchoQueue;         // ECHO_QUEUE
    QString fEchoMessage;       // ECHO_MESSAGE
    QString fAlarmQueue;        // ALARM_QUEUE
    QString fBedQueue;          // BED_QUEUE
    QString fDeviceQueue;       // DEVICE_QUEUE
    QString fDeviceDetailQueue; // DEVICEDETAIL_QUEUE
    QString fAlarmListQueue;    // ECHO_ALARMLIST
    QString fPumpsListQueue;    // PUMPSLIST_QUEUE
    QString fBrokerLogin;       // LOGIN
    QString fBrokerPasscode;    // PASSCODE, stored encrypted
};
