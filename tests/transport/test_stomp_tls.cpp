// STOMP over TLS against the real broker's stomp+ssl connector (client
// certificates required), every way a connection that cannot be trusted
// is refused, each with its own message naming the broker, and the bounds
// every broker connection has, plain or TLS.

#include "FakePeer.h"
#include "SilentHost.h"
#include "StompErrorText.h"
#include "broker/BrokerAddress.h"
#include "broker/BrokerTls.h"
#include "platform/net/TcpSocket.h"
#include "transport/StompClient.h"
#include "transport/TlsSetting.h"

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstdio>
#include <functional>
#include <thread>

using namespace Qt::StringLiterals;
using halvora::net::TlsSettings;
using halvora::test::errorOf;
using halvora::test::FakeConnection;
using halvora::test::FakePeer;
using halvora::test::SilentHost;
using namespace std::chrono_literals;
using halvora::test::stationTls;
using halvora::test::tlsFile;

namespace {

// The passcode used by every session in this file.
const QString kPasscode = u"tls-passcode-9f3a"_s;

// Throws on failure; errorOf turns that into the message text, or "<no error>" when nothing is
// thrown. host lets a test connect by a name whose certificate check differs from the address.
StompClientPtr open(int port, const TlsSettings &tls, const QString &host = halvora::test::brokerHost())
{
    return StompUtils::NewStomp(host, port, {}, u"guest"_s, kPasscode, STOMP_Version_1_0, tls);
}

// This form takes a connect budget and an abort handle along with the TLS settings.
StompClientPtr open(int port, const TStompConnectOptions &options)
{
    return StompUtils::NewStomp(
        halvora::test::brokerHost(), port, {}, u"guest"_s, kPasscode, STOMP_Version_1_0, options);
}

// The descriptors of this process connected to 127.0.0.1:port.
std::vector<int> socketsTo(int port)
{
    std::vector<int> found;
    for (const QString &name : QDir(u"/proc/self/fd"_s).entryList(QDir::Files | QDir::System)) {
        const int fd = name.toInt();
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &len) == 0 && peer.sin_family == AF_INET &&
            ntohs(peer.sin_port) == port && peer.sin_addr.s_addr == htonl(INADDR_LOOPBACK))
            found.push_back(fd);
    }
    return found;
}

int intOption(int fd, int level, int option)
{
    // -1 is returned if getsockopt leaves the value unchanged.
    int value = -1;
    socklen_t len = sizeof value;
    ::getsockopt(fd, level, option, &value, &len);
    return value;
}

// A TLS server on a loopback port presenting the given certificate, for
// certificates the broker does not have: expired, or for another name.
class TlsPeer {
public:
    // fContext is declared before fPeer, so it is created first and destroyed after the peer. The
    // serving thread never outlives the SSL context it uses.
    explicit TlsPeer(const std::string &name)
        : fContext(SSL_CTX_new(TLS_server_method()), SSL_CTX_free), fPeer([this](FakeConnection &c) { serve(c); })
    {
        SSL_CTX_use_certificate_file(
            fContext.get(), tlsFile(QString::fromStdString(name + ".pem")).c_str(), SSL_FILETYPE_PEM);
        SSL_CTX_use_PrivateKey_file(
            fContext.get(), tlsFile(QString::fromStdString(name + ".key")).c_str(), SSL_FILETYPE_PEM);
    }
    int port() const { return fPeer.port(); }

private:
    // Completes the handshake, reads the CONNECT and answers CONNECTED, so a client that accepts
    // this certificate finishes its session. A client that rejects it fails during the handshake.
    // Either way the peer waits up to 5000 ms for the close.
    void serve(FakeConnection &c)
    {
        std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(fContext.get()), SSL_free);
        SSL_set_fd(ssl.get(), c.fd());
        if (SSL_accept(ssl.get()) == 1) {
            char connect[4096];
            SSL_read(ssl.get(), connect, sizeof connect);
            // The NUL is appended separately because a string literal ends at its first NUL.
            const std::string connected = std::string("CONNECTED\nsession:tls-peer\n\n") + '\0';
            SSL_write(ssl.get(), connected.data(), static_cast<int>(connected.size()));
        }
        c.waitClosed(5000);
    }
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> fContext;
    FakePeer fPeer;
};

