/*
 * Runs a TLS client over a connected TcpSocket and adapts OpenSSL's non-blocking calls to
 * IStreamSocket. Connect builds a fresh SSL_CTX from the settings before any traffic, connects
 * TCP, makes the descriptor non-blocking and drives SSL_connect in a loop. Each pass waits through
 * WaitFor for what OpenSSL wants, until the earlier of the connect and handshake deadlines. After
 * that, every OpenSSL call goes through Locked under fSslMutex while all waiting happens outside
 * it, so a reader and a writer thread take turns on the one SSL object. ConnectStream chooses
 * between this class and the plain socket.
 */
#include "platform/net/TlsSocket.h"

#include "platform/net/SocketWait.h"
#include "platform/net/TlsErrors.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/stat.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace halvora::net {

namespace {

using Clock = std::chrono::steady_clock;

// Lets unique_ptr free the context; the SSL object holds its own reference, so the context may go
// when Connect returns.
struct ContextFree {
    void operator()(SSL_CTX *context) const noexcept { SSL_CTX_free(context); }
};
using ContextPtr = std::unique_ptr<SSL_CTX, ContextFree>;

// The queue is cleared so a later DescribeTlsFailure cannot pick up this setup error.
[[noreturn]] void failSetup(const std::string &text)
{
    ERR_clear_error();
    throw ETlsError("TLS: " + text);
}

// An encrypted key fails to load instead of prompting on a terminal nobody watches.
int refusePassphrase(char *, int, int, void *)
{
    // Returning a zero-length passphrase makes loading an encrypted key fail.
    return 0;
}

void requireOwnerOnly(const std::string &keyFile)
{
    struct stat status {};
    if (::stat(keyFile.c_str(), &status) != 0)
        failSetup("cannot read the key file " + keyFile + " (SSL_KEY_FILE): " + std::strerror(errno));
    // Any group or other permission bit refuses the file: modes 0600 and 0400 pass, 0640 does not.
    if (status.st_mode & (S_IRWXG | S_IRWXO))
        failSetup("the key file " + keyFile +
                  " is readable by other users and is refused; allow its owner only (chmod 600)");
}

void loadTrust(SSL_CTX *context, const TlsSettings &settings)
{
    // An empty CaFile trusts the system store; a set one trusts that file alone, with no fallback.
    if (settings.CaFile.empty()) {
        if (SSL_CTX_set_default_verify_paths(context) != 1)
            failSetup("cannot load the system's trusted certificates: " + LastOpenSslError());
        return;
    }
    if (SSL_CTX_load_verify_locations(context, settings.CaFile.c_str(), nullptr) != 1)
        failSetup("cannot load the CA file " + settings.CaFile + " (SSL_CA_FILE): " + LastOpenSslError());
}

void loadOwnCertificate(SSL_CTX *context, const TlsSettings &settings)
{
    // Setting one of the pair without the other is refused, not ignored.
    if (settings.CertFile.empty() != settings.KeyFile.empty())
        failSetup("SSL_CERT_FILE and SSL_KEY_FILE are set together or not at all");
    if (settings.CertFile.empty())
        return;
    // Permissions are checked before OpenSSL reads the key at all.
    requireOwnerOnly(settings.KeyFile);
    if (SSL_CTX_use_certificate_chain_file(context, settings.CertFile.c_str()) != 1)
        failSetup("cannot load the station certificate " + settings.CertFile +
                  " (SSL_CERT_FILE): " + LastOpenSslError());
    if (SSL_CTX_use_PrivateKey_file(context, settings.KeyFile.c_str(), SSL_FILETYPE_PEM) != 1)
        failSetup("cannot load the key file " + settings.KeyFile +
                  " (SSL_KEY_FILE; it must not be protected by a passphrase): " + LastOpenSslError());
    // A key and certificate from different pairs fail here instead of as a handshake failure.
    if (SSL_CTX_check_private_key(context) != 1)
        failSetup("the key file " + settings.KeyFile + " does not belong to " + settings.CertFile);
}

ContextPtr makeContext(const TlsSettings &settings)
{
    ContextPtr context(SSL_CTX_new(TLS_client_method()));
    if (!context)
        failSetup(LastOpenSslError());
    SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
    // One receive per record instead of header and body apart.
    SSL_CTX_set_read_ahead(context.get(), 1);
    // With no callback, a failed chain check aborts the handshake; SSL_get_verify_result then says
    // why.
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_default_passwd_cb(context.get(), refusePassphrase);
    loadTrust(context.get(), settings);
    loadOwnCertificate(context.get(), settings);
    return context;
}

bool isAddress(const std::string &host)
{
    // in6_addr is large enough for either family, so one buffer serves both tries.
    in6_addr any{};
    return ::inet_pton(AF_INET, host.c_str(), &any) == 1 || ::inet_pton(AF_INET6, host.c_str(), &any) == 1;
}

void expectName(SSL *ssl, const std::string &host, bool verifyHost)
{
    const bool address = isAddress(host);
    // SNI carries names only; an address is never sent as a server name.
    if (!address)
        SSL_set_tlsext_host_name(ssl, host.c_str());
    if (!verifyHost)
        return;
    X509_VERIFY_PARAM *param = SSL_get0_param(ssl);
    // A wildcard must be a whole label such as "*", not part of one such as "w*".
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // An address is matched against the certificate's IP entries and a name against its DNS names;
    // with verifyHost false only the chain is checked.
    const int ok = address ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str())
                           : X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
    if (ok != 1)
        failSetup("cannot check the broker's certificate against " + host);
}

