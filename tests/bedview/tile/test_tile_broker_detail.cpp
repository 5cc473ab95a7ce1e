// Through the real broker with the ward simulator: the nurse saves a patient
// in the editor, the simulator keeps it and the next bed list shows it on
// the tile; the tile's device list and the selected device's live values
// come from the simulator.
#include "TileTestKit.h"
#include "TileWard.h"

#include "bedview/markup/THTMLabel.h"
#include "bedview/markup/THTMListBox.h"
#include "bedview/markup/uCommonData.h"
#include "bedview/parameters/frmShowParameters.h"
#include "bedview/tile/frmBed.h"
#include "broker/BrokerAddress.h"
#include "parser/ParserTargetFakes.h"
#include "protocol/parser/uStompParser.h"
#include "protocol/uMessaging.h"
#include "protocol/uStompHeadersFactory.h"
#include "protocol/uStompSender.h"
#include "transport/StompClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace tile_test;

namespace {

const QString kPin = QStringLiteral("7002");

// As the station's request worker: one thread, requests in order, each
// completion back on the main thread.
struct WorkerPoster final : IRequestPoster {
    WorkerPoster() { Pool.setMaxThreadCount(1); }
    ~WorkerPoster() override { Pool.waitForDone(); }
    void Post(TOutgoingRequest aRequest, TRequestDone aDone) override
    {
        Pool.start([this, aRequest = std::move(aRequest), aDone = std::move(aDone)] {
            QString error;
            StompFramePtr reply = SendOnTestBroker(aRequest, error);
            QMetaObject::invokeMethod(
                qApp,
                [this, aDone, reply, error] {
                    Errors << error;
                    if (aDone)
                        aDone(reply, error);
                },
                Qt::QueuedConnection);
        });
    }
    QThreadPool Pool;
    QStringList Errors;
};

} // namespace