class StompTls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp skips the test body.
        ASSERT_GT(tlsPort, 0) << "HALVORA_BROKER_TLS_PORT is not set (./test starts the TLS connector)";
        ASSERT_FALSE(halvora::test::brokerTlsDir().isEmpty()) << "HALVORA_BROKER_TLS_DIR is not set";
    }
    const int tlsPort = halvora::test::brokerTlsPort();
    const int plainPort = halvora::test::brokerPort();
};

} // namespace

TEST_F(StompTls, FramesFlowBothWaysWithMutualTls)
{
    const QString destination = halvora::test::uniqueDestination(u"tls"_s);
    StompClientPtr listener = open(tlsPort, stationTls());
    auto receipt = StompUtils::NewHeaders();
    receipt->Add(u"receipt"_s, u"sub"_s);
    // The receipt confirms the subscription before the other session sends.
    listener->Subscribe(destination, amAuto, receipt);
    StompFramePtr confirmed = listener->Receive(5000);
    ASSERT_NE(confirmed, nullptr);
    ASSERT_EQ(confirmed->Command(), u"RECEIPT"_s);

    // Writing from a second thread while the first reads is how the station uses a session.
    std::thread sender([&] { open(tlsPort, stationTls())->Send(destination, u"alarm über TLS"_s); });
    // Reads on this session while the sender thread writes on its own session.
    StompFramePtr frame = listener->Receive(5000);
    sender.join();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Body(), u"alarm über TLS"_s);
    EXPECT_TRUE(listener->Connected());
    listener->Disconnect();
}

TEST_F(StompTls, HostNameMayBeAName)
{
    // The broker's certificate names both localhost and 127.0.0.1.
    EXPECT_TRUE(open(tlsPort, stationTls(), u"localhost"_s)->Connected());
}

TEST_F(StompTls, UntrustedConnectionsAreRefusedWithTheirCause)
{
    TlsPeer expired("expired");
    TlsPeer wrongName("station");     // trusted, but issued to the station, not to a broker address
    TlsPeer wrongHostName("station"); // the same, asked for by a name it does not carry
    // Copies the station settings and applies a single change, so each case differs in one
    // setting.
    const auto with = [](const std::function<void(TlsSettings &)> &change) {
        TlsSettings tls = stationTls();
        change(tls);
        return tls;
    };
    const QString address = halvora::test::brokerHost();
    const struct {
        const char *name;
        int port;
        TlsSettings tls;
        QString expected;
        QString host;
    } cases[] = {
        {"another CA",
         tlsPort,
         with([](TlsSettings &t) { t.CaFile = tlsFile(u"other-ca.pem"_s); }),
         u"is not trusted"_s,
         address},
        {"expired", expired.port(), stationTls(), u"has expired"_s, address},
        {"host name mismatch", wrongName.port(), stationTls(), u"host name mismatch"_s, address},
        {"host name mismatch by name", wrongHostName.port(), stationTls(), u"host name mismatch"_s, u"localhost"_s},
        {"no client certificate",
         tlsPort,
         with([](TlsSettings &t) { t.CertFile = t.KeyFile = {}; }),
         u"refused the station's certificate: none is set"_s,
         address},
        {"client certificate of another CA",
         tlsPort,
         with([](TlsSettings &t) {
             t.CertFile = tlsFile(u"other.pem"_s);
             t.KeyFile = tlsFile(u"other.key"_s);
         }),
         u"refused the station's certificate (is it issued"_s,
         address},
        {"plain client to the TLS port", tlsPort, TlsSettings{}, u"if it expects TLS, set [STOMP] SSL=1"_s, address},
        {"TLS client to the plain port", plainPort, stationTls(), u"does not answer in TLS"_s, address},
    };
    // Each refusal must name its cause and the host:port it tried, in the form the case used.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString message = errorOf([&] { open(c.port, c.tls, c.host); });
        EXPECT_TRUE(message.contains(c.expected)) << message.toStdString();
        EXPECT_TRUE(message.contains(u"%1:%2"_s.arg(c.host).arg(c.port))) << message.toStdString();
    }
    // Without host checking the name is not compared; the chain still is.
    TlsPeer anyName("station");
    // A station certificate from the trusted CA is now accepted even though it names no broker
    // address.
    EXPECT_EQ(errorOf([&] { open(anyName.port(), with([](TlsSettings &t) { t.VerifyHost = false; })); }),
              u"<no error>"_s);
}

