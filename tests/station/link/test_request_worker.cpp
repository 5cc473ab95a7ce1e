// The request worker: posting order kept on the network and in the
// completions, the main thread free while a request hangs, a clean stop, one
// real exchange through the broker, and a nurse's request overtaking a
// backlog of automatic ones on the way to the server while an automatic one
// waits for the paint the main thread has already been asked for.
#include "station/StationTestSupport.h"
#include "station/link/RequestWorker.h"

#include "broker/BrokerAddress.h"
#include "protocol/uStompHeadersFactory.h"
#include "protocol/uStompSender.h"

#include <gtest/gtest.h>

#include <QThread>
#include <QTimer>
#include <QWidget>

#include <thread>

#include <atomic>
#include <mutex>
#include <semaphore>

using station_test::WaitFor;

namespace {

TOutgoingRequest Named(const QString &aBody)
{
    TOutgoingRequest request;
    request.Topic = QStringLiteral("/topic/x");
    request.Body = aBody;
    return request;
}

// Counts its finished paints; each is slow enough for a request sent during
// it to see it unfinished.
class TSlowPainted final : public QWidget {
public:
    std::atomic<int> Painted{0};

protected:
    void paintEvent(QPaintEvent *) override
    {
        QThread::msleep(30);
        ++Painted;
    }
};

} // namespace

TEST(RequestWorker, SendsAndCompletesInPostingOrderOnTheMainThread)
{
    std::mutex mutex;
    QStringList sent;
    TRequestWorker worker([&](const TOutgoingRequest &aRequest, QString &aError) -> StompFramePtr {
        QThread::msleep(aRequest.Body.toInt() % 3); // uneven durations
        std::lock_guard lock(mutex);
        sent << aRequest.Body;
        if (aRequest.Body == "3")
            aError = QStringLiteral("refused");
        return nullptr;
    });
    QStringList completed;
    QStringList errors;
    for (int i = 0; i < 20; ++i)
        worker.Post(Named(QString::number(i)), [&, i](const StompFramePtr &, const QString &aError) {
            EXPECT_EQ(QThread::currentThread(), qApp->thread());
            completed << QString::number(i);
            errors << aError;
        });
    worker.Post(Named(QStringLiteral("20"))); // no completion wanted
    EXPECT_EQ(worker.Pending(), 21);
    ASSERT_TRUE(WaitFor([&] { return worker.Pending() == 0; }, 5000));

    QStringList expected;
    for (int i = 0; i < 21; ++i)
        expected << QString::number(i);
    EXPECT_EQ(sent, expected);
    expected.removeLast();
    EXPECT_EQ(completed, expected);
    EXPECT_EQ(errors[3], "refused");
    EXPECT_TRUE(errors[4].isEmpty());

    // A nurse's request leaves at once, even while the main thread is busy;
    // automatic ones leave once it is back in its event loop, batch after batch.
    TOutgoingRequest nurse = Named(QStringLiteral("nurse"));
    nurse.Kind = TRequestKind::Nurse;
    worker.Post(nurse);
    const auto sentWithoutEventLoop = [&](const QString &aBody) {
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard lock(mutex);
                if (sent.contains(aBody))
                    return true;
            }
            QThread::msleep(10);
        }
        return false;
    };
    EXPECT_TRUE(sentWithoutEventLoop(QStringLiteral("nurse")));
    worker.Post(Named(QStringLiteral("later")));
    ASSERT_TRUE(WaitFor([&] { return worker.Pending() == 0; }, 5000));
    std::lock_guard lock(mutex);
    EXPECT_EQ(sent.mid(21), (QStringList{"nurse", "later"}));
}

// An alarm's receipt is posted after its row asked to be painted: the row is
// painted first, the receipt leaves after.
TEST(RequestWorker, AnAutomaticRequestLeavesAfterThePaintAlreadyAskedFor)
{
    TSlowPainted window;
    window.resize(40, 40);
    window.show();
    ASSERT_TRUE(WaitFor([&] { return window.Painted > 0; }, 5000));
    std::atomic<int> paintedWhenSent{-1};
    TRequestWorker worker([&](const TOutgoingRequest &, QString &) -> StompFramePtr {
        paintedWhenSent = window.Painted.load();
        return nullptr;
    });
    // Once idle, the worker sleeps until it is woken; a busy one takes what
    // is queued at once. Each round lets it fall asleep first.
    worker.Post(Named(QStringLiteral("first")));
    ASSERT_TRUE(WaitFor([&] { return worker.Pending() == 0; }, 5000));
    for (int round = 0; round < 3; ++round) {
        QThread::msleep(50);
        const int before = window.Painted;
        window.update();
        worker.Post(Named(QStringLiteral("receipt")));
        ASSERT_TRUE(WaitFor([&] { return worker.Pending() == 0; }, 5000));
        EXPECT_EQ(paintedWhenSent, before + 1);
    }
}

TEST(RequestWorker, MainThreadRunsWhileARequestHangsAndStopDoesNotWaitForIt)
{
    std::binary_semaphore release(0);
    std::atomic<int> started{0};
    bool secondCompleted = false;
    {
        TRequestWorker worker([&](const TOutgoingRequest &, QString &) -> StompFramePtr {
            ++started;
            release.acquire(); // a peer that never answers
            return nullptr;
        });
        worker.Post(Named("hang"));
        worker.Post(Named("after"), [&](const StompFramePtr &, const QString &) { secondCompleted = true; });
        ASSERT_TRUE(WaitFor([&] { return started == 1; }, 2000));

        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(10);
        WaitFor([] { return false; }, 300);
        EXPECT_GE(ticks, 10) << "the event loop kept running";

        QElapsedTimer stopTime;
        stopTime.start();
        worker.Stop();
        EXPECT_LT(stopTime.elapsed(), 2000);
        worker.Post(Named("ignored after stop"));
    }
    release.release();
    WaitFor([] { return false; }, 100);
    EXPECT_EQ(started, 1) << "requests queued behind the hanging one are dropped";
    EXPECT_FALSE(secondCompleted);
}

