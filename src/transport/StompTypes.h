#pragma once
// STOMP frame model: ordered headers, frames, their text form and the parser
// that turns one received frame text back into a frame.

#include <QDateTime>
#include <QString>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The one exception class of the STOMP layer; carries the message text.
class EStomp : public std::runtime_error {
public:
    explicit EStomp(const QString &message);
    const QString &Message() const { return FMessage; }

private:
    QString FMessage;
};

// One header.
struct TKeyValue {
    QString Key;
    QString Value;
    bool operator==(const TKeyValue &) const = default;
};

enum TAckMode { amAuto, amClient, amClientIndividual };
enum TStompAcceptProtocol { STOMP_Version_1_0, STOMP_Version_1_1 };

inline constexpr QChar LINE_END = u'\n';
inline constexpr QChar COMMAND_END = u'\0';

// Ordered header list; duplicates allowed, lookups find the first exact key.
class IStompHeaders {
public:
    virtual ~IStompHeaders() = default;
    virtual IStompHeaders &Add(const QString &Key, const QString &Value) = 0;
    virtual IStompHeaders &Add(const TKeyValue &HeaderItem) = 0;
    virtual QString Value(const QString &Key) const = 0;
    // Throws EStomp when the key is not present.
    virtual IStompHeaders &Remove(const QString &Key) = 0;
    virtual int IndexOf(const QString &Key) const = 0;
    virtual int Count() const = 0;
    // Throws EStomp for an index outside 0..Count()-1.
    virtual TKeyValue GetAt(int Index) const = 0;
    // Key ":" Value LF per entry, in order, nothing escaped.
    virtual QString Output() const = 0;
};
using StompHeadersPtr = std::shared_ptr<IStompHeaders>;

class TStompHeaders final : public IStompHeaders {
public:
    IStompHeaders &Add(const QString &Key, const QString &Value) override;
    IStompHeaders &Add(const TKeyValue &HeaderItem) override;
    QString Value(const QString &Key) const override;
    IStompHeaders &Remove(const QString &Key) override;
    int IndexOf(const QString &Key) const override;
    int Count() const override;
    TKeyValue GetAt(int Index) const override;
    QString Output() const override;

    TKeyValue GetItems(int Index) const { return GetAt(Index); }
    // Replaces the entry whose key is Value.Key (the index is not used);
    // throws EStomp "Error SetItems" when there is none.
    void SetItems(int Index, const TKeyValue &Value);

    static TKeyValue NewDurableSubscriptionHeader(const QString &SubscriptionName);
    static TKeyValue NewPersistentHeader(bool Value);
    static TKeyValue NewReplyToHeader(const QString &DestinationName);

private:
    std::vector<TKeyValue> FItems;
};

class IStompFrame {
public:
    virtual ~IStompFrame() = default;
    // Command LF headers LF Body NUL; no content-length is added.
    virtual QString Output() const = 0;
    virtual void SetHeaders(StompHeadersPtr Value) = 0;
    virtual QString Command() const = 0;
    virtual void SetCommand(const QString &Value) = 0;
    virtual QString Body() const = 0;
    virtual void SetBody(const QString &Value) = 0;
    // The frame's own header list, not a copy.
    virtual StompHeadersPtr Headers() const = 0;
};
using StompFramePtr = std::shared_ptr<IStompFrame>;

class TStompFrame final : public IStompFrame {
public:
    TStompFrame();
    QString Output() const override;
    void SetHeaders(StompHeadersPtr Value) override;
    QString Command() const override { return FCommand; }
    void SetCommand(const QString &Value) override { FCommand = Value; }
    QString Body() const override { return FBody; }
    void SetBody(const QString &Value) override { FBody = Value; }
    StompHeadersPtr Headers() const override { return FHeaders; }

private:
    QString FCommand;
    QString FBody;
    StompHeadersPtr FHeaders;
};

class IStompClient;
struct TStompConnectOptions;
namespace halvora::net {
struct TlsSettings;
}
using StompClientPtr = std::shared_ptr<IStompClient>;

struct StompUtils {
    StompUtils() = delete;

    // Parses one complete frame text (including its NUL). Incomplete text
    // gives nullptr; a malformed header line, a bad frame end or a
    // content-length that is not a number throws EStomp.
    static StompFramePtr CreateFrame(const QString &Buf);
    static QString AckModeToStr(TAckMode AckMode);
    static StompHeadersPtr NewHeaders();
    static StompFramePtr NewFrame();
    // 1970-01-01 00:00:00 UTC plus HeaderValue milliseconds; EStomp when the
    // text is not a 64-bit integer.
    static QDateTime TimestampAsDateTime(const QString &HeaderValue);
    // A connected session (see StompClient.h), opened within the default
    // connect budget; throws EStomp on failure.
    static StompClientPtr NewStomp(const QString &Host, int Port, const QString &ClientID, const QString &UserName,
                                   const QString &Password, TStompAcceptProtocol AcceptVersion);
    // As above, secured as Tls says.
    static StompClientPtr NewStomp(const QString &Host, int Port, const QString &ClientID, const QString &UserName,
                                   const QString &Password, TStompAcceptProtocol AcceptVersion,
                                   const halvora::net::TlsSettings &Tls);
    // As above, with TLS, connect budget and abort as Options say.
    static StompClientPtr NewStomp(const QString &Host, int Port, const QString &ClientID, const QString &UserName,
                                   const QString &Password, TStompAcceptProtocol AcceptVersion,
                                   const TStompConnectOptions &Options);
};