// What is left until deadline, for a wait; a passed deadline still looks once.
int msUntil(Clock::time_point deadline)
{
    // 0.3 ms left waits 1 ms, a passed deadline gives 0 (one look), and deadlines further out than
    // INT_MAX ms are capped there.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

short eventsWanted(int sslError)
{
    // 0 for any other code tells callers the call failed for real rather than waiting on the
    // socket.
    if (sslError == SSL_ERROR_WANT_READ)
        return POLLIN;
    if (sslError == SSL_ERROR_WANT_WRITE)
        return POLLOUT;
    return 0;
}

int clampSize(std::size_t size)
{
    // SSL_read and SSL_write take int lengths; larger buffers take several passes.
    return static_cast<int>(std::min<std::size_t>(size, INT_MAX));
}

} // namespace

void TlsSocket::SslFree::operator()(SSL *ssl) const noexcept
{
    SSL_free(ssl);
}

std::unique_ptr<TlsSocket> TlsSocket::Connect(const std::string &host, std::uint16_t port,
                                              std::chrono::milliseconds connectTimeout, const TlsSettings &settings,
                                              ConnectAbortPtr abort)
{
    // Taken before the TCP connect, so time spent connecting counts against the handshake.
    const auto connectEnd = Clock::now() + connectTimeout;
    const std::string broker = host + ":" + std::to_string(port);
    const bool hasCertificate = !settings.CertFile.empty();
    // Settings are checked before the connection: a bad file never reaches the network.
    ContextPtr context = makeContext(settings);
    auto tcp = TcpSocket::Connect(host, port, connectTimeout, abort);
    std::unique_ptr<SSL, SslFree> ssl(SSL_new(context.get()));
    // The TcpSocket stays the descriptor's owner; SSL only uses it.
    const int fd = tcp->NativeHandle();
    if (!ssl || SSL_set_fd(ssl.get(), fd) != 1)
        failSetup(LastOpenSslError());
    expectName(ssl.get(), host, settings.VerifyHost);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK);

    // The descriptor is non-blocking from here for the socket's whole life, so every OpenSSL call
    // returns WANT_READ or WANT_WRITE instead of blocking.
    const auto handshakeStart = Clock::now();
    // Connect timeout 5000 ms with 1200 ms spent on TCP leaves 3800 ms, which is earlier than the
    // 10000 ms default handshake limit.
    const auto deadline = std::min(connectEnd, handshakeStart + settings.HandshakeTimeout);
    for (;;) {
        // Cleared on each pass, so SSL_get_error and the failure text see only this attempt.
        ERR_clear_error();
        const int rc = SSL_connect(ssl.get());
        if (rc == 1)
            break;
        const short events = eventsWanted(SSL_get_error(ssl.get(), rc));
        // Anything other than a wish to read or write is a real handshake failure.
        if (events == 0)
            throw ETlsError(DescribeTlsFailure(ssl.get(), rc, broker, hasCertificate));
        const WaitResult waited = WaitFor(fd, events, msUntil(deadline), abort.get());
        if (waited == WaitResult::Aborted)
            throw ENetError(std::string(kAttemptCancelled) + " (" + broker + ")");
        // A timeout and a failed wait both produce the message for a broker that never answered in
        // TLS.
        if (waited != WaitResult::Ready) {
            // Reports the window the handshake actually had, 3800 ms in the example above, rather
            // than HandshakeTimeout.
            const auto allowed = std::chrono::round<std::chrono::milliseconds>(deadline - handshakeStart);
            throw ETlsError("TLS: broker " + broker +
                            " does not answer in TLS (Connection timed out: no handshake within " +
                            std::to_string(allowed.count()) + " ms); is this its plain STOMP port?");
        }
    }
    return std::unique_ptr<TlsSocket>(
        new TlsSocket(std::move(tcp), std::move(ssl), broker, hasCertificate, std::move(abort)));
}

