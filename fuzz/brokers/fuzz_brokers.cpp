// libFuzzer target: any text as [CORVANE] IP, the list of brokers. Every
// address taken is a host the list accepts on a port 1-65535, listed once;
// every element is either taken or rejected; the first rejected one is the
// one named; and the taken addresses written back as a list read the same.
//
// Input: bytes 0-1 the default port (1-65535, as the station's [STOMP] PORT
// always is), then the text.

#include "failover/BrokerList.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char *aWhat, const QString &aDetail)
{
    std::fprintf(stderr, "broker list: %s: %s\n", aWhat, qPrintable(aDetail.left(300)));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    const int defaultPort = (data[0] << 8 | data[1]) % 65535 + 1;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    const TBrokerListReading reading = ReadBrokerList(text, defaultPort);

    qsizetype elements = 0;
    for (const QString &raw : text.split(u','))
        elements += raw.trimmed().isEmpty() ? 0 : 1;
    if (qsizetype(reading.Addresses.size()) + reading.Rejected.size() > elements)
        Fail("more addresses and rejections than elements", text);
    if (reading.Addresses.empty() && reading.Rejected.size() != elements)
        Fail("an element neither taken nor rejected", text);
    const QString firstRejected = FirstRejectedBroker(text);
    if (firstRejected != (reading.Rejected.isEmpty() ? QString() : reading.Rejected.first()))
        Fail("the first rejected element is not the one named", text);

    QStringList written;
    for (std::size_t i = 0; i < reading.Addresses.size(); ++i) {
        const TBrokerAddress &address = reading.Addresses[i];
        if (!IsBrokerHost(address.Host))
            Fail("an address that is no host", address.Host);
        if (address.Port < 1 || address.Port > 65535)
            Fail("a port out of range", address.Text());
        for (std::size_t j = 0; j < i; ++j)
            if (reading.Addresses[j] == address)
                Fail("an address listed twice", address.Text());
        written << address.Text();
    }
    const TBrokerListReading again = ReadBrokerList(written.join(u", "), 1);
    if (!again.Rejected.isEmpty() || again.Addresses != reading.Addresses)
        Fail("the addresses written back read otherwise", written.join(u','));
    return 0;
}
