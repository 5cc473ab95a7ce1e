#pragma once
// TLS 1.2 or newer over a TcpSocket: the broker's certificate chain and name
// checked as the settings say, the handshake bounded in time. Reading and
// writing may happen on two threads at once, as on the plain socket.

#include "platform/net/TcpSocket.h"
#include "platform/net/TlsSettings.h"

#include <openssl/types.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace halvora::net {

class TlsSocket final : public IStreamSocket {
public:
    // The TCP connect and the handshake together end within connectTimeout;
    // the handshake also within settings.HandshakeTimeout. abort works as on
    // TcpSocket::Connect, for the handshake and later reads and writes too.
    // Throws ETlsError (the cause and the broker) or the plain socket's ENetError.
    static std::unique_ptr<TlsSocket> Connect(const std::string &host, std::uint16_t port,
                                              std::chrono::milliseconds connectTimeout, const TlsSettings &settings,
                                              ConnectAbortPtr abort = {});
    ~TlsSocket() override;
    TlsSocket(const TlsSocket &) = delete;
    TlsSocket &operator=(const TlsSocket &) = delete;

    void WriteAll(const char *data, std::size_t size) override;
    ReadStatus ReadSome(char *dest, std::size_t capacity, std::chrono::milliseconds timeout,
                        std::size_t &bytesRead) override;
    void AcknowledgeNow() noexcept override;
    bool IsConnected() const override;
    void Close() override;

    // The protocol agreed, e.g. "TLSv1.3".
    std::string Protocol() const;

private:
    struct SslFree {
        void operator()(SSL *ssl) const noexcept;
    };
    TlsSocket(std::unique_ptr<TcpSocket> tcp, std::unique_ptr<SSL, SslFree> ssl, std::string broker,
              bool hasClientCertificate, ConnectAbortPtr abort);
    // True when OpenSSL holds bytes the socket no longer shows, or when
    // closed (the read then says so).
    bool readableNow() const;
    struct Call {
        int result = 0;
        int error = 0;       // SSL_get_error's answer
        int systemError = 0; // errno right after the call
    };
    // Runs one OpenSSL call on the open connection under fSslMutex.
    Call Locked(const std::function<int(SSL *)> &operation);
    // Throws for a failed call: the system's error, or the TLS cause.
    [[noreturn]] void Fail(const Call &call);

    std::unique_ptr<TcpSocket> fTcp;
    std::unique_ptr<SSL, SslFree> fSsl;
    std::string fBroker;
    bool fHasClientCertificate;
    ConnectAbortPtr fAbort;
    std::atomic<bool> fPeerClosed{false};
    mutable std::mutex fSslMutex; // one OpenSSL call at a time; never held while waiting
};

} // namespace halvora::net
