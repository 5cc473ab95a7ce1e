/*
 * Implements the frame model and the text parser shared with the reader. Headers are an ordered
 * vector searched linearly for the first exact key, and a frame renders as command, header lines,
 * an empty line, body and NUL. In stomp_detail, ReadLine and ParseHead walk the text through one
 * position, and ParseFrameText then cuts the body. Input that ends too early raises
 * EStompIncomplete, which CreateFrame turns into nullptr, while any other EStomp reaches the
 * caller.
 */
#include "transport/StompTypes.h"

#include "transport/StompFrameParser.h"

// what() gets a UTF-8 std::string copy, while Message() returns the original QString unchanged.
EStomp::EStomp(const QString &message) : std::runtime_error(message.toStdString()), FMessage(message) {}

// ---- TStompHeaders ----

IStompHeaders &TStompHeaders::Add(const QString &Key, const QString &Value)
{
    FItems.push_back({Key, Value});
    return *this;
}

IStompHeaders &TStompHeaders::Add(const TKeyValue &HeaderItem)
{
    FItems.push_back(HeaderItem);
    return *this;
}

QString TStompHeaders::Value(const QString &Key) const
{
    const int i = IndexOf(Key);
    // An absent key gives a null QString; with duplicate keys the first entry wins.
    return i < 0 ? QString() : FItems[static_cast<size_t>(i)].Value;
}

IStompHeaders &TStompHeaders::Remove(const QString &Key)
{
    const int i = IndexOf(Key);
    // Only the first matching entry is erased, so later duplicates stay.
    if (i < 0)
        throw EStomp(QStringLiteral("Header not found: ") + Key);
    FItems.erase(FItems.begin() + i);
    return *this;
}

int TStompHeaders::IndexOf(const QString &Key) const
{
    // The comparison is exact and case-sensitive.
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Key == Key)
            return static_cast<int>(i);
    return -1;
}

int TStompHeaders::Count() const
{
    return static_cast<int>(FItems.size());
}

TKeyValue TStompHeaders::GetAt(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EStomp(QStringLiteral("Header index out of range: %1").arg(Index));
    return FItems[static_cast<size_t>(Index)];
}

QString TStompHeaders::Output() const
{
    // The +2 per entry is for the colon and the line feed, so key "a" with value "bc" reserves 5.
    qsizetype size = 0;
    for (const TKeyValue &kv : FItems)
        size += kv.Key.size() + kv.Value.size() + 2;
    QString out;
    out.reserve(size);
    for (const TKeyValue &kv : FItems) {
        out += kv.Key;
        out += u':';
        out += kv.Value;
        out += LINE_END;
    }
    return out;
}

void TStompHeaders::SetItems(int /*Index*/, const TKeyValue &Value)
{
    const int i = IndexOf(Value.Key);
    if (i < 0)
        throw EStomp(QStringLiteral("Error SetItems"));
    FItems[static_cast<size_t>(i)] = Value;
}

TKeyValue TStompHeaders::NewDurableSubscriptionHeader(const QString &SubscriptionName)
{
    return {QStringLiteral("activemq.subscriptionName"), SubscriptionName};
}

TKeyValue TStompHeaders::NewPersistentHeader(bool Value)
{
    return {QStringLiteral("persistent"), Value ? QStringLiteral("true") : QStringLiteral("false")};
}

TKeyValue TStompHeaders::NewReplyToHeader(const QString &DestinationName)
{
    return {QStringLiteral("reply-to"), DestinationName};
}

// ---- TStompFrame ----

TStompFrame::TStompFrame() : FHeaders(std::make_shared<TStompHeaders>()) {}

void TStompFrame::SetHeaders(StompHeadersPtr Value)
{
    FHeaders = std::move(Value);
}

QString TStompFrame::Output() const
{
    // A null header pointer renders as no header lines; the +3 reserved below covers the two line
    // feeds and the NUL.
    const QString headers = FHeaders ? FHeaders->Output() : QString();
    QString out;
    out.reserve(FCommand.size() + headers.size() + FBody.size() + 3);
    out += FCommand;
    out += LINE_END;
    out += headers;
    out += LINE_END;
    out += FBody;
    out += COMMAND_END;
    return out;
}

// ---- parser ----