TEST_F(StompTls, KeyFileReadableByOthersIsRefusedBeforeConnecting)
{
    // A copy of the key gets an extra read bit for others and must be refused before any
    // connection. With owner-only rights restored, the same file connects.
    QTemporaryDir dir;
    const QString key = dir.filePath(u"station.key"_s);
    ASSERT_TRUE(QFile::copy(QString::fromStdString(tlsFile(u"station.key"_s)), key));
    QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    TlsSettings tls = stationTls();
    tls.KeyFile = QFile::encodeName(key).toStdString();
    EXPECT_TRUE(errorOf([&] { open(tlsPort, tls); }).contains(u"is readable by other users and is refused"_s));
    QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_TRUE(open(tlsPort, tls)->Connected());
}

TEST_F(StompTls, NothingIsSentInClearToAPlainPort)
{
    // Written by the peer's thread and checked only after the peer's scope has ended.
    std::string received;
    {
        FakePeer peer([&](FakeConnection &c) {
            received = c.readRaw(1000);
            // A clear-text STOMP ERROR, which the TLS client cannot read as a handshake reply.
            c.send(std::string("ERROR\nmessage:not a TLS port\n\n") + '\0');
        });
        TlsSettings tls = stationTls();
        const QString message = errorOf([&] { open(peer.port(), tls); });
        EXPECT_TRUE(message.contains(u"does not answer in TLS"_s)) << message.toStdString();
    }
    // At least a TLS record header must have arrived.
    ASSERT_GE(received.size(), 5u);
    EXPECT_EQ(received[0], '\x16') << "the first bytes are a TLS handshake record";
    EXPECT_EQ(received[1], '\x03');
    // Neither the command nor the login name nor the passcode's opening text appears in the raw
    // bytes.
    for (const char *clear : {"CONNECT", "guest", "tls-passcode"})
        EXPECT_EQ(received.find(clear), std::string::npos) << clear;
}

// The plain port would take a clear CONNECT at once: a TLS flag that reads as
// neither yes nor no gets nowhere, and says which.
TEST_F(StompTls, AnUnreadableFlagOpensNoConnection)
{
    // The first pair has an unreadable SSL flag. The second has SSL=0 but an unreadable host check
    // flag.
    for (const auto &[ssl, verifyHost] : {std::pair{u"maybe"_s, QString()}, std::pair{u"0"_s, u"nope"_s}}) {
        const QString message = errorOf([&] { open(plainPort, TlsSetting(ssl, {}, {}, {}, verifyHost)); });
        EXPECT_TRUE(message.contains(verifyHost.isEmpty() ? u"SSL=maybe"_s : u"SSL_VERIFY_HOST=nope"_s))
            << message.toStdString();
        // No descriptor is left connected to the plain port, so nothing reached it in clear.
        EXPECT_TRUE(socketsTo(plainPort).empty());
    }
}