TlsSocket::TlsSocket(std::unique_ptr<TcpSocket> tcp, std::unique_ptr<SSL, SslFree> ssl, std::string broker,
                     bool hasClientCertificate, ConnectAbortPtr abort)
    : fTcp(std::move(tcp)), fSsl(std::move(ssl)), fBroker(std::move(broker)),
      fHasClientCertificate(hasClientCertificate), fAbort(std::move(abort))
{
}

TlsSocket::~TlsSocket()
{
    Close();
}

void TlsSocket::Close()
{
    std::lock_guard lock(fSslMutex);
    // -1 means already closed, so a second Close and the destructor after one are no-ops.
    if (fTcp->NativeHandle() < 0)
        return;
    SSL_shutdown(fSsl.get()); // best effort close_notify; never waits for the answer
    ERR_clear_error();
    fTcp->Close();
}

void TlsSocket::Fail(const Call &call)
{
    fPeerClosed = true;
    // SSL_ERROR_SYSCALL carries no TLS cause, so the text is errno's; errno 0 is reported as a
    // reset.
    if (call.error == SSL_ERROR_SYSCALL) {
        ERR_clear_error();
        throw ENetError(call.systemError != 0 ? std::strerror(call.systemError) : "Connection reset by peer");
    }
    // The lock is taken only for the description, which reads the SSL object.
    std::lock_guard lock(fSslMutex);
    throw ETlsError(DescribeTlsFailure(fSsl.get(), call.result, fBroker, fHasClientCertificate));
}

TlsSocket::Call TlsSocket::Locked(const std::function<int(SSL *)> &operation)
{
    std::lock_guard lock(fSslMutex);
    // Checked under the lock, so a Close on another thread cannot close the descriptor between the
    // check and the call.
    if (fTcp->NativeHandle() < 0)
        throw ENetError("Not connected");
    ERR_clear_error();
    // errno is zeroed so that systemError separates a real system failure from a SYSCALL error
    // with no errno, which ReadSome treats as end of stream.
    errno = 0;
    Call call;
    call.result = operation(fSsl.get());
    call.systemError = errno;
    // SSL_get_error runs under the same lock, before another thread's call can change the SSL
    // object.
    call.error = call.result > 0 ? SSL_ERROR_NONE : SSL_get_error(fSsl.get(), call.result);
    return call;
}

void TlsSocket::WriteAll(const char *data, std::size_t size)
{
    // Checked once up front; later, only the waits notice the abort.
    if (fAbort && fAbort->IsAborted())
        throw ENetError(kConnectionCancelled);
    while (size > 0) {
        // Without partial-write mode, SSL_write returns the whole chunk or an error, so data
        // advances by clampSize(size) per success.
        const Call call = Locked([&](SSL *ssl) { return SSL_write(ssl, data, clampSize(size)); });
        if (call.result > 0) {
            data += call.result;
            size -= static_cast<std::size_t>(call.result);
            continue;
        }
        if (eventsWanted(call.error) == 0)
            Fail(call);
        // A blocking write waits as long as the peer does not read; so does this.
        const int waitMs = call.error == SSL_ERROR_WANT_READ ? 50 : -1;
        // A timed-out or failed wait just loops into another SSL_write, which reports any real
        // error.
        if (WaitFor(fTcp->NativeHandle(), eventsWanted(call.error), waitMs, fAbort.get()) == WaitResult::Aborted)
            throw ENetError(kConnectionCancelled);
    }
}

