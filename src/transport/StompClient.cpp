/*
 * Implements one STOMP session over a stream socket. Outgoing frames are built by NewCommand, then
 * serialized to UTF-8 by WriteFrame, which turns socket errors into EStomp and runs the
 * before/after send callbacks around the write. Incoming bytes go into the frame reader, and
 * ReceiveWithin hands out complete frames one per call, reading a chunk only when none is
 * buffered. Connect clears all session state, then opens the socket and waits for CONNECTED within
 * one time budget; a failure drops the socket again. Open transaction ids are kept in a list, so
 * commit and abort reject ids that were never begun.
 */
#include "transport/StompClient.h"

#include "platform/net/TcpSocket.h"
#include "transport/StompFrameReader.h"

#include <algorithm>

using halvora::net::ENetError;
using halvora::net::ReadStatus;

namespace {

// This is the room reserved in the reader for each read. A larger frame is assembled over several
// reads.
constexpr qsizetype kReadChunk = 64 * 1024;

// EStomp already holds its text as a QString and is preferred. Any other exception gives its
// what() decoded as UTF-8.
QString textOf(const std::exception &e)
{
    if (const auto *stomp = dynamic_cast<const EStomp *>(&e))
        return stomp->Message();
    return QString::fromUtf8(e.what());
}

QString notConnected()
{
    return QStringLiteral("Not connected.");
}

// The idle time-out, cut to what is left before deadline.
std::chrono::milliseconds waitBefore(std::chrono::milliseconds idle, std::chrono::steady_clock::time_point deadline)
{
    // The maximum time point means there is no deadline, which is how Receive calls it, so the
    // idle time-out applies unchanged.
    if (deadline == std::chrono::steady_clock::time_point::max())
        return idle;
    // Rounding up keeps 0.4 ms left from becoming 0. Example: idle 2000 with 750 ms left gives
    // 750, and a passed deadline gives a negative value clamped to 0, so the read returns at once.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return std::max(std::chrono::milliseconds(0), std::min(idle, left));
}

} // namespace

// The reader lives as long as the client; Connect and Disconnect only clear it. The frame size
// limit and the discard callback set through the setters therefore survive reconnects.
TStompClient::TStompClient() : FReader(std::make_unique<TStompFrameReader>()) {}

TStompClient::~TStompClient() = default;

StompFramePtr TStompClient::NewCommand(const QString &Command) const
{
    auto frame = std::make_shared<TStompFrame>();
    frame->SetCommand(Command);
    return frame;
}

