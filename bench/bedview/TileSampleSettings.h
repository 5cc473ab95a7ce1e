#pragma once
// What the tile programs of this folder share: tile settings as a site runs
// them (the shipped alarm row and picture template, the usual row buttons, a
// header with name, patient and nurse), the application font, and services
// that go nowhere.

#include "bedview/tile/TileSettings.h"
#include "bedview/tile/TileSound.h"
#include "config/ConfigDefaults.h"
#include "markup/MarkupSamples.h"
#include "protocol/uRequestPoster.h"

#include <QApplication>
#include <QFont>

inline TTileSettings SampleTileSettings()
{
    TTileSettings s;
    s.Station =
        std::make_shared<const TStationIdentity>(TStationIdentity{QStringLiteral("101"), QStringLiteral("ICU")});
    s.EchoQueue = QStringLiteral("/topic/echo");
    s.AlarmHtml = DefaultAlarmHtml();
    s.BedRefreshHtml = DefaultBedRefreshHtml();
    s.AlarmRowButtonTic = markup_samples::kButtonTic;
    s.AlarmRowButtonHelp = markup_samples::kButtonHelp;
    s.BedHtml = QStringLiteral("<FONT size=\"16\"><B>%BEDNAME%</B></FONT>%PATIENT%<BR>"
                               "<FONT color=\"%COLORNURSE%\">%NURSE%</FONT>");
    s.BedAlarmHtml = QStringLiteral("<FONT size=\"16\"><B>%BEDNAME%</B></FONT>%PATIENT%<B>%HELP%</B><BR>"
                                    "<FONT color=\"%COLORNURSE%\">%NURSE%</FONT>");
    s.BedAlarmHtmlImage = QStringLiteral("<IMG src=\"%SEVERITY%\" width=\"36\" height=\"36\">");
    s.BedHeight = 44;
    s.TextAssigned = QStringLiteral("Assigned: ");
    s.TextTakeChargeBy = QStringLiteral("Take charge by ");
    s.TextAt = QStringLiteral(" at ");
    return s;
}

// The font the samples and the benchmark lay tiles out with.
inline void UseSampleFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    QApplication::setFont(font);
}

struct NoPoster final : IRequestPoster {
    void Post(TOutgoingRequest, TRequestDone) override {}
};

struct NoSound final : ITileSound {
    void PlaySound(const QString &, TSoundEvent, TSoundStarted) override {}
    void StopSound() override {}
};
