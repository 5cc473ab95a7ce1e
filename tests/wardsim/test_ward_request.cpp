/*
 * Checks that readWardRequest turns a request's ordered header list and its body into a
 * WardRequestKind plus a lookup of values. The kind follows from which code header is present and
 * from its value, e.g. "ip" 1 or 2, "bed" 1, 5 or 6 against 2, and "ch" 1, 11 or 103. Code values
 * outside the table give Unknown. A second test shows that a repeated key keeps its first value,
 * and that pin() returns the "pager" value.
 */
#include "wardsim/WardRequest.h"

#include <gtest/gtest.h>

namespace {

using Headers = QList<QPair<QString, QString>>;
using K = WardRequestKind;

// One table row: a label for failure output, the headers in arrival order, the body, and the
// expected kind.
struct Case {
    const char *name;
    Headers headers;
    const char *body;
    WardRequestKind kind;
};

// The headers are built from Latin-1 literal pairs, keeping their order and any duplicate keys,
// since both matter to the tests.
Headers h(std::initializer_list<std::pair<const char *, const char *>> pairs)
{
    Headers out;
    for (const auto &[k, v] : pairs)
        out.append({QString::fromLatin1(k), QString::fromLatin1(v)});
    return out;
}

} // namespace

TEST(WardRequest, KindIsToldByHeaderCodesWhateverTheirOrder)
{
    // Echo and tech confirmation share the datereceive, guid and pager headers; they differ in the
    // body ("echo" or "alarm") and in the "opz" header.
    const Case cases[] = {
        {"install 1", h({{"ip", "1"}, {"mac", "G"}}), "echo", K::RegistrationStep1},
        {"install 2", h({{"ip", "2"}, {"mac", "G"}, {"dep", "ICU"}}), "echo", K::RegistrationStep2},
        {"install 3", h({{"ip", "3"}}), "echo", K::Unknown},
        {"version", h({{"vers", "2.4.1.0"}, {"pager", "7001"}, {"apk", "1.0"}}), "echo", K::StationVersion},
        {"echo",
         h({{"datereceive", "2026/01/01 10:00:00"}, {"guid", "x"}, {"pager", "7001"}, {"opz", ""}}),
         "echo",
         K::Echo},
        {"tech confirmation",
         h({{"datereceive", "d"}, {"guid", "AL1"}, {"pager", "7001"}}),
         "alarm",
         K::TechConfirmation},
        {"bed list 1", h({{"bed", "1"}, {"dep", "ICU"}, {"showAllBed", "1"}}), "echo", K::BedList},
        {"bed list 5", h({{"bed", "5"}, {"filter", "ICU"}, {"dep", "ICU"}}), "echo", K::BedList},
        {"bed list 6", h({{"bed", "6"}, {"dep", "ICU"}}), "echo", K::BedList},
        {"device list",
         h({{"bed", "2"}, {"bedId", "1001"}, {"showAllDev", "1"}, {"pager", "7"}}),
         "echo",
         K::DeviceList},
        {"bed 3 unknown", h({{"bed", "3"}}), "echo", K::Unknown},
        {"real-time",
         h({{"dev", "1"}, {"bedId", "1001"}, {"devId", "101"}, {"pager", "7"}, {"pumpNr", ""}}),
         "echo",
         K::DeviceRealTime},
        {"alarm list", h({{"al", "3"}, {"dep", "ICU"}, {"pager", "7"}, {"showAllAl", "1"}}), "echo", K::AlarmList},
        {"pager list", h({{"up", "1"}, {"guid", ""}, {"pager", "7"}}), "echo", K::PagerList},
        {"pumps", h({{"ch", "103"}, {"dep", "ICU"}, {"pager", "7"}}), "echo", K::PumpsList},
        {"take in charge", h({{"ch", "1"}, {"guid", "G"}, {"pager", "7"}}), "echo", K::TakeInCharge},
        {"patient", h({{"ch", "11"}, {"pager", "7"}, {"bedname", "BED01"}}), "echo", K::PatientInfo},
        {"ch 2 unknown", h({{"ch", "2"}}), "echo", K::Unknown},
        {"code blue", h({{"hl", "2"}, {"pager", "7"}, {"bedid", "1001"}}), "echo", K::CodeBlue},
        // Two requests carry their kind second, after "guid".
        {"help me", h({{"guid", "G"}, {"hl", "1"}, {"pager", "7"}}), "echo", K::HelpMe},
        {"take help me", h({{"guid", "G"}, {"chhl", "1"}, {"pager", "7"}}), "echo", K::TakeHelpMeInCharge},
        // The broker puts its own headers first.
        {"broker headers first",
         h({{"message-id", "ID:1"}, {"destination", "/topic/echo"}, {"pager", "7"}, {"guid", "G"}, {"hl", "1"}}),
         "echo",
         K::HelpMe},
        {"nothing", h({{"message-id", "ID:1"}}), "echo", K::Unknown},
    };
    for (const auto &c : cases) {
        // The body is passed as well, because for the datereceive requests the headers alone are
        // not the only difference between kinds.
        const WardRequest r = readWardRequest(c.headers, QString::fromLatin1(c.body));
        EXPECT_EQ(r.kind, c.kind) << c.name;
    }
}

TEST(WardRequest, KeepsFirstValueOfADuplicatedKey)
{
    // "guid" appears twice; the first value, "A", must win.
    const WardRequest r = readWardRequest(h({{"ch", "1"}, {"guid", "A"}, {"guid", "B"}, {"pager", "7001"}}), "echo");
    EXPECT_EQ(r.value("guid"), "A");
    EXPECT_EQ(r.pin(), "7001");
}
