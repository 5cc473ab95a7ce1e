// The colours the station ships, checked for what a nurse reads from across
// the room: every text at 4.5:1 at least on its background (the WCAG
// contrast), and the severities and a call told apart by colour, on the tile
// headers, the alarm rows, the bed list and the connection banner.
#include "bedview/tile/TileTestKit.h"

#include "bedview/markup/MarkupColor.h"
#include "bedview/tile/TileRender.h"
#include "bedview/tile/TileState.h"
#include "config/ConfigDefaults.h"
#include "config/IniFile.h"
#include "station/views/BedListRules.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>
#include <set>

using namespace tile_test;

namespace {

double Luminance(const QColor &aColour)
{
    const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(aColour.redF()) + 0.7152 * channel(aColour.greenF()) + 0.0722 * channel(aColour.blueF());
}

double Contrast(const QString &aText, const QString &aBackground)
{
    const std::optional<QColor> text = parseMarkupColor(aText);
    const std::optional<QColor> background = parseMarkupColor(aBackground);
    if (!text || !background)
        return 0.0;
    const double a = Luminance(*text) + 0.05;
    const double b = Luminance(*background) + 0.05;
    return std::max(a, b) / std::min(a, b);
}

// The FONT colours of a text (not BODY or HR colours).
QStringList FontColours(const QString &aHtml)
{
    static const QRegularExpression font(QStringLiteral(R"re(<FONT[^>]*\bcolor="([^"]*)")re"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList colours;
    for (auto it = font.globalMatch(aHtml); it.hasNext();)
        colours << it.next().captured(1);
    return colours;
}

QString BodyColour(const QString &aHtml)
{
    static const QRegularExpression body(QStringLiteral(R"re(<BODY bgcolor="([^"]*)")re"),
                                         QRegularExpression::CaseInsensitiveOption);
    return body.match(aHtml).captured(1);
}

QString Shipped(const char *aKey)
{
    const TIniFile ini(QStringLiteral(SHIPPED_INI));
    return ini.ReadString(QStringLiteral("LAYOUT_1"), QString::fromLatin1(aKey), QString());
}

struct TLook {
    const char *Name;
    THeaderAppearance Header;
};

// The header of a tile in each state it can show.
std::vector<TLook> HeaderLooks()
{
    std::vector<TLook> looks;
    const std::pair<const char *, TAlarmSeverity> severities[] = {{"quiet", asNone},
                                                                  {"high", asHigh},
                                                                  {"medium", asMedium},
                                                                  {"low", asLow},
                                                                  {"technical", asTechnical},
                                                                  {"no connection", asNoConnection}};
    for (const auto &[name, severity] : severities) {
        TBedTileState state(Settings(), QStringLiteral("B1"));
        if (severity != asNone)
            state.OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A1"), severity), Noon());
        looks.push_back({name, state.Header()});
    }
    TBedTileState help(Settings(), QStringLiteral("B1"));
    help.OnStompHelpMeAlarm(HelpCall(QStringLiteral("H1"), QStringLiteral("B1")), Noon());
    looks.push_back({"help", help.Header()});
    TBedTileState blue(Settings(), QStringLiteral("B1"));
    blue.OnStompCodeBlueAlarm(HelpCall(QStringLiteral("C1"), QStringLiteral("B1")), Noon());
    looks.push_back({"code blue", blue.Header()});
    return looks;
}

} // namespace

// The shipped header templates with a nurse assigned, and the bed list entry
// of the same bed, in every state.
TEST(Readability, HeadersAndBedListReadInEveryState)
{
    TTileSettings settings = Settings();
    settings.BedHtml = Shipped("BED_TEXT");
    settings.BedAlarmHtml = Shipped("BED_TEXT_ALARM");
    settings.TextAssigned = QStringLiteral("Assigned: ");
    settings.ShowAlarmLoad = true;
    settings.TextAlarmLoad = {QStringLiteral("%1 alarms/24 h"), QStringLiteral("◆ %1 alarms/24 h")};
    ASSERT_FALSE(settings.BedHtml.isEmpty());
    THeaderPatient patient{
        QStringLiteral("BED01"), QStringLiteral("Rossi"), QString(), QString(), QStringLiteral("Anna")};
    std::set<QString> headerColours, listColours;
    for (const TLook &look : HeaderLooks()) {
        SCOPED_TRACE(look.Name);
        const THeaderAppearance &h = look.Header;
        EXPECT_GE(Contrast(h.TextColor, h.TileColor), 4.5)
            << h.TextColor.toStdString() << " on " << h.TileColor.toStdString();
        const TBedHeaderView view = RenderBedHeader(settings, h, patient, {}, TTileLoad{12, true});
        for (const QString &colour : FontColours(view.HeaderHtml))
            EXPECT_GE(Contrast(colour, h.TileColor), 4.5)
                << colour.toStdString() << " in " << view.HeaderHtml.toStdString();
        EXPECT_TRUE(view.HeaderHtml.contains("Anna"));
        // On the nurse's line, in the header's own colour.
        EXPECT_TRUE(
            view.HeaderHtml.contains(QStringLiteral("Anna <FONT size=\"10\">◆ <B>12</B> alarms/24 h</FONT></FONT>")))
            << view.HeaderHtml.toStdString();

        const QString entry =
            BedListItemHtml(Shipped("BEDLIST_TEXT"), QStringLiteral("BED01"), TTileSummary::Parse(view.Hint), 40);
        const QString background = BodyColour(entry).isEmpty() ? QStringLiteral("clBlack") : BodyColour(entry);
        const QStringList colours = FontColours(entry);
        for (const QString &colour : colours.isEmpty() ? QStringList{"clWhite"} : colours)
            EXPECT_GE(Contrast(colour, background), 4.5) << colour.toStdString() << " in " << entry.toStdString();
        if (QString(look.Name) != "no connection") { // the same red as high, as a lost device is urgent
            headerColours.insert(h.TileColor.toUpper());
            listColours.insert(background.toUpper());
        }
    }
    // Quiet, four severities and a call (help and code blue share one).
    EXPECT_EQ(headerColours.size(), 6u);
    EXPECT_EQ(listColours.size(), 6u);
}

TEST(Readability, AlarmRowsReadOnBothRowColours)
{
    const TTileSettings settings = Settings();
    const QString shipped = Shipped("ALARM_TEXT");
    ASSERT_FALSE(shipped.isEmpty());
    QStringList colours = FontColours(shipped).filter(QRegularExpression("^[^%]"));
    for (int code = 0; code <= 8; ++code)
        colours << ParameterColor(code, false);
    colours << ParameterColor(1, true);
    for (const QString &row : {settings.AlarmRowBgColor, settings.AlarmRowBgColorAlt})
        for (const QString &colour : colours)
            EXPECT_GE(Contrast(colour, row), 4.5) << colour.toStdString() << " on " << row.toStdString();
}

TEST(Readability, TheLostConnectionBannerReads)
{
    const QString banner = DefaultMessageErrorHtml();
    for (const QString &colour : FontColours(banner))
        EXPECT_GE(Contrast(colour, BodyColour(banner)), 4.5) << colour.toStdString();
}
