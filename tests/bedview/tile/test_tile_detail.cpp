// The tile's detail decisions: patient values that may go on the wire, device
// filtering, which live values reach the screen, menu, addresses and the
// parameter tree's column shares.
#include "TileTestKit.h"

#include "bedview/tile/TileDetail.h"

#include <gtest/gtest.h>

using namespace tile_test;

TEST(TileDetail, PatientValuesThatCannotTravelInAHeaderAreRefused)
{
    struct Case {
        const char *name;
        TPatientEdit edit;
        QString expected; // start of the message, empty when accepted
    };
    // A string of one NUL character, built from QChar(0) so it can be placed inside a name.
    const QString nul(QChar(0));
    // Edit fields go in the order patient id, last name, first name, notes; errors are matched by
    // prefix, so each case checks which field is named. Notes of exactly 100 characters pass and
    // 101 fail, while a colon and non-ASCII letters are accepted.
    const Case cases[] = {
        {"plain", {"P-1", "Rossi", "Anna", "allergic to latex"}, ""},
        {"accented", {"P-2", QStringLiteral("Ñandú"), QStringLiteral("Jürgen"), QStringLiteral("ß€")}, ""},
        {"colon splits nothing", {"P-3", "Rossi", "Anna", "bp: 120/80"}, ""},
        {"notes at the limit", {"P-4", "", "", QString(100, u'x')}, ""},
        {"no id", {"", "Rossi", "Anna", ""}, "PatientID is required"},
        {"backslash in a name", {"P-5", QStringLiteral("Müller\\Jürgen"), "", ""}, "Last name:"},
        {"bar in a name", {"P-5", "Doe|clBlack|clWhite", "", ""}, "Last name:"},
        {"bar in the id", {"P|5", "", "", ""}, "Patient ID:"},
        {"line break in notes", {"P-6", "", "", "a\nb"}, "Notes:"},
        {"carriage return in the id", {"P-7\r", "", "", ""}, "Patient ID:"},
        {"NUL in a first name", {"P-8", "", "An" + nul + "na", ""}, "First name:"},
        {"notes too long", {"P-9", "", "", QString(101, u'x')}, "Notes: at most 100"},
    };
    for (const Case &c : cases) {
        // An empty message means the edit is accepted.
        const QString error = PatientEditError(c.edit, Settings());
        if (c.expected.isEmpty())
            EXPECT_TRUE(error.isEmpty()) << c.name << ": " << error.toStdString();
        else
            EXPECT_TRUE(error.startsWith(c.expected)) << c.name << ": " << error.toStdString();
    }
}

TEST(TileDetail, NotesLoseLineBreaksAndStopAtOneHundredCharacters)
{
    // Carriage returns and line feeds are dropped with no space in their place, so
    // "one\r\ntwo\nthree" becomes "onetwothree"; 150 characters are cut to 100.
    EXPECT_EQ(LimitNotes("one\r\ntwo\nthree"), "onetwothree");
    EXPECT_EQ(LimitNotes(QString(150, u'n')).size(), 100);
}

TEST(TileDetail, DeviceFilterAndTheUnreportedStatus)
{
    // Statuses 100, 0 and 300.
    const TDeviceList devices{
        {"D1", "Pump", 100, "", false}, {"D2", "Monitor", 0, "", false}, {"D3", "Vent", 300, "", false}};
    // With connected devices only, just D1 (status 100) remains: 0 and 300 are both left out.
    const TDeviceList connected = DevicesToShow(devices, true);
    ASSERT_EQ(connected.size(), 1u);
    EXPECT_EQ(connected[0].Id(), "D1");
    // With all devices, a status of 0 is reported as 500, while 300 keeps its value.
    const TDeviceList all = DevicesToShow(devices, false);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].Status(), 500);
    EXPECT_EQ(all[2].Status(), 300);
}

TEST(TileDetail, LiveValuesOnlyForTheSelectedDeviceOfThisBed)
{
    struct Case {
        const char *name, *recordBed, *recordDevice, *tileBed, *selected;
        bool shown;
    };
    const Case cases[] = {
        {"selected device", "ID-1", "D1", "ID-1", "D1", true},
        {"another device", "ID-1", "D2", "ID-1", "D1", false},
        {"another bed", "ID-2", "D1", "ID-1", "D1", false},
        {"nothing selected", "ID-1", "D1", "ID-1", "", false},
    };
    // Values are shown only when the record's bed is the tile's bed, its device is the selected
    // one, and a device is selected at all.
    for (const Case &c : cases)
        EXPECT_EQ(RealTimeIsForSelection(c.recordBed, c.recordDevice, c.tileBed, c.selected), c.shown) << c.name;
    // A tree is used for no values or for two or more; a single value goes in a plain row.
    EXPECT_TRUE(RealTimeUsesTree({}));
    EXPECT_FALSE(RealTimeUsesTree({{"HR", "72"}}));
    EXPECT_TRUE(RealTimeUsesTree({{"HR", "72"}, {"SpO2", "98"}}));
}

TEST(TileDetail, MenuExternalEntry)
{
    struct Case {
        int mode;
        bool visible;
        const char *caption;
    };
    // Mode 0 hides the entry; mode 1 shows the fixed caption "Open VITRAC"; mode 2 shows the
    // configured caption as given.
    const Case cases[] = {{0, false, "Open %s"}, {1, true, "Open VITRAC"}, {2, true, "Open %s"}};
    for (const Case &c : cases) {
        const TMenuLook look = MenuLook(c.mode, QStringLiteral("Open %s"));
        EXPECT_EQ(look.ExternalVisible, c.visible) << c.mode;
        EXPECT_EQ(look.ExternalCaption, c.caption) << c.mode;
    }
}

TEST(TileDetail, ExternalApplicationAndCameraAddresses)
{
    struct UrlCase {
        const char *base, *device, *expected;
    };
    // The device id is added as a bedid query item, joined with & after an existing query and
    // percent-encoded: & becomes %26, = %3D, space %20, + %2B, / %2F, and ä its UTF-8 bytes. A
    // base that is not a URL, or is empty, gives an empty URL.
    const UrlCase urls[] = {
        {"http://video.ward/vitrac/", "DEV-7", "http://video.ward/vitrac/?bedid=DEV-7"},
        {"https://video.ward/app?mode=live", "A&B=C D+", "https://video.ward/app?mode=live&bedid=A%26B%3DC%20D%2B"},
        {"http://video.ward/", "Lätt/1", "http://video.ward/?bedid=L%C3%A4tt%2F1"},
        {"not a url", "D", ""},
        {"", "D", ""},
    };
    for (const UrlCase &c : urls) {
        const QUrl url = ExternalApplicationUrl(QString::fromUtf8(c.base), QString::fromUtf8(c.device));
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromUtf8(c.expected)) << c.base;
    }

    struct CameraCase {
        const char *address;
        bool shown;
    };
    const CameraCase cameras[] = {{"http://10.0.0.5/cam1", true},
                                  {"HTTPS://cam.ward/live", true},
                                  {"file:///etc/passwd", false},
                                  {"javascript:alert(1)", false},
                                  {"ftp://cam.ward/x", false},
                                  {"", false},
                                  {"http://", false}};
    for (const CameraCase &c : cameras)
        EXPECT_EQ(IsCameraAddress(QUrl(QString::fromUtf8(c.address))), c.shown) << c.address;
}
