/*
 * Turns OpenSSL failures into messages that name the broker and what to check. DescribeTlsFailure
 * tests causes in a fixed order: a failed certificate verification first, then the newest queued
 * reason as a refusal of the station's certificate or a non-TLS answer, then a close during the
 * handshake, and otherwise OpenSSL's own text. Every path leaves the thread's error queue empty.
 */
#include "platform/net/TlsErrors.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

namespace halvora::net {

namespace {

// Covers the verify results that can be acted on directly; any other code falls back to OpenSSL's
// wording plus a pointer to the CA file.
std::string certificateProblem(long verifyResult, const std::string &broker)
{
    const std::string lead = "TLS: the certificate of broker " + broker;
    switch (verifyResult) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return lead + " has expired";
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return lead + " is not valid yet (check the clocks)";
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return lead + " is not issued for that name or address (host name mismatch)";
    default:
        return lead + " is not trusted (" + X509_verify_cert_error_string(verifyResult) + "); check SSL_CA_FILE";
    }
}

// Alerts with which the broker rejects, or asks for, the station's certificate.
bool isPeerRefusal(int reason)
{
    switch (reason) {
    case SSL_R_TLSV13_ALERT_CERTIFICATE_REQUIRED:
    case SSL_R_SSLV3_ALERT_BAD_CERTIFICATE:
    case SSL_R_SSLV3_ALERT_CERTIFICATE_UNKNOWN:
    case SSL_R_SSLV3_ALERT_CERTIFICATE_EXPIRED:
    case SSL_R_SSLV3_ALERT_CERTIFICATE_REVOKED:
    case SSL_R_SSLV3_ALERT_UNSUPPORTED_CERTIFICATE:
    case SSL_R_TLSV1_ALERT_UNKNOWN_CA:
    case SSL_R_TLSV1_ALERT_ACCESS_DENIED:
    case SSL_R_TLSV1_ALERT_DECRYPT_ERROR:
        return true;
    default:
        return false;
    }
}

// Reasons raised when the bytes received do not parse as TLS records.
bool isNotTls(int reason)
{
    return reason == SSL_R_WRONG_VERSION_NUMBER || reason == SSL_R_PACKET_LENGTH_TOO_LONG ||
           reason == SSL_R_RECORD_LENGTH_MISMATCH || reason == SSL_R_UNKNOWN_PROTOCOL;
}

} // namespace

std::string LastOpenSslError()
{
    // The newest error is kept, and the queue is cleared so stale entries cannot reach a later
    // message.
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (code == 0)
        return "unknown TLS error";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

std::string DescribeTlsFailure(SSL *ssl, int result, const std::string &broker, bool hasClientCertificate)
{
    const int kind = SSL_get_error(ssl, result);
    // Checked first: the verify result names a certificate cause more precisely than the queued
    // error.
    const long verifyResult = SSL_get_verify_result(ssl);
    if (verifyResult != X509_V_OK) {
        ERR_clear_error();
        return certificateProblem(verifyResult, broker);
    }
    const int reason = ERR_GET_REASON(ERR_peek_last_error());
    if (isPeerRefusal(reason)) {
        ERR_clear_error();
        return "TLS: broker " + broker + " refused the station's certificate" +
               (hasClientCertificate ? std::string(" (is it issued by the CA the broker trusts?)")
                                     : std::string(": none is set (SSL_CERT_FILE, SSL_KEY_FILE)"));
    }
    if (isNotTls(reason)) {
        ERR_clear_error();
        return "TLS: broker " + broker + " does not answer in TLS; is this its plain STOMP port?";
    }
    if (kind == SSL_ERROR_SYSCALL || kind == SSL_ERROR_ZERO_RETURN || reason == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
        ERR_clear_error();
        return "TLS: broker " + broker + " closed the connection during the TLS handshake";
    }
    return "TLS: connection to broker " + broker + " failed: " + LastOpenSslError();
}

} // namespace halvora::net
