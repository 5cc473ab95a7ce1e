#pragma once

#include "bedview/markup/MarkupShapes.h"
#include "bedview/markup/PictureContainer.h"

#include <QString>

// The shared data module of the bed view: the named picture set that every
// markup label and list box resolves IMG names against, and the two
// picture-choosing helpers of the device rows. Created once by the main
// window and handed to every tile; lives on the main thread.
class Tdm_CommonData {
public:
    Tdm_CommonData();

    const TPictureContainer &PictureContainerData() const { return fPictureContainerData; }
    // The alarm row shapes every tile fills: parsed once for the ward.
    MarkupShapes &RowShapes() { return fRowShapes; }

    // Column of the device name in device rows (COLDEVICE), set from the
    // configuration by the owner.
    int ColDevice() const { return fColDevice; }
    void setColDevice(int aColDevice) { fColDevice = aColDevice; }

    // Picture name of a device communication status.
    static QString GetStatusImage(int aStatus, bool aIsGateway);

    // Fills a device template: %COLDEVICE%, %DEVICENAME%, %DEVICESTATUS%,
    // %TIME% (the current time "hh.nn.ss" when aTime is empty) and %BEDNAME%,
    // in this order, every occurrence, letter case significant.
    QString DevicePrintable(const QString &aHeader, const QString &aName, const QString &aBedName, const QString &aTime,
                            int aStatus, bool aIsGateway) const;

private:
    TPictureContainer fPictureContainerData;
    MarkupShapes fRowShapes;
    int fColDevice = 150;
};