ReadStatus TlsSocket::ReadSome(char *dest, std::size_t capacity, std::chrono::milliseconds timeout,
                               std::size_t &bytesRead)
{
    // Fixed once, so every retry after WANT_READ shares the one timeout.
    const auto deadline = Clock::now() + timeout;
    // With nothing decrypted or buffered, wait before asking OpenSSL: it
    // would only find the socket empty.
    int error = readableNow() ? SSL_ERROR_NONE : SSL_ERROR_WANT_READ;
    // A broker that batches small writes holds its answer until what it sent
    // before (TLS 1.3 session tickets after the handshake) is acknowledged.
    fTcp->AcknowledgeNow();
    for (;;) {
        // Only a WANT code waits; SSL_ERROR_NONE goes straight to SSL_read.
        if (error != SSL_ERROR_NONE) {
            const WaitResult waited =
                WaitFor(fTcp->NativeHandle(), eventsWanted(error), msUntil(deadline), fAbort.get());
            if (waited == WaitResult::Aborted)
                throw ENetError(kConnectionCancelled);
            // A failed wait is reported as Timeout, not thrown.
            if (waited != WaitResult::Ready)
                return ReadStatus::Timeout;
        }
        // A WANT_READ from here, such as only part of a record having arrived, loops back to wait
        // within the same deadline.
        const Call call = Locked([&](SSL *ssl) { return SSL_read(ssl, dest, clampSize(capacity)); });
        if (call.result > 0) {
            bytesRead = static_cast<std::size_t>(call.result);
            return ReadStatus::Data;
        }
        // The error queue is this thread's own: no lock needed to look at it.
        const bool eof = call.error == SSL_ERROR_ZERO_RETURN ||
                         (call.error == SSL_ERROR_SYSCALL && call.systemError == 0) ||
                         ERR_GET_REASON(ERR_peek_last_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING;
        // Three forms of the peer's end: close_notify, SYSCALL with errno 0, or the unexpected-EOF
        // reason.
        if (eof) {
            ERR_clear_error();
            fPeerClosed = true;
            return ReadStatus::Closed;
        }
        // Fail throws for any other error and sets fPeerClosed.
        if (eventsWanted(call.error) == 0)
            Fail(call);
        // WANT_WRITE is possible as well; the next wait then asks for POLLOUT.
        error = call.error;
    }
}

bool TlsSocket::readableNow() const
{
    std::lock_guard lock(fSslMutex);
    // A closed socket counts as readable, so ReadSome goes straight to Locked, which throws "Not
    // connected".
    return fTcp->NativeHandle() < 0 || SSL_has_pending(fSsl.get()) == 1;
}

void TlsSocket::AcknowledgeNow() noexcept
{
    fTcp->AcknowledgeNow();
}

bool TlsSocket::IsConnected() const
{
    // An end recorded by ReadSome or Fail counts even while the TCP probe still sees the
    // connection up.
    return !fPeerClosed && fTcp->IsConnected();
}

std::string TlsSocket::Protocol() const
{
    std::lock_guard lock(fSslMutex);
    // Locked because it reads the SSL object another thread may be using.
    return SSL_get_version(fSsl.get());
}

std::unique_ptr<IStreamSocket> ConnectStream(const std::string &host, std::uint16_t port,
                                             std::chrono::milliseconds connectTimeout, const TlsSettings &tls,
                                             ConnectAbortPtr abort)
{
    // Checked before Enabled, so a refusal stops plain connections too.
    if (!tls.Refusal.empty())
        throw ETlsError(tls.Refusal);
    if (tls.Enabled)
        return TlsSocket::Connect(host, port, connectTimeout, tls, std::move(abort));
    return TcpSocket::Connect(host, port, connectTimeout, std::move(abort));
}

} // namespace halvora::net
