// The camera panel loads a page served on 127.0.0.1 into the real browser
// engine, and refuses addresses that are not http or https.
#include "TileTestKit.h"

#include "bedview/factory/uBedFactory.h"
#include "bedview/markup/uCommonData.h"
#include "bedview/tile/CameraView.h"
#include "protocol/uMessaging.h"
#include "protocol/uRequestPoster.h"

#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

using namespace tile_test;

namespace {

// Answers every request with one small page.
class TinyPageServer : public QObject {
public:
    // Each accepted connection is answered on its own socket; the page bytes are kept for every
    // answer.
    explicit TinyPageServer(QByteArray aPage) : FPage(std::move(aPage))
    {
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = FServer.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A read is answered only when it holds the blank line "\r\n\r\n" that ends
                    // the request headers; reads without it are ignored.
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    // Counted per answered request, so the reload check below can see a second
                    // load.
                    ++Requests;
                    // Content-Length and Connection: close tell the browser where the page ends;
                    // the socket then disconnects and deletes itself on the disconnected signal.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                                  QByteArray::number(FPage.size()) + "\r\nConnection: close\r\n\r\n" + FPage);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // Listens on a free loopback port chosen by the system; Url() reads that port back.
        FServer.listen(QHostAddress::LocalHost);
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/cam1").arg(FServer.serverPort()); }
    int Requests = 0;

private:
    QTcpServer FServer;
    QByteArray FPage;
};

} // namespace

TEST(TileCamera, TileWithBrowserShowsTheLocalPage)
{
    // Skipped, not failed, when the build has no browser engine.
    if (!TCameraView::HasBrowser())
        GTEST_SKIP() << "built without the browser engine";
    // The page's title is what the test waits for once the engine has loaded it.
    TinyPageServer server("<html><head><title>Bed 7 camera</title></head>"
                          "<body style='background:#113'><h1 style='color:white'>Camera 1</h1>"
                          "<script>alert('silent');</script></body></html>");
    Tdm_CommonData common;
    NoPoster poster;
    NoSound sound;
    TMessageManager bus;
    TTileSettings s = Settings();
    s.ShowBrowser = true;
    QWidget row;
    new QHBoxLayout(&row);
    row.resize(800, 600);
    // The factory's last argument answers the camera address for the tile, here the local server's
    // page.
    TBedFrame *bed =
        TBedFactory::newBed(&row,
                            QStringLiteral("B7"),
                            QStringLiteral("1,1"),
                            1,
                            common,
                            TBedFrameServices{s, poster, sound, bus, [] { return Noon(); }, {}, 0, {}, {}, {}},
                            [&](const QString &, const QString &) { return server.Url(); });
    row.show();
    TCameraView *camera = bed->BedURLWebBrowser();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->Address().toString(), server.Url());
    // Waits up to 20 s for the engine to load the page and report its title.
    QTRY_COMPARE_WITH_TIMEOUT(camera->Title(), QStringLiteral("Bed 7 camera"), 20000);
    EXPECT_GE(server.Requests, 1);

    // A click on the status picture loads the page again.
    const int before = server.Requests;
    bed->ReloadCamera();
    // A reload must reach the server again, so the request count rises above the one taken before
    // it.
    QTRY_VERIFY_WITH_TIMEOUT(server.Requests > before, 20000);

    // A file address is refused and leaves the camera without any address.
    EXPECT_FALSE(camera->Navigate(QStringLiteral("file:///etc/hostname")));
    EXPECT_TRUE(camera->Address().isEmpty());
}
