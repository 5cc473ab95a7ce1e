/*
 * Implements the parser test rig. Frame turns headers into wire text and parses it with
 * StompUtils. BusRecorder subscribes to every message type the parser publishes and records the
 * order of publication and each payload. AlarmFields lays out the 42-field alarm text.
 */
#include "ParserFakes.h"

#include <gtest/gtest.h>

namespace parser_test {

StompFramePtr Frame(const std::vector<std::pair<QString, QString>> &aHeaders, const QString &aDestination)
{
    const QString text = parser_fakes::FrameText(aDestination, aHeaders);
    StompFramePtr frame = StompUtils::CreateFrame(text);
    // A frame that fails to parse is reported as a test failure and still returned, as a null
    // pointer.
    EXPECT_TRUE(frame) << text.toStdString();
    return frame;
}

BusRecorder::BusRecorder(TMessageManager &aBus)
{
    // Each handler appends its type name to Order first, so tests can check the order of
    // publication across types.
    aBus.SubscribeToMessage<TBedUpdateMessage>([this](TBedUpdateMessage &m) {
        Order << QStringLiteral("TBedUpdateMessage");
        // The recorder keeps what TakeValue hands over; TAppTerminate and TPumpListMessage are
        // recorded through Value instead.
        Alarms.push_back(m.TakeValue());
    });
    aBus.SubscribeToMessage<TDevicesForBed>([this](TDevicesForBed &m) {
        Order << QStringLiteral("TDevicesForBed");
        DeviceLists.push_back(m.TakeValue());
    });
    aBus.SubscribeToMessage<TParamFromDevice>([this](TParamFromDevice &m) {
        Order << QStringLiteral("TParamFromDevice");
        RealTimes.push_back(m.TakeValue());
    });
    aBus.SubscribeToMessage<TConfigurationMessage>([this](TConfigurationMessage &m) {
        Order << QStringLiteral("TConfigurationMessage");
        Configurations.push_back(m.TakeValue());
    });
    aBus.SubscribeToMessage<TAppTerminate>([this](TAppTerminate &m) {
        Order << QStringLiteral("TAppTerminate");
        Versions << m.Value();
    });
    aBus.SubscribeToMessage<TPumpListMessage>([this](TPumpListMessage &m) {
        Order << QStringLiteral("TPumpListMessage");
        PumpLists.push_back(m.Value());
    });
}

// The parser gets the rig's fakes; they are declared before Parser in ParserRig, so they are built
// before it.
ParserRig::ParserRig() : Parser(TStompParserTargets{Settings, Pictures, Bus, Log}) {}

QString AlarmFields(const QMap<int, QString> &aFields)
{
    QString f;
    // Fields 1 to 42, each followed by "|", and an empty text for any key not given. For example,
    // {3, "Bed1"} gives "||Bed1|" followed by 39 more "|".
    for (int i = 1; i <= 42; ++i)
        f += aFields.value(i) + u'|';
    return f;
}

} // namespace parser_test
