#pragma once
// The shared recording fakes of everything the parser reaches, what the
// parser publishes on the bus, and frames built from header text through the
// real frame parser.

#include "parser/ParserTargetFakes.h"
#include "protocol/parser/uStompParser.h"
#include "protocol/uMessaging.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace parser_test {

// A received frame with the given headers, parsed from its wire text.
StompFramePtr Frame(const std::vector<std::pair<QString, QString>> &aHeaders,
                    const QString &aDestination = QStringLiteral("/topic/alarm"));

using parser_fakes::FakeMainWindow;
using parser_fakes::FakePictures;
using parser_fakes::FakeTile;
using parser_fakes::HelpMeInChargeCall;
using parser_fakes::RecordingLog;

using parser_fakes::FakeSettings;

// What the parser published on the bus, in order.
struct BusRecorder {
    explicit BusRecorder(TMessageManager &aBus);

    QStringList Order;
    std::vector<std::unique_ptr<TStompNotificationAlarmMessage>> Alarms;
    std::vector<std::unique_ptr<TStompDeviceListMessage>> DeviceLists;
    std::vector<std::unique_ptr<TStompDeviceRealTime>> RealTimes;
    std::vector<std::unique_ptr<TStompConfigurationMessage>> Configurations;
    QStringList Versions;
    std::vector<std::vector<TStompPump>> PumpLists;
};

// A parser wired to fresh fakes.
struct ParserRig {
    ParserRig();
    // The parser on the station's path: its records reach the tiles through a
    // router over the tiles as they are at this moment.
    void Receive(const StompFramePtr &aFrame, const QString &aQueue = QStringLiteral("/topic/alarm"))
    {
        const std::unique_ptr<TTileRouter> router = MainWindow.Router(Bus, Settings);
        Parser.ParseMessageWithEvent(aFrame, aQueue);
    }

    FakeMainWindow MainWindow;
    FakeSettings Settings;
    FakePictures Pictures;
    TMessageManager Bus;
    RecordingLog Log;
    BusRecorder Published{Bus};
    TStompParser Parser;
};

// The "f" value of an alarm in the notification layout (fields 1 to 42,
// each ended by "|"); fields not given are empty.
QString AlarmFields(const QMap<int, QString> &aFields);

} // namespace parser_test
