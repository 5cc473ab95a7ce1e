/*
 * Builds bed tiles and gives them a reader for the configuration file. ConfigurationIniReader
 * wraps a TConfiguration in a function that opens the file, reads one key and closes it again on
 * each call. newBed makes a TBedFrame and adds it to the parent's layout. It sizes the frame's
 * panels and list rows from the tile settings. When the browser panel is shown, it loads the
 * camera address that the reader finds in the bed's position section.
 */
#include "bedview/factory/uBedFactory.h"

#include "bedview/markup/THTMLabel.h"
#include "bedview/markup/THTMListBox.h"
#include "bedview/tile/CameraView.h"
#include "config/uConfiguration.h"

#include <QBoxLayout>

TIniReader ConfigurationIniReader(TConfiguration &aConfiguration)
{
    // The lambda captures the configuration by reference, so the configuration must outlive the
    // reader.
    return [&aConfiguration](const QString &aSection, const QString &aKey) {
        QString value;
        try {
            aConfiguration.OpenIniFile();
            if (aConfiguration.IniFile())
                value = aConfiguration.IniFile()->ReadString(aSection, aKey, QString());
        } catch (...) {
            // Any exception while opening or reading gives an empty value.
            value.clear();
        }
        // Outside the try, so the file is closed after a failure as well as after a read.
        aConfiguration.CloseIniFile();
        return value;
    };
}

TBedFrame *TBedFactory::newBed(QWidget *aParent, const QString &aName, const QString &aPos, int aIndex,
                               Tdm_CommonData &aCommon, TBedFrameServices aServices, const TIniReader &aReadIni)
{
    // Settings and log are copied here because aServices is moved into the frame on the next
    // lines.
    const TTileSettings settings = aServices.Settings;
    const auto trace = aServices.DebugLog;
    auto *bed = new TBedFrame(aParent, aName, aIndex, aCommon, std::move(aServices));
    bed->SetPosIni(aPos);
    if (aParent && aParent->layout())
        aParent->layout()->addWidget(bed);

    if (settings.BedHeight > 0)
        bed->BedPanel()->setFixedHeight(settings.BedHeight);

    bed->BrowserPanel()->setVisible(settings.ShowBrowser);
    bed->ResultPanel()->hide();

    // The ADT panel is laid over the whole tile at its size at this point.
    bed->pnAdt()->setGeometry(bed->rect());

    bed->SetTranslations();
    bed->HTMLImageCamera()->hide();

    bed->AlarmsListBox()->setItemHeight(settings.ItemAlarmHeight);
    bed->DevicesListBox()->setItemHeight(settings.ItemDeviceHeight);
    bed->ParametersListBox()->setItemHeight(settings.ItemParameterHeight);

    if (settings.ShowBrowser && bed->BedURLWebBrowser()) {
        bed->HTMLImageCamera()->show();
        bed->SetVideoNumber(1);
        // With the video number set to 1 just above, the key read is URL1 in the section named by
        // aPos.
        const QString address =
            aReadIni ? aReadIni(aPos, QStringLiteral("URL") + QString::number(bed->VideoNumber())) : QString();
        bed->BedURLWebBrowser()->hide();
        bed->setContentsMargins(settings.BedPadding, 0, settings.BedPadding, settings.BedPadding);
        bed->BedURLWebBrowser()->show();
        bed->LoadCamera(address);
    }

    bed->show();
    // Logged only at debug level 3, and only when a log function was given.
    if (settings.Debug == 3 && trace)
        trace(QStringLiteral("bedfactory"), QStringLiteral("NewBed ") + aName);
    return bed;
}
