#pragma once
// How a connection to the broker is secured, and the one place that chooses
// the socket for it. A plain value: each connection gets its own copy, so every
// broker address is checked the same way.

#include "platform/net/ConnectAbort.h"
#include "platform/net/StreamSocket.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace halvora::net {

struct TlsSettings {
    static constexpr std::chrono::milliseconds DefaultHandshakeTimeout{10000};

    bool Enabled = false;
    std::string CaFile;     // PEM; when set only this CA is trusted, else the system's store
    std::string CertFile;   // the station's own certificate (PEM) for brokers that ask for one
    std::string KeyFile;    // its private key (PEM, unencrypted, readable by its owner only)
    bool VerifyHost = true; // the broker's name or address must match its certificate
    std::chrono::milliseconds HandshakeTimeout = DefaultHandshakeTimeout;
    // Set when the settings could not be read: every connection then fails
    // with this text before any socket opens, neither TLS nor plain.
    std::string Refusal;
};

// Connects to host:port, with TLS when tls.Enabled; never falls back to plain,
// and opens nothing when tls.Refusal is set.
// connectTimeout bounds the whole opening, TLS handshake included; abort
// (may be null) cuts it and the connection's later waits short.
// Throws ENetError (ETlsError for anything TLS) naming the cause and the broker.
std::unique_ptr<IStreamSocket> ConnectStream(const std::string &host, std::uint16_t port,
                                             std::chrono::milliseconds connectTimeout, const TlsSettings &tls,
                                             ConnectAbortPtr abort = {});

} // namespace halvora::net
