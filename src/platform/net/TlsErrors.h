#pragma once
// The texts of TLS failures: what went wrong, in words a ward's IT staff can
// act on, and which broker it was.

#include "platform/net/StreamSocket.h"

#include <openssl/types.h>

#include <string>

namespace halvora::net {

class ETlsError : public ENetError {
public:
    using ENetError::ENetError;
};

// The failure of a TLS call on ssl that returned result; clears OpenSSL's error
// queue. broker is "host:port".
std::string DescribeTlsFailure(SSL *ssl, int result, const std::string &broker, bool hasClientCertificate);

// The queued OpenSSL error, for failures outside a connection (loading files).
std::string LastOpenSslError();

} // namespace halvora::net
