/*
 * Connects the parser to the rest of the station: the global log adapter, the header helpers and
 * TStompParser itself. ParseMessageWithEvent wraps Dispatch, which builds a per-frame context,
 * resets the keep-alive counter on keep-alive frames, splits the type off header "f" and calls
 * each handler whose destination matches the queue name; the handlers deliver their records to the
 * bus. ParseMessageWithResponse reads registration answers and returns the record to its caller
 * instead. Both entry points catch every exception and turn it into an "AV " error line through
 * LogFailure.
 */
#include "protocol/parser/uStompParser.h"

#include "logging/uLogger.h"
#include "protocol/parser/ParserContext.h"
#include "protocol/parser/ParserFields.h"
#include "protocol/uKeepAlive.h"
#include "protocol/uMessaging.h"

namespace {

const QChar Bar = u'|';

} // namespace

void TGlobalParserLog::Error(const QString &aText)
{
    LogError(aText);
}

void TGlobalParserLog::Debug(const QString &aText)
{
    LogDebug(aText);
}

bool TGlobalParserLog::DebugWanted() const
{
    return LogDebugWanted();
}

// The label and text are joined only when the log keeps debug lines.
void TParserContext::Debug(const QString &aLabel, QStringView aText) const
{
    if (Log.DebugWanted())
        Log.Debug(aLabel + TStompParser::RemoveLF(aText.toString()));
}

QString FieldsOf(const IStompFrame &aFrame)
{
    const StompHeadersPtr headers = aFrame.Headers();
    return headers ? headers->Value(QStringLiteral("f")) : QString();
}

namespace {

QString HeaderOf(const IStompFrame &aFrame, const QString &aKey)
{
    const StompHeadersPtr headers = aFrame.Headers();
    return headers ? headers->Value(aKey) : QString();
}

} // namespace

TStompParser::TStompParser(TStompParserTargets aTargets) : FTargets(aTargets) {}

TParserBedList &TStompParser::BedList()
{
    // A function-local static, created on first use and shared by every TStompParser in the
    // process.
    static TParserBedList bedList;
    return bedList;
}

QString TStompParser::RemoveLF(const QString &aMessage)
{
    if (!aMessage.contains(u'\n'))
        return aMessage;
    QString text = aMessage;
    text.replace(u'\n', QLatin1String("[LF]"));
    return text;
}

void TStompParser::LogFailure(const char *aMessage, const IStompFrame &aFrame) noexcept
{
    // The catch keeps this function noexcept, since an exception escaping it would call
    // std::terminate.
    try {
        FTargets.Log.Error(QStringLiteral("AV ") + QString::fromUtf8(aMessage) + QStringLiteral("Frame:") +
                           RemoveLF(aFrame.Output()));
    } catch (...) {
        // Nothing more can be done for this frame.
    }
}

void TStompParser::ParseMessageWithEvent(const StompFramePtr &aStompFrame, const QString &aQueue,
                                         const QDateTime &aArrived) noexcept
{
    if (!aStompFrame)
        return;
    try {
        Dispatch(*aStompFrame, aQueue, aArrived);
    } catch (const std::exception &error) {
        // An exception from Dispatch ends the handling of this frame only.
        LogFailure(error.what(), *aStompFrame);
    } catch (...) {
        LogFailure("unknown error", *aStompFrame);
    }
}

