#pragma once
// The decisions behind the tile's detail side (patient editor, devices, live
// values, menu, external application, camera) as plain code.

#include "protocol/model/uClasses.h"

#include <QString>
#include <QUrl>

#include <array>

struct TTileSettings;

// What the patient editor holds when the nurse saves.
struct TPatientEdit {
    QString PatientID;
    QString LastName;
    QString FirstName;
    QString Notes;
};

constexpr int kPatientNotesMaxLength = 100;

// Why the editor's values cannot be sent, or empty when they can. Header
// values travel unescaped and the broker reads a backslash as the start of
// an escape, a line break as the end of the header and a NUL as the end of
// the frame; the server sends the values back in "|"-separated lists. Such
// characters are refused rather than mangled.
QString PatientEditError(const TPatientEdit &aEdit, const TTileSettings &aSettings);

// The notes as typed, without line breaks and cut to the length the server keeps.
QString LimitNotes(const QString &aNotes);

// Devices of the list to show: only those with status 100 when aOnlyConnected,
// and a status of 0 (never reported) shown as 500 (error).
TDeviceList DevicesToShow(const TDeviceList &aDevices, bool aOnlyConnected);

// A live-values record belongs on screen only for the tile's bed and the
// device row still selected.
bool RealTimeIsForSelection(const QString &aRecordBedId, const QString &aRecordDeviceId, const QString &aTileBedId,
                            const QString &aSelectedDeviceId);

// One value: simple rows; none or several: the parameter tree.
bool RealTimeUsesTree(const TParameterValues &aValues);

struct TMenuLook {
    bool ExternalVisible = false; // separator N2 and the "Open %s" entry
    QString ExternalCaption;
};
TMenuLook MenuLook(int aExternalApplication, const QString &aOpenCaption);

// The external video application's address for the bed's device, or an
// invalid URL when the base address is not usable.
QUrl ExternalApplicationUrl(const QString &aBase, const QString &aDeviceId);

// Camera pages are only navigated for http and https addresses.
bool IsCameraAddress(const QUrl &aUrl);