namespace stomp_detail {

namespace {

QStringView ReadLine(const QString &Buf, qsizetype &pos)
{
    if (pos >= Buf.size())
        throw EStompIncomplete(QStringLiteral("From out of bound."));
    // Only LF ends a line, so a CR before it stays part of the returned line.
    const qsizetype eol = Buf.indexOf(LINE_END, pos);
    if (eol < 0)
        throw EStompIncomplete(QStringLiteral("End of Line not found."));
    const QStringView line = QStringView(Buf).mid(pos, eol - pos);
    pos = eol + 1;
    return line;
}

} // namespace

void ParseHead(const QString &Buf, qsizetype &pos, IStompFrame &frame)
{
    // The first line, even an empty one, becomes the command.
    frame.SetCommand(ReadLine(Buf, pos).toString());
    IStompHeaders &headers = *frame.Headers();
    for (;;) {
        const QStringView line = ReadLine(Buf, pos);
        // The empty line ends the head, leaving pos at the first body character.
        if (line.isEmpty())
            break;
        // The split is at the first colon, so "a:b:c" gives key "a" and value "b:c", with nothing
        // unescaped.
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            throw EStomp(QStringLiteral("header line error"));
        headers.Add(line.left(colon).toString(), line.mid(colon + 1).toString());
    }
}

int ParseContentLength(const QString &Value)
{
    bool ok = false;
    // toInt takes only a 32-bit value, so "3000000000" throws here, while a negative number passes
    // and the caller rejects it.
    const int n = Value.toInt(&ok);
    if (!ok)
        throw EStomp(QStringLiteral("'%1' is not a valid integer value").arg(Value));
    return n;
}

StompFramePtr ParseFrameText(const QString &Buf)
{
    auto frame = std::make_shared<TStompFrame>();
    qsizetype pos = 0;
    ParseHead(Buf, pos, *frame);
    const QStringView rest = QStringView(Buf).mid(pos);

    const QString contentLength = frame->Headers()->Value(QStringLiteral("content-length"));
    // An absent or empty content-length falls through to the NUL search below.
    if (!contentLength.isEmpty()) {
        const int n = ParseContentLength(contentLength);
        if (n < 0)
            throw EStomp(QStringLiteral("frame ending error"));
        // n counts UTF-16 characters, not bytes, and the NUL plus a trailing line feed must
        // follow: n=3 needs "abc" then NUL and LF, 5 characters in all.
        if (rest.size() < qsizetype(n) + 2)
            throw EStompIncomplete(QStringLiteral("frame too short"));
        if (rest[n] != COMMAND_END || rest[n + 1] != LINE_END)
            throw EStomp(QStringLiteral("frame ending error"));
        frame->SetBody(rest.left(n).toString());
        return frame;
    }
    // Without a length, the body ends at the first NUL and anything after it is ignored.
    const qsizetype nul = rest.indexOf(COMMAND_END);
    if (nul < 0)
        throw EStompIncomplete(QStringLiteral("frame no ending"));
    frame->SetBody(rest.left(nul).toString());
    return frame;
}

} // namespace stomp_detail

// ---- StompUtils ----

StompFramePtr StompUtils::CreateFrame(const QString &Buf)
{
    try {
        return stomp_detail::ParseFrameText(Buf);
    } catch (const stomp_detail::EStompIncomplete &) {
        return nullptr;
    }
}

QString StompUtils::AckModeToStr(TAckMode AckMode)
{
    switch (AckMode) {
    case amAuto:
        return QStringLiteral("auto");
    case amClient:
        return QStringLiteral("client");
    case amClientIndividual:
        return QStringLiteral("client-individual");
    }
    // Reached only for a value outside the three enumerators.
    throw EStomp(QStringLiteral("Unknown AckMode"));
}

StompHeadersPtr StompUtils::NewHeaders()
{
    return std::make_shared<TStompHeaders>();
}

StompFramePtr StompUtils::NewFrame()
{
    return std::make_shared<TStompFrame>();
}

QDateTime StompUtils::TimestampAsDateTime(const QString &HeaderValue)
{
    bool ok = false;
    const qint64 ms = HeaderValue.toLongLong(&ok);
    if (!ok)
        throw EStomp(QStringLiteral("'%1' is not a valid integer value").arg(HeaderValue));
    // "1500" gives 1.5 seconds after the epoch, in UTC.
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}