TEST(RequestWorker, RequestWithReplyThroughTheBroker)
{
    const QString host = halvora::test::brokerHost();
    const int port = halvora::test::brokerPort();
    const QString requests = halvora::test::uniqueDestination(QStringLiteral("worker-req"));
    const QString replies = halvora::test::uniqueDestination(QStringLiteral("worker-reply"));

    // A peer answering every request on the reply destination.
    std::atomic<bool> stop{false};
    std::atomic<bool> ready{false};
    std::thread peer([&] {
        StompClientPtr client = station_test::Publisher(host, port);
        client->Subscribe(requests);
        ready = true;
        while (!stop) {
            StompFramePtr frame;
            if (client->Receive(frame, 100) && frame)
                client->Send(replies, QStringLiteral("answer to ") + frame->Body());
        }
    });
    ASSERT_TRUE(WaitFor([&] { return ready.load(); }, 10000));

    TStompSenderSettings settings;
    settings.Port = port;
    settings.Login = settings.Passcode = QStringLiteral("guest");
    TRequestWorker worker([&](const TOutgoingRequest &aRequest, QString &aError) {
        return TStompSender::SendMessage(settings,
                                         host,
                                         aRequest.Topic,
                                         aRequest.ReplyTopic,
                                         aRequest.Body,
                                         aRequest.Headers,
                                         aError,
                                         aRequest.TimeoutMs);
    });
    TOutgoingRequest request = Named(QStringLiteral("ping"));
    request.Topic = requests;
    request.ReplyTopic = replies;
    request.Headers = TStompHeadersFactory::NewEchoHeaders(QStringLiteral("7"), QStringLiteral("g"));
    QString body = QStringLiteral("none");
    worker.Post(request, [&](const StompFramePtr &aReply, const QString &aError) {
        EXPECT_TRUE(aError.isEmpty()) << aError.toStdString();
        body = aReply ? aReply->Body() : QString();
    });
    EXPECT_TRUE(WaitFor([&] { return worker.Pending() == 0; }, 10000));
    EXPECT_EQ(body, "answer to ping");
    stop = true;
    peer.join();
}

// After an alarm storm the worker holds one receipt confirmation per alarm; a
// take-in-charge posted behind them reaches the server next, not last.
TEST(RequestWorker, NurseRequestReachesTheServerAheadOfAConfirmationBacklog)
{
    const QString host = halvora::test::brokerHost();
    const int port = halvora::test::brokerPort();
    const QString requests = halvora::test::uniqueDestination(QStringLiteral("worker-backlog"));

    // The server's side: every body arriving on the request destination, in order.
    std::mutex mutex;
    QStringList arrived;
    std::atomic<bool> stop{false};
    std::atomic<bool> ready{false};
    std::thread server([&] {
        StompClientPtr client = station_test::Publisher(host, port);
        StompHeadersPtr receipt = StompUtils::NewHeaders();
        receipt->Add(QStringLiteral("receipt"), QStringLiteral("subscribed"));
        client->Subscribe(requests, amAuto, receipt);
        StompFramePtr frame;
        while (!ready && client->Receive(frame, 5000))
            ready = frame && frame->Command() == QLatin1String("RECEIPT");
        while (!stop) {
            if (client->Receive(frame, 100) && frame && frame->Command() == QLatin1String("MESSAGE")) {
                std::lock_guard lock(mutex);
                arrived << frame->Body();
            }
        }
    });
    ASSERT_TRUE(WaitFor([&] { return ready.load(); }, 10000));

    TStompSenderSettings settings;
    settings.Port = port;
    settings.Login = settings.Passcode = QStringLiteral("guest");
    std::atomic<int> started{0};
    TRequestWorker worker([&](const TOutgoingRequest &aRequest, QString &aError) {
        ++started;
        return TStompSender::SendMessage(
            settings, host, aRequest.Topic, {}, aRequest.Body, aRequest.Headers, aError, aRequest.TimeoutMs);
    });
    constexpr int kConfirmations = 3000;
    for (int i = 1; i <= kConfirmations; ++i) {
        TOutgoingRequest confirmation = Named(QStringLiteral("confirm %1").arg(i));
        confirmation.Topic = requests;
        worker.Post(std::move(confirmation));
    }
    TOutgoingRequest take = Named(QStringLiteral("take in charge"));
    take.Topic = requests;
    take.Kind = TRequestKind::Nurse;
    worker.Post(std::move(take));
    // Every confirmation sent after this point was still waiting when the
    // take-in-charge was posted.
    const int alreadySent = started;

    const auto arrivedBefore = [&]() -> qsizetype {
        std::lock_guard lock(mutex);
        return arrived.indexOf(QStringLiteral("take in charge"));
    };
    ASSERT_TRUE(WaitFor([&] { return arrivedBefore() >= 0; }, 60000));
    worker.Stop();
    stop = true;
    server.join();
    // The broker may swap two sessions' frames that arrive close together.
    constexpr int kBrokerSlack = 10;
    EXPECT_LE(arrivedBefore(), alreadySent + kBrokerSlack)
        << alreadySent << " confirmations had started when the take-in-charge was posted";
}
