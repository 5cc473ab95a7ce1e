// Reading [CORVANE] IP as a list of brokers.
#include "failover/BrokerList.h"

#include <gtest/gtest.h>

namespace {

struct TListCase {
    const char *Text;
    std::vector<TBrokerAddress> Addresses;
    QStringList Rejected;
};

TBrokerAddress At(const char *aHost, int aPort = 61613)
{
    return {QString::fromLatin1(aHost), aPort};
}

} // namespace

TEST(BrokerList, ReadsEveryFormTheSettingMayHold)
{
    const std::vector<TListCase> cases = {
        {"10.1.20.5", {At("10.1.20.5")}, {}},
        {"10.1.20.5,10.1.20.6", {At("10.1.20.5"), At("10.1.20.6")}, {}},
        {" 10.1.20.5 , broker-b.ward.local:61700 ", {At("10.1.20.5"), At("broker-b.ward.local", 61700)}, {}},
        // Empty elements (a trailing comma, two in a row) are skipped.
        {"10.1.20.5,,10.1.20.6,", {At("10.1.20.5"), At("10.1.20.6")}, {}},
        // The same broker twice, also once with its port spelt out, counts once
        // and keeps its first place.
        {"10.1.20.6,10.1.20.5,10.1.20.6:61613", {At("10.1.20.6"), At("10.1.20.5")}, {}},
        {"10.1.20.5:61613,10.1.20.5:61614", {At("10.1.20.5"), At("10.1.20.5", 61614)}, {}},
        {"", {}, {}},
        {" , ", {}, {}},
        // What is no address is set aside, the rest still counts.
        {"10.1.20.500,10.1.20.6", {At("10.1.20.6")}, {"10.1.20.500"}},
        {"10.1.20.5:0,10.1.20.5:70000,10.1.20.5:61a,10.1.20.5:",
         {},
         {"10.1.20.5:0", "10.1.20.5:70000", "10.1.20.5:61a", "10.1.20.5:"}},
        {"-bad.host,bad_name,10.1.20,10.1.20.5.6", {}, {"-bad.host", "bad_name", "10.1.20", "10.1.20.5.6"}},
        {"10.1.20.5 10.1.20.6", {}, {"10.1.20.5 10.1.20.6"}},
        {"fe80::1", {}, {"fe80::1"}},
    };
    for (const TListCase &c : cases) {
        const TBrokerListReading reading = ReadBrokerList(QString::fromLatin1(c.Text), 61613);
        EXPECT_EQ(reading.Addresses, c.Addresses) << c.Text;
        EXPECT_EQ(reading.Rejected, c.Rejected) << c.Text;
    }
}

TEST(BrokerList, NamesTheFirstElementThatIsNoAddress)
{
    EXPECT_EQ(FirstRejectedBroker(QStringLiteral("10.1.20.5, 10.1.20.6:61613")), QString());
    EXPECT_EQ(FirstRejectedBroker(QStringLiteral("10.1.20.5, 10.1.2O.6 ,x:1:2")), QStringLiteral("10.1.2O.6"));
    EXPECT_EQ(FirstRejectedBroker(QStringLiteral("nosuchhost.invalid")), QString()) << "not resolved here";
}
