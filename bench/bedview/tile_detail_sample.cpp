// Bed tiles with their detail side, for looking at them on a display:
// devices with live values as rows and as a tree, the patient editor, and a
// tile whose camera panel shows a page served on 127.0.0.1.
// tile_detail_sample [seconds] (default: until closed).
#include "TileSampleSettings.h"

#include "bedview/factory/uBedFactory.h"
#include "bedview/markup/THTMListBox.h"
#include "bedview/markup/uCommonData.h"
#include "bedview/tile/frmBed.h"
#include "protocol/uMessaging.h"
#include "protocol/uRequestPoster.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Content-Length is taken from this array's size, so the header counts the page's bytes.
const QByteArray kCameraPage =
    "<html><head><title>Bed 4 camera</title></head>"
    "<body style='margin:0;background:#10243a;color:#e0e8f0;font-family:sans-serif'>"
    "<div style='padding:24px'><h2>Camera 1 - Bed 4</h2><p>Test page served on 127.0.0.1</p>"
    "<div style='width:260px;height:150px;background:repeating-linear-gradient(45deg,#345,#345 10px,#234 10px,"
    "#234 20px);border:2px solid #8ab'></div></div></body></html>";

void ServePage(QTcpServer &aServer)
{
    // The server is the connection's context object, so the handler goes away with the server.
    QObject::connect(&aServer, &QTcpServer::newConnection, &aServer, [&aServer] {
        // Drains every pending connection, since one signal can stand for several.
        while (QTcpSocket *socket = aServer.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                // Replies only once the chunk just read contains the blank line that ends the
                // request headers.
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                              QByteArray::number(kCameraPage.size()) + "\r\nConnection: close\r\n\r\n" + kCameraPage);
                // disconnectFromHost waits until the written reply has been sent before closing.
                socket->disconnectFromHost();
            });
            // The socket frees itself once the peer side is gone.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    // With no port given, listen picks a free port; main reads it back with serverPort().
    aServer.listen(QHostAddress::LocalHost);
}

void Patient(TBedFrame &aTile, const QString &aLast, const QString &aFirst, const QString &aId)
{
    // The bed ID is "ID-" plus the bed name, the same scheme as in Devices and Live, so all
    // records match the same tile.
    auto bed = std::make_unique<TStompBedList>(QStringLiteral("ID-") + aTile.BedName(), aTile.BedName());
    bed->SetPatientLastName(aLast);
    bed->SetPatientFirstName(aFirst);
    bed->SetPatientID(aId);
    bed->SetPatientNotes(QStringLiteral("Allergic to latex"));
    bed->SetSummaryStatus(100);
    aTile.OnStompBedList(std::move(bed));
}

void Devices(TBedFrame &aTile, const std::vector<TDeviceInfo> &aDevices)
{
    TStompDeviceListMessage list;
    list.SetBedID(QStringLiteral("ID-") + aTile.BedName());
    list.SetBedName(aTile.BedName());
    list.DeviceList() = aDevices;
    aTile.OnStompDeviceList(list);
    // The tile's delay timer is stopped after each of the two calls, so neither call leaves it
    // running.
    aTile.timerDelayRequest().stop();
    // The sample has no server: show the devices as if all were listed.
    aTile.ShowDeviceList(false);
    aTile.timerDelayRequest().stop();
}

