/*
 * Check that each TStompHeadersFactory request builder yields exactly the expected headers, in
 * order, with values passed through unchanged. Catalogue builds every request once, up front, as a
 * list of parameters for one parameterized test; EntriesOf flattens the headers into key/value
 * pairs, so a single vector comparison covers order, duplicates and missing keys together. A
 * separate test checks the echo's "datereceive" stamp taken from the clock and the
 * RequestTimeStamp format.
 */
#include "protocol/uStompHeadersFactory.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<QString, QString>>;

Entries EntriesOf(const StompHeadersPtr &aHeaders)
{
    Entries entries;
    // Reading the entries by index keeps the header order, which the comparison relies on.
    for (int i = 0; i < aHeaders->Count(); ++i) {
        const TKeyValue kv = aHeaders->GetAt(i);
        entries.emplace_back(kv.Key, kv.Value);
    }
    return entries;
}

struct CatalogueCase {
    const char *request;
    // The headers are built when Catalogue() runs at instantiation, before any test body executes.
    StompHeadersPtr headers;
    Entries expected;
};

// Googletest calls this to print a parameter in failure messages, so a failing case shows its
// request name instead of raw bytes.
void PrintTo(const CatalogueCase &aCase, std::ostream *aOut)
{
    *aOut << aCase.request;
}

// Formatted, kNoon is the same text that is passed as the echo's guid, so the expected datereceive
// and guid entries read alike.
const QDateTime kNoon(QDate(2026, 3, 7), QTime(14, 5, 9));

std::vector<CatalogueCase> Catalogue()
{
    using F = TStompHeadersFactory;
    // The bed code depends on the flags: 1 for all beds, 6 for configured beds, and 5 whenever the
    // braced pair's first value is true, even with the configured flag set; only code 5 adds a
    // "filter" entry, which is sent even when empty.
    return {
        {"installation", F::NewInstallationHeaders("1", "GUID-1"), {{"ip", "1"}, {"mac", "GUID-1"}}},
        {"department", F::NewDepartmentHeaders("2", "GUID-1", "ICU"), {{"ip", "2"}, {"mac", "GUID-1"}, {"dep", "ICU"}}},
        {"version",
         F::HLVVersionToSend("2.4.1.0", "HLV - [WARD3]", "Debian 12", "1234"),
         {{"vers", "2.4.1.0"},
          {"pager", "1234"},
          {"apk", "1.0"},
          {"Model", "Debian 12"},
          {"Brand", "win"},
          {"Device", "HLV - [WARD3]"}}},
        {"echo",
         F::NewEchoHeaders("1234", "2026/03/07 14:05:09", kNoon),
         {{"datereceive", "2026/03/07 14:05:09"},
          {"guid", "2026/03/07 14:05:09"},
          {"pager", "1234"},
          {"sec", "5"},
          {"bat", "90"},
          {"opz", ""}}},
        {"bed list, all",
         F::NewBedListRequest("ICU", false, {false, "A,B"}),
         {{"bed", "1"}, {"dep", "ICU"}, {"showAllBed", "1"}}},
        {"bed list, configured",
         F::NewBedListRequest("ICU", true, {false, "A,B"}),
         {{"bed", "6"}, {"dep", "ICU"}, {"showAllBed", "1"}}},
        {"bed list, mobile",
         F::NewBedListRequest("ICU", false, {true, "A,B"}),
         {{"bed", "5"}, {"filter", "A,B"}, {"dep", "ICU"}, {"showAllBed", "1"}}},
        {"bed list, mobile ignores flag",
         F::NewBedListRequest("ICU", true, {true, ""}),
         {{"bed", "5"}, {"filter", ""}, {"dep", "ICU"}, {"showAllBed", "1"}}},
        {"alarm list",
         F::NewAlarmListRequest("ICU", "1234"),
         {{"al", "3"}, {"dep", "ICU"}, {"pager", "1234"}, {"showAllAl", "1"}}},
        {"pager list", F::NewPagerListRequest("", "1234"), {{"up", "1"}, {"guid", ""}, {"pager", "1234"}}},
        {"pumps list", F::NewPumpsListRequest("ICU", "1234"), {{"ch", "103"}, {"dep", "ICU"}, {"pager", "1234"}}},
        {"take alarm in charge",
         F::TakeInChargeAlarmRequest("AL-9", "1234"),
         {{"ch", "1"}, {"guid", "AL-9"}, {"pager", "1234"}}},
        {"code blue", F::CodeBlueRequest("B12", "1234"), {{"hl", "2"}, {"pager", "1234"}, {"bedid", "B12"}}},
        {"help me", F::HelpMeRequest("AL-9", "1234"), {{"guid", "AL-9"}, {"hl", "1"}, {"pager", "1234"}}},
        {"take help-me in charge",
         F::TakeInChargeHelpMeRequest("HM-1", "1234"),
         {{"guid", "HM-1"}, {"chhl", "1"}, {"pager", "1234"}}},
        {"patient save",
         F::PatientInfoRequest("Bed 3", "1234", "Anna", "Rossi", "P77", " note: a|b ", ""),
         {{"ch", "11"},
          {"pager", "1234"},
          {"bedname", "Bed 3"},
          {"patientname", "Anna"},
          {"patientsurname", "Rossi"},
          {"patientid", "P77"},
          {"patientnotes", " note: a|b "},
          {"patientmsgex", ""},
          {"patientapplastupd", "hlv"}}},
        {"patient discharge",
         F::PatientInfoRequest("Bed 3", "1234", "", "", "", "", ""),
         {{"ch", "11"},
          {"pager", "1234"},
          {"bedname", "Bed 3"},
          {"patientname", ""},
          {"patientsurname", ""},
          {"patientid", ""},
          {"patientnotes", ""},
          {"patientmsgex", ""},
          {"patientapplastupd", "hlv"}}},
        {"device list",
         F::NewDeviceListRequest("B12", "1234"),
         {{"bed", "2"}, {"bedId", "B12"}, {"showAllDev", "1"}, {"pager", "1234"}}},
        {"device real-time",
         F::NewDeviceRealtime("B12", "D4", "1234", "2"),
         {{"dev", "1"}, {"bedId", "B12"}, {"devId", "D4"}, {"pager", "1234"}, {"pumpNr", "2"}}},
    };
}