void TStompClient::WriteFrame(const StompFramePtr &Frame)
{
    // FTCP is null before Connect, after Disconnect and after a failed Connect, so every write
    // needs a live session.
    if (!FTCP)
        throw EStomp(notConnected());
    // The callback runs before Output() is taken, so changes it makes to the shared frame are part
    // of what is sent.
    if (FOnBeforeSendFrame)
        FOnBeforeSendFrame(Frame);
    const QByteArray bytes = Frame->Output().toUtf8();
    try {
        FTCP->WriteAll(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    } catch (const ENetError &e) {
        // The socket error becomes an EStomp with the same text, and the after-send callback is
        // skipped.
        throw EStomp(QString::fromUtf8(e.what()));
    }
    if (FOnAfterSendFrame)
        FOnAfterSendFrame(Frame);
}

// ---- receiving ----

void TStompClient::FailReceive(const QString &Message)
{
    // Bytes of an unfinished frame are appended after CRLF so the caller sees what arrived before
    // the failure. The reader is then cleared, so the fragment cannot be joined to later data.
    if (!FReader->HasPartial())
        throw EStomp(Message);
    const QString collected = FReader->PartialText();
    FReader->Clear();
    throw EStomp(Message + QStringLiteral("\r\n") + collected);
}

// The next complete frame; a received ERROR frame throws.
StompFramePtr TStompClient::TakeReady()
{
    StompFramePtr frame = FReader->TakeFrame();
    if (!frame)
        return nullptr;
    // The ERROR frame is consumed and its message header becomes the exception text; the frame
    // itself is not returned.
    if (frame->Command() == QLatin1String("ERROR"))
        throw EStomp(frame->Headers()->Value(QStringLiteral("message")));
    // A receipt is what a client waits for before its next step, and a broker
    // that batches small writes holds that step's frames until the receipt is
    // acknowledged.
    if (frame->Command() == QLatin1String("RECEIPT"))
        FTCP->AcknowledgeNow();
    return frame;
}

bool TStompClient::Receive(StompFramePtr &StompFrame, int ATimeout)
{
    return ReceiveWithin(StompFrame, std::chrono::milliseconds(ATimeout), TClock::time_point::max());
}

bool TStompClient::ReceiveWithin(StompFramePtr &StompFrame, std::chrono::milliseconds Idle, TClock::time_point Deadline)
{
    // Resetting first means a false return always leaves a null frame.
    StompFrame.reset();
    if (!FTCP)
        throw EStomp(notConnected());
    for (;;) {
        // Frames already buffered are served before any read. Several frames that arrived in one
        // chunk come out one per call, without waiting on the socket.
        StompFrame = TakeReady();
        if (StompFrame)
            return true;
        // Read whatever is there; the idle time-out restarts with every chunk.
        std::size_t got = 0;
        ReadStatus status;
        // Each Prepare must be matched by a Commit that tells the reader how many bytes were used,
        // on every path, including the error path below.
        char *room = FReader->Prepare(kReadChunk);
        try {
            status = FTCP->ReadSome(room, kReadChunk, waitBefore(Idle, Deadline), got);
        } catch (const ENetError &e) {
            // This closes the pending Prepare before FailReceive throws.
            FReader->Commit(0);
            FailReceive(QString::fromUtf8(e.what()));
        }
        // Only Data carries bytes; Timeout and Closed commit zero. Example: with a 200 ms idle
        // time-out and a chunk arriving after 150 ms, the next read again waits up to 200 ms.
        FReader->Commit(status == ReadStatus::Data ? static_cast<qsizetype>(got) : 0);
        if (status == ReadStatus::Timeout) {
            // A partial frame stays buffered for the next call, unless its
            // sender announced a longer body than it sent.
            FReader->Stalled();
            // Stalled can change what the reader holds, so it is checked once more. A false return
            // means the time-out passed with no complete frame.
            StompFrame = TakeReady();
            return StompFrame != nullptr;
        }
        // A close with no complete frame throws, carrying any partial bytes in the message.
        if (status == ReadStatus::Closed)
            FailReceive(QStringLiteral("Connection Closed Gracefully."));
    }
}

StompFramePtr TStompClient::Receive()
{
    // FTimeout is 200 ms unless SetReceiveTimeout changed it.
    return Receive(FTimeout);
}

StompFramePtr TStompClient::Receive(int ATimeout)
{
    StompFramePtr frame;
    // A null result means the time-out passed.
    Receive(frame, ATimeout);
    return frame;
}

bool TStompClient::Receipt(const QString &ReceiptID)
{
    StompFramePtr frame;
    // Any frame other than the matching RECEIPT throws and is consumed. Example: a MESSAGE
    // arriving first makes Receipt fail, and that message is lost.
    if (!Receive(frame, FReceiptTimeout))
        return false;
    if (frame->Command() != QLatin1String("RECEIPT"))
        throw EStomp(QStringLiteral("Receipt command error"));
    if (frame->Headers()->Value(QStringLiteral("receipt-id")) != ReceiptID)
        throw EStomp(QStringLiteral("Receipt receipt-id error"));
    return true;
}

// ---- connection ----

void TStompClient::Connect(const QString &Host, int Port, const QString &ClientID, TStompAcceptProtocol AcceptVersion)
{
    // The previous socket is closed and the buffered bytes and transaction ids are dropped, so a
    // reconnect starts from nothing.
    FTCP.reset();
    FReader->Clear();
    FTransactions.clear();
    const std::chrono::milliseconds budget(FConnectBudget);
    // The deadline is fixed before the socket opens, so time spent connecting shortens the wait
    // for CONNECTED. Example: with a 3000 ms budget and a 1200 ms connect, at most about 1800 ms
    // remain.
    const auto deadline = TClock::now() + budget;
    try {
        // This throws inside the try, so it is reported through the same EStomp path as every
        // other failure.
        if (Port <= 0 || Port > 65535)
            throw EStomp(QStringLiteral("Invalid port %1").arg(Port));
        FTCP = halvora::net::ConnectStream(
            Host.toStdString(), static_cast<std::uint16_t>(Port), budget, FTls, FConnectAbort);
        FClientAcceptProtocolVersion = AcceptVersion;

        StompFramePtr frame = NewCommand(QStringLiteral("CONNECT"));
        IStompHeaders &headers = *frame->Headers();
        // Only 1.1 sends heart-beat and accept-version; a 1.0 CONNECT carries login, passcode and
        // the optional client-id.
        if (AcceptVersion == STOMP_Version_1_1) {
            headers.Add(QStringLiteral("heart-beat"), QStringLiteral("0,1000"));
            headers.Add(QStringLiteral("accept-version"), QStringLiteral("1.1"));
        }
        // Login and passcode are always sent, empty when never set.
        headers.Add(QStringLiteral("login"), FUserName);
        headers.Add(QStringLiteral("passcode"), FPassword);
        if (!ClientID.isEmpty())
            headers.Add(QStringLiteral("client-id"), ClientID);
        WriteFrame(frame);

        StompFramePtr answer;
        try {
            ReceiveWithin(answer, budget, deadline);
        } catch (const EStomp &) {
            // A TLS port drops a clear-text CONNECT without a word.
            if (!FTls.Enabled && !Connected())
                throw EStomp(QStringLiteral("Broker %1:%2 closed the connection before answering CONNECT; "
                                            "if it expects TLS, set [STOMP] SSL=1")
                                 .arg(Host)
                                 .arg(Port));
            // With TLS on, or with the socket still connected, the original error is passed on.
            throw;
        }
        // A null answer means the wait ran out.
        if (!answer)
            throw EStomp(QStringLiteral("No answer to CONNECT from %1:%2 (Connection timed out after %3 ms)")
                             .arg(Host)
                             .arg(Port)
                             .arg(FConnectBudget));
        // Any other reply that is not an ERROR is accepted without error, and session, version and
        // server keep their previous values.
        if (answer->Command() == QLatin1String("CONNECTED")) {
            const IStompHeaders &h = *answer->Headers();
            FSession = h.Value(QStringLiteral("session"));
            FServerProtocolVersion = h.Value(QStringLiteral("version"));
            FServer = h.Value(QStringLiteral("server"));
        }
    } catch (const std::exception &e) {
        // A failed handshake leaves no half-open socket behind.
        FTCP.reset();
        // The buffer is cleared too, so bytes from the failed handshake do not precede the next
        // session.
        FReader->Clear();
        // Whatever the abort cut short, the caller asked for it: say so.
        if (FConnectAbort && FConnectAbort->IsAborted())
            throw EStomp(
                QStringLiteral("%1 (%2:%3)").arg(QLatin1String(halvora::net::kAttemptCancelled), Host).arg(Port));
        // Every failure, including plain std exceptions from the socket layer, leaves as EStomp.
        throw EStomp(textOf(e));
    }
}

void TStompClient::Disconnect()
{
    // The destructor runs even when writing DISCONNECT throws, so the socket, buffer and
    // transaction list are always released.
    struct Release {
        TStompClient &c;
        ~Release()
        {
            c.FTCP.reset();
            c.FReader->Clear();
            c.FTransactions.clear();
        }
    } release{*this};
    // No DISCONNECT is sent on a dead connection, and no receipt is awaited before closing.
    if (Connected())
        WriteFrame(NewCommand(QStringLiteral("DISCONNECT")));
}

bool TStompClient::Connected() const
{
    return FTCP && FTCP->IsConnected();
}

// ---- frames ----

void TStompClient::Subscribe(const QString &QueueOrTopicName, TAckMode Ack, const StompHeadersPtr &Headers)
{
    // It is recorded before the write, so Queue() reports it even if the write throws.
    FQueue = QueueOrTopicName;
    StompFramePtr frame = NewCommand(QStringLiteral("SUBSCRIBE"));
    IStompHeaders &h = *frame->Headers();
    h.Add(QStringLiteral("destination"), QueueOrTopicName);
    h.Add(QStringLiteral("ack"), StompUtils::AckModeToStr(Ack));
    if (Headers)
        for (int i = 0; i < Headers->Count(); ++i)
            h.Add(Headers->GetAt(i));
    WriteFrame(frame);
}

bool TStompClient::SendProbe(const QString &aReceiptId)
{
    // One id serves as both the transaction and the receipt. ABORT follows at once without
    // waiting, and the RECEIPT arrives later through Receive. A failed write throws instead of
    // returning.
    StompFramePtr begin = NewCommand(QStringLiteral("BEGIN"));
    begin->Headers()->Add(QStringLiteral("transaction"), aReceiptId);
    begin->Headers()->Add(QStringLiteral("receipt"), aReceiptId);
    WriteFrame(begin);
    StompFramePtr abort = NewCommand(QStringLiteral("ABORT"));
    abort->Headers()->Add(QStringLiteral("transaction"), aReceiptId);
    WriteFrame(abort);
    return true;
}

void TStompClient::Unsubscribe(const QString &Queue)
{
    StompFramePtr frame = NewCommand(QStringLiteral("UNSUBSCRIBE"));
    frame->Headers()->Add(QStringLiteral("destination"), Queue);
    WriteFrame(frame);
}

void TStompClient::Send(const QString &QueueOrTopicName, const QString &TextMessage, const StompHeadersPtr &Headers)
{
    StompFramePtr frame = NewCommand(QStringLiteral("SEND"));
    IStompHeaders &h = *frame->Headers();
    h.Add(QStringLiteral("destination"), QueueOrTopicName);
    if (Headers)
        for (int i = 0; i < Headers->Count(); ++i)
            h.Add(Headers->GetAt(i));
    frame->SetBody(TextMessage);
    WriteFrame(frame);
}

void TStompClient::Send(const QString &QueueOrTopicName, const QString &TextMessage,
                        const QString &TransactionIdentifier, const StompHeadersPtr &Headers)
{
    StompFramePtr frame = NewCommand(QStringLiteral("SEND"));
    IStompHeaders &h = *frame->Headers();
    h.Add(QStringLiteral("destination"), QueueOrTopicName);
    // Here the transaction header is always sent, even when empty, unlike Ack and Nack.
    h.Add(QStringLiteral("transaction"), TransactionIdentifier);
    if (Headers)
        for (int i = 0; i < Headers->Count(); ++i)
            h.Add(Headers->GetAt(i));
    frame->SetBody(TextMessage);
    WriteFrame(frame);
}

void TStompClient::Ack(const QString &MessageID, const QString &TransactionIdentifier)
{
    StompFramePtr frame = NewCommand(QStringLiteral("ACK"));
    frame->Headers()->Add(QStringLiteral("message-id"), MessageID);
    if (!TransactionIdentifier.isEmpty())
        frame->Headers()->Add(QStringLiteral("transaction"), TransactionIdentifier);
    WriteFrame(frame);
}

void TStompClient::Nack(const QString &MessageID, const QString &TransactionIdentifier)
{
    StompFramePtr frame = NewCommand(QStringLiteral("NACK"));
    frame->Headers()->Add(QStringLiteral("message-id"), MessageID);
    if (!TransactionIdentifier.isEmpty())
        frame->Headers()->Add(QStringLiteral("transaction"), TransactionIdentifier);
    WriteFrame(frame);
}

// ---- transactions ----

void TStompClient::BeginTransaction(const QString &TransactionIdentifier)
{
    // A duplicate id is rejected locally, before anything is written.
    if (FTransactions.contains(TransactionIdentifier))
        throw EStomp(QStringLiteral("Begin Transaction Error. Transaction [%1] still open").arg(TransactionIdentifier));
    StompFramePtr frame = NewCommand(QStringLiteral("BEGIN"));
    frame->Headers()->Add(QStringLiteral("transaction"), TransactionIdentifier);
    WriteFrame(frame);
    // The flag is shared by all ids. Example: begin A, begin B, commit A leaves it false while B
    // is still listed.
    FInTransaction = true;
    // The id is listed only after the write succeeded, so a failed BEGIN leaves no entry.
    FTransactions.append(TransactionIdentifier);
}

void TStompClient::CommitTransaction(const QString &TransactionIdentifier)
{
    if (!FTransactions.contains(TransactionIdentifier))
        throw EStomp(QStringLiteral("Commit Transaction Error. Transaction [%1] not found").arg(TransactionIdentifier));
    StompFramePtr frame = NewCommand(QStringLiteral("COMMIT"));
    frame->Headers()->Add(QStringLiteral("transaction"), TransactionIdentifier);
    WriteFrame(frame);
    FInTransaction = false;
    // If the COMMIT write throws, the id stays listed.
    FTransactions.removeOne(TransactionIdentifier);
}

void TStompClient::AbortTransaction(const QString &TransactionIdentifier)
{
    if (!FTransactions.contains(TransactionIdentifier))
        throw EStomp(QStringLiteral("Abort Transaction Error. Transaction [%1] not found").arg(TransactionIdentifier));
    StompFramePtr frame = NewCommand(QStringLiteral("ABORT"));
    frame->Headers()->Add(QStringLiteral("transaction"), TransactionIdentifier);
    WriteFrame(frame);
    FInTransaction = false;
    FTransactions.removeOne(TransactionIdentifier);
}

// ---- settings ----

IStompClient &TStompClient::SetPassword(const QString &Value)
{
    FPassword = Value;
    return *this;
}

IStompClient &TStompClient::SetUserName(const QString &Value)
{
    FUserName = Value;
    return *this;
}

IStompClient &TStompClient::SetReceiveTimeout(int AMilliSeconds)
{
    FTimeout = AMilliSeconds;
    return *this;
}

IStompClient &TStompClient::SetMaxFrameBytes(qint64 Bytes)
{
    // The limit is kept by the reader, so it holds across later Connects.
    FReader->SetMaxFrameBytes(Bytes);
    return *this;
}

IStompClient &TStompClient::SetOnDiscardedFrame(TDiscardedFrameEvent Event)
{
    FReader->SetOnDiscard(std::move(Event));
    return *this;
}

StompClientPtr StompUtils::NewStomp(const QString &Host, int Port, const QString &ClientID, const QString &UserName,
                                    const QString &Password, TStompAcceptProtocol AcceptVersion)
{
    // Default TLS settings mean a plain connection.
    return NewStomp(Host, Port, ClientID, UserName, Password, AcceptVersion, halvora::net::TlsSettings{});
}

StompClientPtr StompUtils::NewStomp(const QString &Host, int Port, const QString &ClientID, const QString &UserName,
                                    const QString &Password, TStompAcceptProtocol AcceptVersion,
                                    const halvora::net::TlsSettings &Tls)
{
    TStompConnectOptions options;
    options.Tls = Tls;
    return NewStomp(Host, Port, ClientID, UserName, Password, AcceptVersion, options);
}

StompClientPtr StompUtils::NewStomp(const QString &Host, int Port, const QString &ClientID, const QString &UserName,
                                    const QString &Password, TStompAcceptProtocol AcceptVersion,
                                    const TStompConnectOptions &Options)
{
    // The client is connected before it is returned; since Connect throws on failure, no
    // unconnected client comes back.
    auto client = std::make_shared<TStompClient>();
    client->SetTls(Options.Tls);
    // These options must be set before Connect because their setters only affect the next Connect.
    client->SetConnectBudget(Options.ConnectBudgetMs);
    client->SetConnectAbort(Options.Abort);
    client->SetUserName(UserName);
    client->SetPassword(Password);
    client->Connect(Host, Port, ClientID, AcceptVersion);
    return client;
}
