// The tile's template fills: header, alarm row, device and parameter rows.
#include "TileTestKit.h"

#include "bedview/markup/uCommonData.h"
#include "bedview/tile/AlarmTextView.h"
#include "bedview/tile/TileRowSync.h"
#include "protocol/model/uClasses.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tile_test;

namespace {

// Builds a fresh state for bed B1 and returns its header appearance. An empty aHelp with a
// severity sends one plain alarm, "HELP" sends a help-me call and "BLUE_CODE" a code-blue call.
// Any other help text, or asNone without help, sends nothing, so the header stays quiet.
THeaderAppearance Look(TAlarmSeverity aSeverity, const QString &aHelp = {})
{
    TBedTileState state(Settings(), QStringLiteral("B1"));
    // The plain alarm goes out only when no help kind is asked for, so a help case shows the help
    // call's appearance alone, even if a severity is passed as well.
    if (aHelp.isEmpty() && aSeverity != asNone)
        state.OnStompNotificationAlarmMessage(Alarm(QStringLiteral("A1"), aSeverity), Noon());
    if (aHelp == u"HELP")
        state.OnStompHelpMeAlarm(HelpCall(QStringLiteral("H1"), QStringLiteral("B1")), Noon());
    if (aHelp == u"BLUE_CODE")
        state.OnStompCodeBlueAlarm(HelpCall(QStringLiteral("C1"), QStringLiteral("B1")), Noon());
    return state.Header();
}

// The header patient most tests use: bed B1, two name parts and an id, with the nurse field empty.
// PatientText joins it as the name parts followed by a "PID:" label and the id.
THeaderPatient Patient()
{
    return {QStringLiteral("B1"), QStringLiteral("Doe"), QStringLiteral("Jane"), QStringLiteral("123"), QString()};
}

TEST(TileRender, PatientMasking)
{
    // Each case holds the raw patient text, the show and fill arguments of MaskPatient, and the
    // text expected. In these cases, show 0 leaves the text as it is and show 1 gives empty text.
    // Show 2 masks letters while keeping their case, the punctuation and blanks. With show 2, a
    // fill of 9 on a four-letter text leaves it unmasked.
    struct Case {
        const char *patient;
        int show, fill;
        const char *shown;
    } cases[] = {
        {"Doe Jane PID: 123", 2, 2, "Dox Xxxx XXX: xx3"},
        {"Abcd", 2, 0, "Xxxd"},
        {"Abcd", 2, 9, "Abcd"},
        {"Doe Jane PID: 123", 1, 2, ""},
        {"Doe Jane PID: 123", 0, 2, "Doe Jane PID: 123"},
        {"Éva-Ö 9", 2, 0, "Éxx-Ö 9"},
        {"", 2, 0, ""},
    };
    // The raw patient text is streamed with a failure, so the failing case is named.
    for (const Case &c : cases)
        EXPECT_EQ(MaskPatient(QString::fromUtf8(c.patient), c.show, c.fill), QString::fromUtf8(c.shown)) << c.patient;
    EXPECT_EQ(PatientText(Patient()), "Doe Jane PID: 123");
    // With only a surname, the text is the surname alone, with no "PID:" label and no trailing
    // blanks.
    EXPECT_EQ(PatientText({QStringLiteral("B1"), QStringLiteral("Doe"), {}, {}, {}}), "Doe");
}

TEST(TileRender, HeaderHintAndTemplate)
{
    TTileSettings s = Settings();
    // Show level 2 masks the patient, as the first PatientMasking case does.
    s.ShowPatient = 2;
    // The brackets around each placeholder make every fill visible, including its padding blanks
    // and empty results.
    s.BedHtml = QStringLiteral("[%BEDNAME%][%PATIENT%][%NURSE%|%COLORNURSE%][%SEVERITY%][%HELP%]");
    s.BedAlarmHtml = QStringLiteral("<BODY bgcolor=\"%BGSEVERITY%\"><FONT color=\"%COLORSEVERITY%\">%BEDNAME%</FONT>"
                                    "%PATIENT%%HELP%%BEDSTATUS%");
    s.BedAlarmHtmlImage = QStringLiteral("<BODY bgcolor=\"%BGSEVERITY%\"><IMG src=\"%SEVERITY%\">%BEDNAME%");

    const TBedHeaderView quiet = RenderBedHeader(s, Look(asNone), Patient());
    // The hint joins, with '|', the header picture, the bed status, the masked patient, the
    // background and the text colour, and ends in an empty field.
    EXPECT_EQ(quiet.Hint, "empty|BED_ERROR|Dox Xxxx XXX: xx3|clBlack|clWhite|");
    // With no alarm, BedHtml is used. The bed name and the patient are padded with one blank on
    // each side. The empty nurse still gets a yellow colour, and %HELP% fills as two blanks.
    EXPECT_EQ(quiet.HeaderHtml, "[ B1 ][ Dox Xxxx XXX: xx3 ][|clYellow][empty][  ]");
    // With no alarm, no image markup is made.
    EXPECT_TRUE(quiet.ImageHtml.isEmpty());

    const TBedHeaderView high = RenderBedHeader(s, Look(asHigh), Patient());
    // A high alarm puts #CC0000 in the hint and switches the header to BedAlarmHtml.
    EXPECT_EQ(high.Hint, "ALARM_HIGH_ON|BED_ERROR|Dox Xxxx XXX: xx3|#CC0000|clWhite|");
    // The three blanks before the status are the patient's trailing blank plus the two-blank help
    // fill. The status itself gets no padding.
    EXPECT_EQ(high.HeaderHtml,
              "<BODY bgcolor=\"#CC0000\"><FONT color=\"clWhite\"> B1 </FONT> Dox Xxxx XXX: xx3   BED_ERROR");
    // The image template keeps its background and picture, but %BEDNAME% fills to nothing there.
    EXPECT_EQ(high.ImageHtml, "<BODY bgcolor=\"#CC0000\"><IMG src=\"ALARM_HIGH_ON\">");
    EXPECT_TRUE(high.ImageVisible);

    const TBedHeaderView help = RenderBedHeader(s, Look(asNone, QStringLiteral("HELP")), Patient());
    // A help call puts its picture name first in the hint and leaves both colour fields empty.
    EXPECT_EQ(help.Hint, "HELP|BED_ERROR|Dox Xxxx XXX: xx3|||");
    EXPECT_TRUE(help.HeaderHtml.contains(" HELP ")) << help.HeaderHtml.toStdString();
    const TBedHeaderView blue = RenderBedHeader(s, Look(asNone, QStringLiteral("BLUE_CODE")), Patient());
    // The header shows words, but the hint keeps the picture name BLUE_CODE.
    EXPECT_TRUE(blue.HeaderHtml.contains(" CODE BLUE "))
        << "the nurse reads words, not a picture name: " << blue.HeaderHtml.toStdString();
    EXPECT_TRUE(blue.Hint.startsWith("BLUE_CODE|"));

    THeaderPatient nursed = Patient();
    // The nurse name carries markup characters, so the expected header shows whether it is
    // escaped.
    nursed.NurseName = QStringLiteral("Anna <B>");
    // Show level 1 blanks the patient, which leaves only its two padding blanks. The nurse gets
    // the "Assigned: " prefix, is escaped, and is coloured green.
    s.ShowPatient = 1;
    EXPECT_EQ(RenderBedHeader(s, Look(asNone), nursed).HeaderHtml,
              "[ B1 ][  ][Assigned: Anna &lt;B&gt;|clGreen][empty][  ]");
    // With the nurse hidden, both the name and its colour fill to nothing.
    s.ShowNurse = false;
    EXPECT_EQ(RenderBedHeader(s, Look(asNone), nursed).HeaderHtml, "[ B1 ][  ][|][empty][  ]");
}

TEST(TileRender, TheAlarmLoadAtItsPlaceholderOrAfterTheRestAndOnlyWhenShown)
{
    TTileSettings s = Settings();
    // The first format is used for an unmarked load and the second for a marked one. In the marked
    // format the count is also wrapped in <B>.
    s.TextAlarmLoad = {QStringLiteral("%1 alarms/24 h"), QStringLiteral("◆ %1 alarms/24 h")};
    s.BedHtml = QStringLiteral("[%BEDNAME%][%ALARMLOAD%]");
    // BedAlarmHtml has no %ALARMLOAD%, so in the alarm cases the load text is appended after the
    // rest, led by one blank.
    s.BedAlarmHtml = QStringLiteral("[%BEDNAME%]");
    // A load of 12 with its flag set picks the marked format.
    const TTileLoad noisy{12, true};
    struct Case {
        const char *what;
        bool shown;
        std::optional<TTileLoad> load;
        TAlarmSeverity severity;
        const char *header;
    } cases[] = {
        {"at its placeholder", true, TTileLoad{3, false}, asNone, "[ B1 ][3 alarms/24 h]"},
        {"marked", true, noisy, asNone, "[ B1 ][◆ <B>12</B> alarms/24 h]"},
        {"not read yet", true, std::nullopt, asNone, "[ B1 ][]"},
        {"switched off", false, noisy, asNone, "[ B1 ][]"},
        {"a template without the placeholder", true, noisy, asHigh, "[ B1 ] ◆ <B>12</B> alarms/24 h"},
        {"that template, switched off", false, noisy, asHigh, "[ B1 ]"},
    };
    for (const Case &c : cases) {
        // With ShowAlarmLoad false, the placeholder fills empty and nothing is appended, even when
        // a load is known.
        s.ShowAlarmLoad = c.shown;
        // The fourth argument is left at its default. A nullopt load, meaning not read yet, fills
        // the placeholder with nothing.
        EXPECT_EQ(RenderBedHeader(s, Look(c.severity), Patient(), {}, c.load).HeaderHtml, QString::fromUtf8(c.header))
            << c.what;
    }
}

TEST(TileRender, CameraToggle)
{
    // The toggle wraps the picture name in a BODY with the #252525 background and closes the BODY.
    EXPECT_EQ(RenderCameraToggle(Settings(), QStringLiteral("VISIBILITY_SHOW")),
              "<BODY bgcolor=\"#252525\"><IMG src=\"VISIBILITY_SHOW\"></BODY>");
}

TEST(TileRender, RowLayoutInItsThreeCases)
{
    TTileSettings s = Settings();
    s.AlarmHtml = QStringLiteral("standard");
    s.AlarmHtmlPumps = QStringLiteral("pumps");
    s.AlarmHtmlPumpsMonitor = QStringLiteral("monitor");
    s.AlarmHtmlPumpStandard = QStringLiteral("pump-standard");
    // Each case gives the tile width, whether the bed list is shown and the alarm texts, then the
    // expected case, the template and two column positions. A shown list gives BedList at both 470
    // and 700. With the list hidden, 599 is still Narrow and 600 is Wide. BedList and Narrow pick
    // "monitor" when the parameter name is set and "pumps" when it is empty.
    struct Case {
        int width;
        bool listShown;
        const char *description;
        const char *parameter;
        TAlarmRowCase expectedCase;
        const char *expectedTemplate;
        int colParam, colButtonTic;
    } cases[] = {
        {470, true, "SpO2 LOW", "SpO2", TAlarmRowCase::BedList, "monitor", 180, 340},
        {700, true, "Occlusion downstream", "", TAlarmRowCase::BedList, "pumps", 180, 340},
        {470, false, "SpO2 LOW", "SpO2", TAlarmRowCase::Narrow, "monitor", 240, 410},
        {599, false, "Occlusion upstream", "", TAlarmRowCase::Narrow, "pumps", 240, 410},
        {600, false, "Occlusion upstream", "", TAlarmRowCase::Wide, "standard", 200, 300},
        {600, false, "Noradrenaline", "Drug", TAlarmRowCase::Wide, "pump-standard", 200, 300},
        {600, false, "UNKNOWN ALARM 0x21", "", TAlarmRowCase::Wide, "pump-standard", 200, 300},
        {600, false, "Occlusion downstream", "", TAlarmRowCase::Wide, "pump-standard", 200, 300},
    };
    for (const Case &c : cases) {
        auto alarm = Alarm(QStringLiteral("A1"));
        alarm->SetDescription(QString::fromLatin1(c.description));
        alarm->SetParameterName(QString::fromLatin1(c.parameter));
        // The context takes only the width and the list flag. The date and time stay default,
        // because layout selection does not read them in these cases.
        const TAlarmRowLayout layout = SelectAlarmRowLayout(s, *alarm, {c.width, c.listShown, {}, {}});
        SCOPED_TRACE(std::to_string(c.width) + " " + c.description);
        EXPECT_EQ(layout.Case, c.expectedCase);
        EXPECT_EQ(layout.Template, c.expectedTemplate);
        EXPECT_EQ(layout.ColParam, c.colParam);
        EXPECT_EQ(layout.ColButtonTic, c.colButtonTic);
    }

    // With only AlarmHtml set here, the alarm that gets a pump template in the table above gets
    // "standard" at both 470 and 600.
    TTileSettings plain = Settings();
    plain.AlarmHtml = QStringLiteral("standard");
    auto alarm = Alarm(QStringLiteral("A1"));
    alarm->SetDescription(QStringLiteral("Occlusion downstream"));
    EXPECT_EQ(SelectAlarmRowLayout(plain, *alarm, {470, false, {}, {}}).Template, "standard");
    EXPECT_EQ(SelectAlarmRowLayout(plain, *alarm, {600, false, {}, {}}).Template, "standard");
}

TEST(TileRender, ColumnsPastTheRowEdgeMoveLeft)
{
    struct Case {
        int width;
        // The layout fields, in order, are the case, the template, then the parameter, date, tic
        // and help columns. For example, Narrow has 240, 330, 410 and 450.
        TAlarmRowLayout in;
        int date, tic, help;
    } cases[] = {
        {0, {TAlarmRowCase::Narrow, {}, 240, 330, 410, 450}, 330, 410, 450},
        {600, {TAlarmRowCase::Wide, {}, 200, 0, 300, 350}, 0, 300, 350},
        {455, {TAlarmRowCase::Narrow, {}, 240, 330, 410, 450}, 330, 395, 425},
        {285, {TAlarmRowCase::Narrow, {}, 240, 330, 410, 450}, 161, 225, 255},
        {40, {TAlarmRowCase::Narrow, {}, 240, 330, 410, 450}, 0, 0, 10},
    };
    // Each case is copied, because FitAlarmRowColumns edits the layout in place.
    for (Case c : cases) {
        FitAlarmRowColumns(c.in, c.width);
        EXPECT_EQ(c.in.ColDate, c.date) << c.width;
        EXPECT_EQ(c.in.ColButtonTic, c.tic) << c.width;
        EXPECT_EQ(c.in.ColButtonHelp, c.help) << c.width;
        // Only date, tic and help move. The parameter column stays at its input value: 240, or 200
        // in the Wide case.
        EXPECT_EQ(c.in.ColParam, 240 - (c.width == 600 ? 40 : 0)) << "the parameter column stays";
    }
}

TEST(TileRender, AlarmTextSplitAndColours)
{
    // Each case gives the server's description, name and value, then the expected split. The cases
    // cover a name and value both kept, a name differing only in case that is dropped, and both
    // dropped when the value already shows in the description. The last case covers an UNKNOWN
    // ALARM description whose trimmed remainder becomes the name, with the server's name and value
    // dropped.
    struct Case {
        const char *description, *name, *value;
        const char *d, *pn, *pv;
    } cases[] = {
        {"SpO2 LOW", "SpO2", "84", "SpO2 LOW", "SpO2", "84"},
        {"HR", "hr", "120", "HR", "", "120"},
        {"Low HR 40 bpm", "HR", "40", "Low HR 40 bpm", "", ""},
        {"UNKNOWN ALARM  code 7 ", "x", "y", "UNKNOWN ALARM", "code 7", ""},
    };
    for (const Case &c : cases) {
        auto a = Alarm(QStringLiteral("A1"));
        a->SetDescription(QString::fromLatin1(c.description));
        a->SetParameterName(QString::fromLatin1(c.name));
        a->SetParameterValue(QString::fromLatin1(c.value));
        const TAlarmTexts t = SplitAlarmText(*a);
        EXPECT_EQ(t.Description, c.d) << c.description;
        EXPECT_EQ(t.ParamName, c.pn) << c.description;
        EXPECT_EQ(t.ParamValue, c.pv) << c.description;
    }

    // Codes 1, 2, 3, 4 and 7 each have a colour. 0, 5 and 255 fall back to clWhite.
    const std::pair<int, const char *> colours[] = {{1, "#FF6060"},
                                                    {2, "clYellow"},
                                                    {3, "clYellow"},
                                                    {4, "clAqua"},
                                                    {7, "#40D060"},
                                                    {0, "clWhite"},
                                                    {5, "clWhite"},
                                                    {255, "clWhite"}};
    for (const auto &[code, colour] : colours)
        EXPECT_EQ(ParameterColor(code, false), colour) << code;
    // When the second argument is true, code 1 is white too.
    EXPECT_EQ(ParameterColor(1, true), "clWhite");
}

TEST(TileRender, ShortTimeForTodayAndAnotherDay)
{
    const QDate today(2026, 12, 13);
    // Only an exact "day/month" or "day/month/year" prefix equal to today is cut off, leaving the
    // time. Extra blanks, another day, another year, a bare time or the empty text are returned as
    // they are.
    struct Case {
        const char *start, *shown;
    } cases[] = {
        {"13/12 10.41.07", "10.41.07"},
        {"13/12/2026 10.41.07", "10.41.07"},
        {" 13/12  10.41.07 ", " 13/12  10.41.07 "},
        {"12/12 10.41.07", "12/12 10.41.07"},
        {"13/12/2025 10.41.07", "13/12/2025 10.41.07"},
        {"10.41.07", "10.41.07"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ShortAlarmTime(QString::fromLatin1(c.start), today), c.shown) << c.start;
}

TEST(TileRender, AlarmRowPicturesButtonsAndTexts)
{
    TTileSettings s = Settings();
    // Every placeholder is split off by '|', so each fill can be checked on its own. "%PARAMNAME%
    // %PARAMVALUE%" with one blank is filled as one pair.
    s.AlarmHtml = QStringLiteral("%ROWBG%|%SEVERITYIMG%|%CHARGEIMG%|%ALARMDESC%|%PARAMNAME% %PARAMVALUE%|%PARAMCOLOR%|"
                                 "%ALARMTIME%|%CHARGEUSER%%CHARGETIME%|%CHARGEPIN%|%BUTTON_TIC%|%BUTTON_HELP%");
    // The button templates echo the id, the type and their own column, so the test can see which
    // button was made and where.
    s.AlarmRowButtonTic = QStringLiteral("T:%ALARMGUID%/%ALARMTYPE%@%COLBUTTON_TIC%");
    s.AlarmRowButtonHelp = QStringLiteral("H:%ALARMGUID%/%ALARMTYPE%@%COLBUTTON_HELP%");
    // The fields are width 600, bed list hidden, today's date, and the render time Noon().
    const TAlarmRowContext wide{600, false, QDate(2026, 12, 13), Noon()};

    struct Case {
        const char *name;
        std::function<void(TAlarmRecord &)> set;
        int row;
        const char *expected;
    } cases[] = {
        {"open high",
         [](TAlarmRecord &) {},
         0,
         "#151515|ALARM_HIGH|EMPTY|ASYSTOLE||clWhite|10.40.00|||T:G-A1/alarm@300|H:G-A1/alarm@350"},
        {"odd row, medium, parameter",
         [](TAlarmRecord &a) {
             a.SetSeverity(asMedium);
             a.SetParameterName(QStringLiteral("HR"));
             a.SetParameterValue(QStringLiteral("0"));
             a.SetParameterColor(2);
         },
         1,
         "#252525|ALARM_MEDIUM|EMPTY|ASYSTOLE|HR 0|clYellow|10.40.00|||T:G-A1/alarm@300|H:G-A1/alarm@350"},
        {"taken",
         [](TAlarmRecord &a) {
             // Once taken in charge, the severity picture fades, the charge picture shows a tic,
             // and the user, time and pin are filled. Both buttons disappear.
             a.SetTakeCharge(true);
             a.SetTakeInChargeUser(QStringLiteral("Mary"));
             a.SetTakeInChargeTime(QStringLiteral("10:42"));
             a.SetTakeInChargePin(QStringLiteral("202"));
         },
         0,
         "#151515|ALARM_HIGH_FADED|ALARM_TIC|ASYSTOLE||clWhite|10.40.00|Take charge by Mary at 10:42|202||"},
        {"taken and closed, no user",
         [](TAlarmRecord &a) {
             a.SetTakeCharge(true);
             // Taken and solved shows ALARM_TIC_OFF. With no user set, the "Take charge by" text
             // is empty as well.
             a.SetStatus(asSolved);
         },
         0,
         "#151515|ALARM_HIGH_FADED|ALARM_TIC_OFF|ASYSTOLE||clWhite|10.40.00||||"},
        {"closed low",
         [](TAlarmRecord &a) {
             a.SetSeverity(asLow);
             a.SetStatus(asAlarmOff);
         },
         0,
         "#151515|ALARM_LOW_FADED|ALARM_OFF|ASYSTOLE||clWhite|10.40.00||||"},
        {"pump picture",
         [](TAlarmRecord &a) {
             // An alarm picture replaces the severity picture. A start time on another day keeps
             // its full form.
             a.SetImageAlarm(QStringLiteral("Occlusion_06"));
             a.SetStatus(asAlarmOff);
             a.SetTimeStart(QStringLiteral("12/12 23.59.00"));
         },
         0,
         "#151515|Occlusion_06|ALARM_OFF|ASYSTOLE||clWhite|12/12 23.59.00||||"},
        {"technical, no severity",
         [](TAlarmRecord &a) { a.SetSeverity(asNone); },
         0,
         "#151515||EMPTY|ASYSTOLE||clWhite|10.40.00|||T:G-A1/alarm@300|H:G-A1/alarm@350"},
        {"no connection shows its render time",
         [](TAlarmRecord &a) { a.SetSeverity(asNoConnection); },
         0,
         "#151515|SYS|EMPTY|ASYSTOLE||clWhite|10.41.07|||T:G-A1/alarm@300|H:G-A1/alarm@350"},
        {"help from another station",
         [](TAlarmRecord &a) {
             a.SetImageAlarm(QStringLiteral("HELP"));
             a.SetAlarmGUID(QStringLiteral("G-H1"));
             // Only the message base of the record is replaced, which keeps the picture and id set
             // above. The expected row has a tic button typed HELP and no help button.
             static_cast<TStompAlarmMessage &>(a) =
                 TStompAlarmMessage(QStringLiteral("G-H1"), QStringLiteral("202"), QStringLiteral("H1"));
         },
         0,
         "#151515|HELP|EMPTY|ASYSTOLE||clWhite|10.40.00|||T:G-H1/HELP@300|"},
        {"own code blue",
         [](TAlarmRecord &a) { a.SetImageAlarm(QStringLiteral("BLUE_CODE")); },
         0,
         "#151515|BLUE_CODE|EMPTY|ASYSTOLE||clWhite|10.40.00||||"},
    };
    for (const Case &c : cases) {
        auto alarm = Alarm(QStringLiteral("A1"));
        c.set(*alarm);
        EXPECT_EQ(AlarmRowHtml(s, *alarm, c.row, wide), c.expected) << c.name;
    }

    // With two blanks, or in the other order, the pair matches no placeholder, so the template
    // comes back unfilled.
    s.AlarmHtml = QStringLiteral("%PARAMNAME%  %PARAMVALUE%|%PARAMVALUE% %PARAMNAME%");
    auto apart = Alarm(QStringLiteral("A1"));
    apart->SetParameterName(QStringLiteral("HR"));
    EXPECT_EQ(AlarmRowHtml(s, *apart, 0, wide), "%PARAMNAME%  %PARAMVALUE%|%PARAMVALUE% %PARAMNAME%");
}

TEST(TileRender, ServerTextsCannotBecomeMarkup)
{
    TTileSettings s = Settings();
    auto alarm = Alarm(QStringLiteral("A1"));
    alarm->SetDescription(QStringLiteral("<!-- <B>x"));
    alarm->SetParameterName(QStringLiteral("Rossi <A href=\"takecharge:X|alarm\">"));
    alarm->SetParameterValue(QStringLiteral("a&b"));
    // The id holds quotes and angle brackets. The expected href shows them removed rather than
    // escaped, so it cannot close the attribute.
    alarm->SetAlarmGUID(QStringLiteral("G\"><A href=\"x"));
    const QString row = AlarmRowHtml(s, *alarm, 0, {600, false, QDate(2026, 12, 13), Noon()});

    EXPECT_TRUE(row.contains(QStringLiteral("&lt;!-- &lt;B&gt;x"))) << row.toStdString();
    // The parameter pair is escaped as a whole, including the '&' of the value.
    EXPECT_TRUE(row.contains(QStringLiteral("Rossi &lt;A href=\"takecharge:X|alarm\"&gt; a&amp;b")));
    EXPECT_FALSE(row.contains(QStringLiteral("<!--")));
    // The server texts make no anchors, so only the tic and help buttons add the two counted.
    EXPECT_EQ(row.count(QStringLiteral("<A ")), 2) << "only the two buttons are anchors";
    EXPECT_TRUE(row.contains(QStringLiteral("href=\"takecharge:GA href=x|alarm\"")));
    EXPECT_TRUE(row.contains(QStringLiteral(">10.40.00<"))) << "the time is still there";

    TTileSettings header = Settings();
    header.BedHtml = QStringLiteral("<FONT color=\"clWhite\">%BEDNAME%%PATIENT%</FONT>");
    // The header escapes the bed name and the patient too, and keeps their one-blank padding.
    const THeaderPatient patient{QStringLiteral("B<1>"),
                                 QStringLiteral("Rossi <A href=\"takecharge:X|alarm\">"),
                                 QString(),
                                 QString(),
                                 QString()};
    EXPECT_EQ(RenderBedHeader(header, THeaderAppearance{}, patient).HeaderHtml,
              "<FONT color=\"clWhite\"> B&lt;1&gt;  Rossi &lt;A href=\"takecharge:X|alarm\"&gt; </FONT>");
}

// A row is filled for the other stripe at once only when the stripe's colour
// goes into its opening BODY tag alone; either way each stripe's text is what
// filling it on its own gives, server texts that look like placeholders included.
TEST(TileRender, BothStripesOfARowAreThoseFilledOnTheirOwn)
{
    // A null html keeps the template from Settings(). The flag says whether the other stripe is
    // expected at all.
    const struct {
        const char *name;
        const char *html;
        bool both;
    } templates[] = {
        {"shipped", nullptr, true},
        {"colour also further on", "<BODY bgcolor=\"%ROWBG%\"><FONT color=\"%ROWBG%\">%ALARMDESC%</FONT>", false},
        {"no opening BODY", "<FONT color=\"%ROWBG%\">%ALARMDESC%</FONT> %ALARMTIME%", false},
        {"BODY without the colour", "<body>%ALARMDESC% %ALARMTIME% %BUTTON_TIC%", true},
    };
    const TAlarmRowContext wide{600, false, QDate(2026, 12, 13), Noon()};
    for (const auto &t : templates) {
        TTileSettings s = Settings();
        if (t.html)
            s.AlarmHtml = QString::fromLatin1(t.html);
        // Rows 0 and 4 are even and 1 and 7 are odd, so each stripe index is tried from both
        // sides.
        for (int row : {0, 1, 4, 7}) {
            SCOPED_TRACE(std::string(t.name) + " row " + std::to_string(row));
            auto alarm = Alarm(QStringLiteral("A1"));
            // The description looks like placeholders, so any second fill pass would show up in
            // the expected text.
            alarm->SetDescription(QStringLiteral("%ROWBG% > %ALARMTIME%"));
            const TAlarmRowStripes stripes = AlarmRowHtmlStripes(s, *alarm, row, wide);
            // The stripe at row % 2 must equal filling this row on its own.
            EXPECT_EQ(stripes.Html[size_t(row % 2)], AlarmRowHtml(s, *alarm, row, wide));
            if (t.both)
                EXPECT_EQ(stripes.Html[size_t(1 - row % 2)], AlarmRowHtml(s, *alarm, row + 1, wide));
            else
                EXPECT_TRUE(stripes.Html[size_t(1 - row % 2)].isNull());
            EXPECT_TRUE(stripes.Html[0].isNull() || stripes.Html[0].contains(u"%ROWBG% &gt; %ALARMTIME%"))
                << stripes.Html[0].toStdString();
            if (!t.html) {
                // The default template must open with its BODY colour and then an IND.
                EXPECT_TRUE(stripes.Html[0].startsWith(u"<BODY bgcolor=\"#151515\"><IND x=\""))
                    << stripes.Html[0].toStdString();
                EXPECT_TRUE(stripes.Html[1].startsWith(u"<BODY bgcolor=\"#252525\"><IND x=\""))
                    << stripes.Html[1].toStdString();
                // "<BODY bgcolor=\"#151515\">" is 24 characters long, so the stripes may differ
                // only in that opening tag.
                EXPECT_EQ(stripes.Html[0].mid(24), stripes.Html[1].mid(24));
                // No column placeholder is left unfilled in the default template.
                EXPECT_FALSE(stripes.Html[0].contains(u"%COL")) << "every placeholder filled";
            }
        }
    }
}

// A placeholder inside a server or nurse value is text: filled templates are
// never searched again.
TEST(TileRender, PlaceholdersInValuesStayText)
{
    // Each "%BUTTON_TIC%" is 12 characters, so left(96) takes eight copies.
    const QString buttons = QStringLiteral("%BUTTON_TIC%").repeated(400);
    const struct {
        const char *name;
        std::function<void(TAlarmRecord &)> set;
        const char *shown;
    } cases[] = {
        {"description",
         [](TAlarmRecord &a) { a.SetDescription(QStringLiteral("%PARAMCOLOR% %ROWBG%")); },
         "%PARAMCOLOR% %ROWBG%"},
        {"description of buttons",
         [&](TAlarmRecord &a) { a.SetDescription(buttons.left(96)); },
         "%BUTTON_TIC%%BUTTON_TIC%"},
        {"parameter", [](TAlarmRecord &a) { a.SetParameterName(QStringLiteral("%ALARMTIME%")); }, "%ALARMTIME%"},
        {"time", [](TAlarmRecord &a) { a.SetTimeStart(QStringLiteral("%BUTTON_HELP%")); }, "%BUTTON_HELP%"},
        {"guid",
         [](TAlarmRecord &a) { a.SetAlarmGUID(QStringLiteral("G%ALARMTYPE%")); },
         "takecharge:GALARMTYPE|alarm"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto alarm = Alarm(QStringLiteral("A1"));
        c.set(*alarm);
        const QString row = AlarmRowHtml(Settings(), *alarm, 0, {600, false, QDate(2026, 12, 13), Noon()});
        EXPECT_TRUE(row.contains(QString::fromLatin1(c.shown))) << row.toStdString();
        // However the values look, each row keeps exactly the tic and help anchors.
        EXPECT_EQ(row.count(QStringLiteral("<A ")), 2) << "only the two buttons are anchors";
    }

    auto alarm = Alarm(QStringLiteral("A1"));
    alarm->SetDescription(buttons);
    const QString row = AlarmRowHtml(Settings(), *alarm, 0, {600, false, QDate(2026, 12, 13), Noon()});
    // Even 400 button placeholders in the description do not make buttons. The row holds its one
    // take-charge button.
    EXPECT_EQ(row.count(QStringLiteral("REQUEST_TAKE_CHARGE")), 1) << "one take-charge button, not 400";

    TTileSettings header = Settings();
    header.BedHtml = QStringLiteral("%BEDNAME%|%PATIENT%|%NURSE%");
    // The fifth patient field is the nurse name, shown after TextAssigned with no padding.
    header.TextAssigned = QStringLiteral("by ");
    header.ShowNurse = true;
    const THeaderPatient patient{
        QStringLiteral("%PATIENT%"), QStringLiteral("%NURSE%"), QString(), QString(), QStringLiteral("%BEDNAME%")};
    // The bed name and patient keep their padding. None of the placeholder-like values is expanded
    // a second time.
    EXPECT_EQ(RenderBedHeader(header, THeaderAppearance{}, patient).HeaderHtml, " %PATIENT% | %NURSE% |by %BEDNAME%");
}

TEST(TileRender, DeviceAndParameterRows)
{
    TTileSettings s = Settings();
    s.DeviceHeaderHtml = QStringLiteral("<B>%TITLE%</B>");
    // The header puts "Detail and Status of the " before the title and escapes it.
    EXPECT_EQ(ShowDeviceHeader(s, QStringLiteral("Connected <Devices>")),
              "<B>Detail and Status of the Connected &lt;Devices&gt;</B>");

    s.ParameterHtml = QStringLiteral("<IND x=\"%COLDEVICEPARAMETER%\">%PARAMETERNAME%=%PARAMETERVALUE%");
    s.ColDeviceParameter = 120;
    // The column number goes into the IND, and the parameter value is escaped.
    EXPECT_EQ(ParameterRowHtml(s, QStringLiteral("SpO2"), QStringLiteral("<84>")), "<IND x=\"120\">SpO2=&lt;84&gt;");

    Tdm_CommonData common;
    s.DeviceHtml = QStringLiteral("%DEVICENAME% %DEVICESTATUS%");
    // The last TDeviceInfo argument picks the status picture: true gives GATEWAY_WATING, false
    // gives BED_WARNING. The device name is escaped.
    EXPECT_EQ(DeviceRowHtml(s, common, TDeviceInfo(QStringLiteral("1"), QStringLiteral("GW <1>"), 400, {}, true)),
              "GW &lt;1&gt; GATEWAY_WATING");
    EXPECT_EQ(DeviceRowHtml(s, common, TDeviceInfo(QStringLiteral("2"), QStringLiteral("Pump"), 400, {}, false)),
              "Pump BED_WARNING");
}

} // namespace

// A list keeps the rows that stay, so each stays with its alarm.
TEST(TileRender, RowEditsKeepTheRowsThatStay)
{
    using Keys = std::vector<quint64>;
    using Indices = std::vector<int>;
    // Removed holds indices into shown, from high to low, so removing them in that order keeps the
    // indices still to be removed valid. Inserted holds indices into wanted, from low to high. In
    // the "another order" case, every row is removed and inserted again.
    const struct {
        const char *name;
        Keys shown, wanted;
        Indices removed, inserted;
    } cases[] = {
        {"first rows", {}, {1, 2}, {}, {0, 1}},
        {"new at the top", {1, 2}, {3, 1, 2}, {}, {0}},
        {"new at the top, one leaves from the middle", {3, 2, 1}, {4, 3, 1}, {1}, {0}},
        {"cleared", {2, 1}, {}, {1, 0}, {}},
        {"unchanged", {2, 1}, {2, 1}, {}, {}},
        {"another order: all again", {1, 2}, {2, 1}, {1, 0}, {0, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // RowEdits compares the key lists of the shown rows and the wanted rows.
        const TRowEdits edits = RowEdits(c.shown, c.wanted);
        EXPECT_EQ(edits.Removed, c.removed);
        EXPECT_EQ(edits.Inserted, c.inserted);
    }
}

// At width 5 a line breaks after the blank that ends a word, so the blank stays at the line's end.
// A word longer than the width is cut hard every 5 characters. An existing newline starts the
// count again: "ab\n" is followed by "abcde\nfg hi".
TEST(TileRender, LongLinesAreBrokenForReadingAndNothingIsLost)
{
    const struct {
        const char *text;
        const char *broken;
    } cases[] = {
        {"short", "short"},
        {"one two three", "one \ntwo \nthree"},
        {"abcdefghij", "abcde\nfghij"},
        {"ab\nabcdefg hi", "ab\nabcde\nfg hi"},
        {"", ""},
    };
    for (const auto &c : cases) {
        const QString broken = BreakLongLines(QString::fromLatin1(c.text), 5);
        EXPECT_EQ(broken, QString::fromLatin1(c.broken)) << c.text;
    }
    // One 1,000,000-character word is followed by a short word, a newline and ten blanks.
    const QString megabyte = QStringLiteral("x").repeated(1'000'000) + QStringLiteral(" y\n") + QString(10, u' ');
    const QString broken = BreakLongLines(megabyte, 160);
    // With the newlines taken out, the broken text equals the input, so breaking only adds
    // newlines.
    EXPECT_EQ(QString(broken).remove(u'\n'), QString(megabyte).remove(u'\n'));
    // Every line is at most 160 characters, even those cut from the long word.
    for (const QStringView line : QStringView(broken).split(u'\n'))
        EXPECT_LE(line.size(), 160);
}