class RequestCatalogue : public ::testing::TestWithParam<CatalogueCase> {};

} // namespace

TEST_P(RequestCatalogue, HeadersInOrderWithValuesAsGiven)
{
    EXPECT_EQ(EntriesOf(GetParam().headers), GetParam().expected);
}

// Googletest parameter names may hold only letters, digits and underscores, so each other
// character becomes "_": "bed list, all" turns into "bed_list__all".
INSTANTIATE_TEST_SUITE_P(Requests, RequestCatalogue, ::testing::ValuesIn(Catalogue()), [](const auto &aInfo) {
    QString name = QString::fromLatin1(aInfo.param.request);
    name.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
    return name.toStdString();
});

TEST(RequestCatalogueTime, EchoIsStampedWhenBuiltIn24HourForm)
{
    // Called with two arguments, the echo is stamped with the current time, so the parsed stamp
    // must lie between before and after, compared in whole seconds.
    const QDateTime before = QDateTime::currentDateTime();
    const StompHeadersPtr echo = TStompHeadersFactory::NewEchoHeaders("1234", "g");
    const QDateTime after = QDateTime::currentDateTime();
    const QString stamp = echo->Value("datereceive");
    ASSERT_TRUE(QRegularExpression("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}$").match(stamp).hasMatch())
        << stamp.toStdString();
    const QDateTime parsed = QDateTime::fromString(stamp, "yyyy/MM/dd HH:mm:ss");
    EXPECT_GE(parsed.secsTo(after), 0);
    EXPECT_LE(parsed.secsTo(before), 0);
    // These cover a year boundary, dropped milliseconds, a three-digit year and an invalid
    // QDateTime; each must match Qt's own formatting of the same pattern.
    const QDateTime stamps[] = {QDateTime(QDate(2026, 12, 31), QTime(23, 0, 1)),
                                QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5, 999)),
                                QDateTime(QDate(1000, 10, 9), QTime(10, 59, 9)),
                                QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)),
                                QDateTime(QDate(999, 1, 1), QTime(0, 0)),
                                QDateTime()};
    for (const QDateTime &time : stamps)
        EXPECT_EQ(TStompHeadersFactory::RequestTimeStamp(time), time.toString("yyyy/MM/dd HH:mm:ss"))
            << time.toString().toStdString();
    // One literal result fixes the expected format, in case both sides of the loop's comparison
    // were to change together.
    EXPECT_EQ(TStompHeadersFactory::RequestTimeStamp(stamps[0]), "2026/12/31 23:00:01");
}