void TStompParser::Dispatch(const IStompFrame &aFrame, const QString &aQueue, const QDateTime &aArrived)
{
    // A fresh context for each frame carries its arrival time; the bed list inside it is the
    // shared static.
    const TParserContext context{FTargets.Settings, FTargets.Pictures, FTargets.Bus, FTargets.Log, BedList(), aArrived};
    IParserSettings &settings = FTargets.Settings;

    // A station logs errors only by default: every frame's line would be
    // built on the main thread and thrown away by the writer.
    const bool debug = FTargets.Log.DebugWanted();
    // Read from its header: the frame's whole text is built only for the log.
    const bool keepAlive = IsKeepAliveFrame(aFrame);
    // Every keep-alive frame resets the counter, whatever queue it came on, before anything else
    // is parsed.
    if (keepAlive)
        TKeepAlive::ResetCounter();
    if (debug)
        FTargets.Log.Debug((keepAlive ? QStringLiteral("RX KEEPALIVE: ") : QStringLiteral("RX: ")) +
                           RemoveLF(aFrame.Output()));

    const QString fields = FieldsOf(aFrame);
    TFieldReader reader(fields);
    // A non-numeric or missing type gives -1, which matches no alarm case. When "f" holds no bar,
    // Next consumes nothing and rest is the whole text.
    const int type = IntOrDefault(reader.Next(Bar), -1);
    const QStringView rest = reader.Rest();
    const QString pin = settings.PIN();

    if (aQueue == settings.AlarmQueue()) {
        switch (type) {
        case 0:
            ParseAlarm(context, rest, HeaderOf(aFrame, QStringLiteral("alert")), aQueue);
            break;
        case 1:
            // code_blue is checked first, so text holding both markers goes to the code blue
            // handler.
            if (rest.contains(u"code_blue"))
                ParseHelpMeInCharge(context, rest, true);
            else if (rest.contains(u"help_me"))
                ParseHelpMeInCharge(context, rest, false);
            else
                ParseTakeInCharge(context, rest);
            break;
        case 3:
            ParseHelpMe(context, rest, false);
            break;
        case 7:
            ParseStatusAlarm(context, rest, HeaderOf(aFrame, QStringLiteral("alert")));
            break;
        case 8:
            ParsePagerList(context, aFrame);
            break;
        case 12:
            ParseStationCommand(context, rest, pin);
            break;
        case 14:
            ParseHelpMe(context, rest, true);
            break;
        default:
            break;
        }
    }

    // These are separate ifs, so a queue name that matches several settings runs every matching
    // handler. The device, alarm-list and pump queues carry the station's PIN as a suffix.
    if (aQueue == settings.BedQueue())
        ParseBedList(context, aFrame);
    if (aQueue == settings.DeviceQueue() + pin)
        ParseDevice(context, aFrame);
    if (aQueue == settings.DeviceDetailQueue())
        ParseDeviceRealTime(context, rest);
    if (aQueue == settings.AlarmListQueue() + pin) {
        ParseListAlarm(context, rest, aFrame, aQueue);
        // Logged after the handler, so a frame whose handler throws skips this line.
        if (debug)
            FTargets.Log.Debug(QStringLiteral("AlarmList: ") + RemoveLF(aFrame.Output()));
    }
    if (aQueue == settings.PumpsListQueue() + pin) {
        ParsePumpsList(context, aFrame);
        if (debug)
            FTargets.Log.Debug(QStringLiteral("PumpsListFrame: ") + RemoveLF(aFrame.Output()));
    }
}

std::unique_ptr<TStompMessage> TStompParser::ParseMessageWithResponse(const StompFramePtr &aStompFrame) noexcept
{
    if (!aStompFrame)
        return nullptr;
    try {
        const QString fields = FieldsOf(*aStompFrame);
        // This debug line is built without asking DebugWanted.
        FTargets.Log.Debug(QStringLiteral("ParseDep:") + RemoveLF(fields));
        TFieldReader reader(fields);
        const QStringView type = reader.Next(Bar);
        if (type == u"10") {
            reader.Skip(Bar, 1);
            const QString departments = reader.NextString(Bar);
            // Type 10 layout: 10|skipped|departments|mode|. For example, "10|x|A,B|SE|" hides the
            // bed status, while "SE" with no bar after it reads as empty and hides nothing.
            if (reader.Next(Bar) == u"SE")
                FTargets.Settings.HideBedStatus();
            return std::make_unique<TStompDepartmentMessage>(departments);
        }
        if (type == u"11") {
            reader.Skip(Bar, 1);
            // Type 11 layout: 11|skipped|pin|; a pin with no bar after it reads as empty.
            return std::make_unique<TStompPINMessage>(reader.NextString(Bar));
        }
    } catch (const std::exception &error) {
        LogFailure(error.what(), *aStompFrame);
    } catch (...) {
        LogFailure("unknown error", *aStompFrame);
    }
    // Reached for every other type and after a logged error.
    return nullptr;
}
