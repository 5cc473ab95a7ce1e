// The whole station and the ward simulator speaking TLS through the real
// broker's stomp+ssl connector: registration (requests and replies) and alarms
// flow; a broker the station cannot trust leaves it showing the lost
// connection, with the cause and the broker on screen and in the error log.
// The other [STOMP] settings that guard the connection hold too: a TLS flag
// it cannot read opens nothing, and a small frame limit drops a larger frame
// from the wire while the session goes on.
#include "station/StationHarness.h"
#include "station/StationTestSupport.h"
#include "station/StationWithWard.h"

#include "broker/BrokerAddress.h"
#include "station/StationTls.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace station_harness;
using station_test::WaitFor;

namespace {

TStationOptions OnTlsConnector(const QString &aPin, const char *aCaFile)
{
    TStationOptions options;
    options.Host = halvora::test::brokerHost();
    options.BrokerPort = halvora::test::brokerTlsPort();
    options.Pin = aPin;
    options.StompLines = TlsStompLines(aCaFile);
    return options;
}

// The simulator on the TLS connector, at its own keep-alive period.
TWardOptions OverTls()
{
    TWardOptions ward;
    ward.KeepAliveMs = 3000;
    ward.Tls = true;
    return ward;
}

// Everything this test process wrote to its error log so far.
QString ErrorLog()
{
    QString text;
    const QDir logs(QStringLiteral("log"));
    for (const QString &name : logs.entryList(QDir::Files)) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

class StationTls : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GT(halvora::test::brokerTlsPort(), 0) << "HALVORA_BROKER_TLS_PORT is not set"; }
};

} // namespace

TEST_F(StationTls, RegistersAndReceivesAlarmsOverTls)
{
    TStationWithWard ward(OnTlsConnector(QStringLiteral("5601"), "ca.pem"),
                          QStringLiteral("1 alarm bed=BED02 kind=hr_high id=TLS1 pins=5601\n"),
                          OverTls());
    TWardsim &sim = ward.Sim;
    ASSERT_TRUE(ward.Start()) << sim.Log().toStdString();
    TMainForm &form = ward.Form();
    const auto alarms = [&] {
        for (IStationTile *tile : form.Tiles())
            if (tile->Hint() == QStringLiteral("BED02"))
                return tile->AlarmCount();
        return 0;
    };
    EXPECT_TRUE(WaitFor([&] { return alarms() == 1; }, 20000))
        << sim.Log().toStdString() << ErrorLog().right(3000).toStdString();
    EXPECT_FALSE(form.ConnectionLost());
}

TEST_F(StationTls, UntrustedBrokerShowsTheLossAndWhyOnScreenAndInTheLog)
{
    TStationWithWard ward(OnTlsConnector(QStringLiteral("5602"), "other-ca.pem"), QString(), OverTls());
    ASSERT_TRUE(ward.Show()) << ward.Log().toStdString();
    TMainForm &form = ward.Form();
    ASSERT_TRUE(WaitFor([&] { return form.ConnectionLost(); }, 15000));
    EXPECT_FALSE(form.Registered()) << "never a session it cannot trust";
    const QString expected = QStringLiteral("the certificate of broker %1:%2 is not trusted")
                                 .arg(halvora::test::brokerHost())
                                 .arg(halvora::test::brokerTlsPort());
    EXPECT_TRUE(WaitFor([&] { return ErrorLog().contains(expected); }, 5000)) << ErrorLog().toStdString();
    // The banner names the broker and the reason, not only "Cannot connect",
    // and is as high as its lines need (the header grows while lost).
    const QWidget *banner = form.findChild<QWidget *>(QStringLiteral("PanelError"));
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_TRUE(form.ErrorPanelHtml().contains(QStringLiteral("<BR>TLS: ") + expected))
        << form.ErrorPanelHtml().toStdString();
    EXPECT_TRUE(WaitFor([&] { return banner->height() >= banner->heightForWidth(banner->width()); }, 2000))
        << banner->height() << " px for " << banner->heightForWidth(banner->width());
}

// A TLS flag the station cannot read as yes or no: no session at all, not a
// clear one, and the desk and the error log name the key and its value.
TEST_F(StationTls, AnUnreadableSslFlagConnectsNowhereAndSaysWhich)
{
    TStationOptions options;
    options.Host = halvora::test::brokerHost();
    options.BrokerPort = halvora::test::brokerPort();
    options.Pin = QStringLiteral("5603");
    options.StompLines = {QStringLiteral("SSL=sure")};
    const TStationFolder folder(options);
    RecordingPrompts prompts;
    TStation station(folder, prompts);
    TMainForm &form = station.Form();
    form.show();
    const QString named = QStringLiteral("[STOMP] SSL=sure is not a yes/no value");
    ASSERT_TRUE(WaitFor([&] { return form.ConnectionLost(); }, 15000));
    EXPECT_FALSE(form.Registered());
    EXPECT_TRUE(WaitFor([&] { return prompts.Messages.join(u'|').contains(named); }, 5000))
        << prompts.Messages.join(u'|').toStdString();
    EXPECT_TRUE(WaitFor([&] { return ErrorLog().contains(named); }, 5000)) << ErrorLog().toStdString();
    EXPECT_TRUE(form.ErrorPanelHtml().contains(named)) << form.ErrorPanelHtml().toStdString();
}

TEST_F(StationTls, ASmallFrameLimitDropsALargerFrameAndTheSessionGoesOn)
{
    TStationOptions options;
    options.Host = halvora::test::brokerHost();
    options.BrokerPort = halvora::test::brokerPort();
    options.Pin = QStringLiteral("5604");
    options.StompLines = {QStringLiteral("MAX_FRAME_BYTES=1048576")}; // the smallest the setting takes
    TStationWithWard ward(options, QString(), 500);
    ASSERT_TRUE(ward.Start()) << ward.Log().toStdString();
    TMainForm &form = ward.Form();
    const QString alarmTopic = ward.Folder.Destinations().at(QStringLiteral("ALARM_QUEUE"));
    station_test::Publisher(options.Host, options.BrokerPort)->Send(alarmTopic, QString(1200 * 1024, u'x'));
    const QString dropped =
        QStringLiteral("Malformed frame discarded on %1: frame longer than 1048576 bytes").arg(alarmTopic);
    ASSERT_TRUE(WaitFor([&] { return ErrorLog().contains(dropped); }, 10000)) << ErrorLog().right(2000).toStdString();
    // The server's keep-alives behind it on the same session keep the station online.
    WaitFor([] { return false; }, 3000);
    EXPECT_FALSE(form.ConnectionLost());
    EXPECT_TRUE(form.ListenersRunning());
}