TEST(TileDetailThroughBroker, SavedPatientReturnsInTheBedListAndLiveValuesArrive)
{
    TileWard sim(QStringLiteral("tiledetail"));
    const WardDestinations &dest = sim.Destinations();
    WardServer &server = sim.Server();

    // The station listens to the bed lists.
    StompClientPtr listener = SubscribedSession(dest.bed);
    ASSERT_TRUE(listener);

    TMessageManager bus;
    parser_fakes::FakeSettings parserSettings;
    parserSettings.Pin = kPin;
    parserSettings.Bed = dest.bed;
    parserSettings.Device = dest.device;
    parserSettings.DeviceDetail = dest.deviceDetail;
    parser_fakes::FakePictures pictures;
    parser_fakes::RecordingLog log;
    TStompParser parser({parserSettings, pictures, bus, log});

    TTileSettings settings = Settings();
    settings.Station = std::make_shared<const TStationIdentity>(TStationIdentity{kPin, settings.Department()});
    settings.EchoQueue = dest.echo;
    settings.DeviceDetailQueue = dest.deviceDetail;
    settings.ShowPatient = 0;
    settings.BedHtml = QStringLiteral("%BEDNAME% %PATIENT%");
    Tdm_CommonData common;
    WorkerPoster poster;
    SilentSound sound;
    const WardBed &wardBed = sim.Ward().beds()[0];
    TBedFrameServices services{
        settings, poster, sound, bus, [] { return QDateTime::currentDateTime(); }, {}, 0, {}, {}, {}};
    services.ParseReply = [&parser](const StompFramePtr &aFrame, const QString &aQueue) {
        parser.ParseMessageWithEvent(aFrame, aQueue);
    };
    TBedFrame tile(nullptr, wardBed.name, 1, common, services);
    // The station's router: the bed list names the tile's bed identifier,
    // by which its devices and live values then find it.
    const TTileRouter router(bus, {&tile}, {});
    tile.resize(900, 600);
    tile.show();

    const auto pumpUntil = [&](const std::function<bool()> &aDone) {
        QElapsedTimer clock;
        clock.start();
        while (!aDone() && clock.elapsed() < 15000) {
            StompFramePtr frame;
            if (listener->Receive(frame, 20) && frame && frame->Command() == u"MESSAGE")
                parser.ParseMessageWithEvent(frame, frame->Headers()->Value(QStringLiteral("destination")));
            QCoreApplication::processEvents();
        }
        return aDone();
    };
    // The bed list the station asks for at start gives the tile its bed id.
    TOutgoingRequest bedList;
    bedList.Topic = dest.echo;
    bedList.Body = settings.EchoMessage;
    bedList.Headers = TStompHeadersFactory::NewBedListRequest(settings.Department(), false, {});
    poster.Post(bedList, {});
    ASSERT_TRUE(pumpUntil([&] { return !tile.State().BedID().isEmpty(); }));
    EXPECT_EQ(tile.State().BedID(), wardBed.id);

    // The nurse saves a patient with accented names.
    tile.PatientInformation1Click();
    tile.findChild<QLineEdit *>(QStringLiteral("eAdtPatientID"))->setText(QStringLiteral("PX-77"));
    tile.findChild<QLineEdit *>(QStringLiteral("eAdtLastName"))->setText(QStringLiteral("Ñandú"));
    tile.findChild<QLineEdit *>(QStringLiteral("eAdtFirstName"))->setText(QStringLiteral("Jürgen"));
    tile.findChild<QPlainTextEdit *>(QStringLiteral("eAdtNotes"))->setPlainText(QStringLiteral("bp: 120/80"));
    QTest::mouseClick(tile.findChild<QPushButton *>(QStringLiteral("btnConfirm")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !tile.pnAdt()->isVisible(); })) << "the editor closes once sent";
    // One second later the tile asks for the bed list, which shows the patient.
    ASSERT_TRUE(pumpUntil([&] { return tile.State().PatientID() == u"PX-77"; }))
        << server.takeNotes().join('\n').toStdString();
    EXPECT_EQ(tile.State().PatientLastName(), QStringLiteral("Ñandú"));
    EXPECT_EQ(tile.State().PatientName(), QStringLiteral("Jürgen"));
    EXPECT_EQ(tile.State().PatientNotes(), QStringLiteral("bp: 120/80"));
    tile.FlushView();
    EXPECT_TRUE(tile.HTMLHeader()->HTMLText().contains(QStringLiteral("Jürgen")))
        << tile.HTMLHeader()->HTMLText().toStdString();

    // The device list the main window asks for; the tile then asks for the
    // first device's live values by itself.
    TOutgoingRequest devices;
    devices.Topic = dest.echo;
    devices.ReplyTopic = dest.device + kPin;
    devices.Body = settings.EchoMessage;
    devices.Headers = TStompHeadersFactory::NewDeviceListRequest(wardBed.id, kPin);
    poster.Post(devices, [&](const StompFramePtr &aReply, const QString &) {
        if (aReply)
            parser.ParseMessageWithEvent(aReply, dest.device + kPin);
    });
    ASSERT_TRUE(pumpUntil([&] { return tile.DevicesListBox()->count() > 0; }));
    QTest::mouseClick(tile.findChild<QWidget *>(QStringLiteral("rbAlDevices")), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] {
        return tile.ParametersListBox()->count() > 0 || tile.ShowParametersForm()->isVisible();
    })) << log.Errors.join('\n').toStdString();
    // The values are the selected device's: its rows, or its tree with the simulator's groups.
    const auto *selected = tile.DevicesListBox()->object<TDeviceInfo>(tile.DevicesListBox()->ItemIndex());
    ASSERT_NE(selected, nullptr);
    const WardDevice *simulated = wardBed.device(selected->Id());
    ASSERT_NE(simulated, nullptr);
    if (tile.ShowParametersForm()->isVisible()) {
        QTreeWidget *tree = tile.ShowParametersForm()->tvParameters();
        ASSERT_GE(tree->topLevelItemCount(), 1);
        EXPECT_GE(tree->topLevelItem(0)->childCount(), 1);
    } else {
        EXPECT_FALSE(tile.ParametersListBox()->itemText(0).isEmpty());
    }
    for (const QString &error : poster.Errors)
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}