TEST_F(StompTls, BrokerSocketsProbeAnIdleConnection)
{
    using halvora::net::TcpSocket;
    for (const bool secured : {false, true}) {
        SCOPED_TRACE(secured ? "TLS" : "plain");
        const int port = secured ? tlsPort : plainPort;
        StompClientPtr session = open(port, secured ? stationTls() : TlsSettings{});
        // Exactly one socket is expected: the session just opened is this process's only
        // connection to that port here.
        const std::vector<int> sockets = socketsTo(port);
        ASSERT_EQ(sockets.size(), 1u);
        const int fd = sockets.front();
        EXPECT_EQ(intOption(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
        // Compared with the TcpSocket constants, so the test follows whatever values they hold.
        EXPECT_EQ(intOption(fd, IPPROTO_TCP, TCP_KEEPIDLE), TcpSocket::KeepAliveIdle.count());
        EXPECT_EQ(intOption(fd, IPPROTO_TCP, TCP_KEEPINTVL), TcpSocket::KeepAliveInterval.count());
        EXPECT_EQ(intOption(fd, IPPROTO_TCP, TCP_KEEPCNT), TcpSocket::KeepAliveProbes);
    }
}

TEST_F(StompTls, SilentHostEndsTheHandshakeByBudgetOrAbort)
{
    SilentHost host(SilentHost::Kind::Accepting);
    TStompConnectOptions options;
    options.Tls = stationTls(); // its own handshake limit is longer than the budget
    // The 500 ms budget bounds the whole connect, including the TLS handshake.
    options.ConnectBudgetMs = 500;
    QElapsedTimer timer;
    timer.start();
    const QString timedOut = errorOf([&] { open(host.port(), options); });
    // The elapsed time is printed for the log only; it is not asserted.
    std::printf("silent TLS host, budget %d ms: failed after %lld ms\n",
                options.ConnectBudgetMs,
                static_cast<long long>(timer.elapsed()));
    EXPECT_TRUE(timedOut.contains(u"does not answer in TLS"_s)) << timedOut.toStdString();
    EXPECT_TRUE(timedOut.contains(u"Connection timed out"_s)) << timedOut.toStdString();

    // With a long budget, only the abort can end the attempt early.
    options.ConnectBudgetMs = 20000; // only the abort ends it early
    options.Abort = std::make_shared<halvora::net::ConnectAbort>();
    QString cancelled;
    // The attempt runs on another thread. cancelled is written there and read only after the join.
    std::thread attempt([&] { cancelled = errorOf([&] { open(host.port(), options); }); });
    std::this_thread::sleep_for(300ms); // into the handshake (the outcome is the same if not)
    timer.restart();
    options.Abort->Abort();
    attempt.join();
    std::printf("silent TLS host: attempt released %lld ms after the abort\n", static_cast<long long>(timer.elapsed()));
    EXPECT_EQ(cancelled, u"Connection attempt cancelled (127.0.0.1:%1)"_s.arg(host.port()));
}

TEST_F(StompTls, AbortEndsAReceiveInProgress)
{
    TStompConnectOptions options;
    options.Tls = stationTls();
    options.Abort = std::make_shared<halvora::net::ConnectAbort>();
    StompClientPtr session = open(tlsPort, options);
    QElapsedTimer timer;
    // The timer starts just before Abort, so the printed time measures how long the blocked
    // Receive took to return.
    std::thread stopper([&] {
        std::this_thread::sleep_for(300ms);
        timer.start();
        options.Abort->Abort();
    });
    const QString error = errorOf([&] { session->Receive(20000); });
    stopper.join();
    std::printf("TLS receive released %lld ms after the abort\n", static_cast<long long>(timer.elapsed()));
    EXPECT_EQ(error, u"Connection cancelled"_s);
    // The abort stays in effect: a Send after it fails with the same message.
    EXPECT_EQ(errorOf([&] { session->Send(u"/queue/nowhere"_s, u"after the abort"_s); }), u"Connection cancelled"_s);
}