std::unique_ptr<TStompDeviceRealTime> Live(TBedFrame &aTile, const QString &aDeviceId)
{
    // The record names one device of the bed, carrying the same "ID-" bed ID as the other helpers.
    auto record = std::make_unique<TStompDeviceRealTime>(aDeviceId, QStringLiteral("Monitor"), 100, QString(), false);
    record->SetBedID(QStringLiteral("ID-") + aTile.BedName());
    record->SetBedName(aTile.BedName());
    record->SetTime(QStringLiteral("10:41:07"));
    return record;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    UseSampleFont();

    Tdm_CommonData common;
    NoPoster poster;
    NoSound sound;
    TMessageManager bus;
    // A mutable copy, so the detail-side templates and sizes can be added to the shared sample
    // settings.
    TTileSettings settings = SampleTileSettings();
    settings.DeviceHeaderHtml = QStringLiteral("<FONT color=\"#FFFFFF\"><B>%TITLE%</B></FONT>");
    settings.TextDetailStatus = QStringLiteral("Detail and Status of the ");
    settings.DeviceHtml = QStringLiteral("<IMG src=\"%DEVICESTATUS%\" width=\"24\" height=\"24\"> "
                                         "<FONT color=\"#FFFFFF\">%DEVICENAME%</FONT>");
    settings.ParameterHtml = QStringLiteral("<FONT color=\"#C0C0C0\">%PARAMETERNAME%</FONT>"
                                            "<P align=\"right\"><FONT color=\"#00FF00\" size=\"14\"><B>"
                                            "%PARAMETERVALUE%</B></FONT></P>");
    settings.ParameterHeaderHtml = QStringLiteral("<FONT color=\"#FFFFFF\"><B>%BEDNAME%%DEVICENAME% %TIME%</B></FONT>");
    settings.DeviceAlarmHeight = 90;
    settings.DeviceAlarmListWidth = 230;
    settings.ItemDeviceHeight = 34;
    settings.ItemParameterHeight = 34;
    settings.ExternalApplication = 1;

    QWidget window;
    window.setWindowTitle(QStringLiteral("Bed tile detail"));
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto *grid = new QGridLayout(&window);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(4);
    // Takes the settings as an argument so the camera tile can get its own variant; every other
    // field matches the benchmark's services.
    const auto services = [&](const TTileSettings &aSettings) {
        return TBedFrameServices{
            aSettings, poster, sound, bus, [] { return QDateTime::currentDateTime(); }, {}, 0, {}, {}, {}};
    };
    // Each tile gets a fixed 600x380 holder with a zero-margin layout in the grid; the holder is
    // passed to newBed as the tile's parent.
    const auto cell = [&](int aRow, int aColumn) {
        auto *holder = new QWidget(&window);
        new QHBoxLayout(holder);
        holder->layout()->setContentsMargins(0, 0, 0, 0);
        holder->setFixedSize(600, 380);
        grid->addWidget(holder, aRow, aColumn);
        return holder;
    };
    const auto devices = std::vector<TDeviceInfo>{{"MON-1", "Monitor Bedside", 100, "", false},
                                                  {"PMP-2", "Pump Heparin", 300, "2", false},
                                                  {"GW-3", "Gateway", 0, "", true}};

    // Devices with one live value: simple rows.
    TBedFrame *simple = TBedFactory::newBed(
        cell(0, 0), QStringLiteral("BED 1"), QStringLiteral("1,1"), 1, common, services(settings), {});
    Patient(*simple, QStringLiteral("Rossi"), QStringLiteral("Mario"), QStringLiteral("A1029"));
    Devices(*simple, devices);
    // The device id is read from the list box's current item, so the live record targets whichever
    // device the list selected after Devices.
    auto one =
        Live(*simple, simple->DevicesListBox()->object<TDeviceInfo>(simple->DevicesListBox()->ItemIndex())->Id());
    // A single parameter value, the case the tile shows as simple rows.
    one->ParameterValues() = {{QStringLiteral("Heparin"), QStringLiteral("4.0 ml/h, 2:14:05 left")}};
    simple->OnStompRealTime(std::move(one));

    // Devices with several live values: the parameter tree.
    TBedFrame *tree = TBedFactory::newBed(
        cell(0, 1), QStringLiteral("BED 2"), QStringLiteral("1,2"), 2, common, services(settings), {});
    Patient(*tree, QStringLiteral("Müller"), QStringLiteral("Jürgen"), QStringLiteral("B7731"));
    Devices(*tree, devices);
    auto many = Live(*tree, tree->DevicesListBox()->object<TDeviceInfo>(tree->DevicesListBox()->ItemIndex())->Id());
    // Several values plus two parameter devices, the case the tile shows as a tree.
    many->ParameterValues() = {{QStringLiteral("HR"), QStringLiteral("72")},
                               {QStringLiteral("SpO2"), QStringLiteral("97")}};
    TParameterDevice ecg(QStringLiteral("ECG"));
    ecg.Parameters() = {{QStringLiteral("HR"), QStringLiteral("72"), QStringLiteral("bpm")},
                        {QStringLiteral("RR"), QStringLiteral("14"), QStringLiteral("rpm")}};
    TParameterDevice spo2(QStringLiteral("SpO2"));
    spo2.Parameters() = {{QStringLiteral("SpO2"), QStringLiteral("97"), QStringLiteral("%")}};
    many->ParameterDevices() = {ecg, spo2};
    tree->OnStompRealTime(std::move(many));

    // The patient editor open.
    TBedFrame *editor = TBedFactory::newBed(
        cell(1, 0), QStringLiteral("BED 3"), QStringLiteral("2,1"), 3, common, services(settings), {});
    Patient(*editor, QStringLiteral("Ñandú"), QStringLiteral("Lucía"), QStringLiteral("C5520"));
    // Opens the patient editor on this tile, so it shows open when the window appears.
    editor->PatientInformation1Click();

    // A tile with its camera panel showing the local test page.
    QTcpServer server;
    ServePage(server);
    // A copy, so only this tile shows the browser and the taller device area.
    TTileSettings camera = settings;
    camera.ShowBrowser = true;
    camera.DeviceHeight = 150;
    // Uses the port the server actually obtained.
    const QString address = QStringLiteral("http://127.0.0.1:%1/cam1").arg(server.serverPort());
    TBedFrame *withCamera = TBedFactory::newBed(cell(1, 1),
                                                QStringLiteral("BED 4"),
                                                QStringLiteral("2,2"),
                                                4,
                                                common,
                                                services(camera),
                                                [&](const QString &, const QString &) { return address; });
    Patient(*withCamera, QStringLiteral("Bianchi"), QStringLiteral("Lia"), QStringLiteral("D0042"));

    window.show();
    if (argc > 1)
        QTimer::singleShot(QString::fromLatin1(argv[1]).toInt() * 1000, &app, &QApplication::quit);
    return app.exec();
}
