#include "transport/StompClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QRandomGenerator>
#include <QThread>

#include <atomic>
#include <exception>

namespace {

QString messageOf(const std::exception &e)
{
    if (const auto *stomp = dynamic_cast<const EStomp *>(&e))
        return stomp->Message();
    return QString::fromUtf8(e.what());
}

} // namespace

struct TStompClientListener::TImpl {
    TImpl(StompClientPtr client, IStompClientListener &listener)
        : FStompClient(std::move(client)), FStompClientListener(listener),
          FInternalId(static_cast<int>(QRandomGenerator::global()->bounded(99999)))
    {
    }

    // Runs Callback on the creating thread and waits for it. Once the stop has
    // been announced (or the listener is being destroyed) the hand-over is
    // answered without running anything, so OnStopListen stays the last call.
    // An exception of the callback is rethrown here, on the listener thread.
    void HandOver(const std::function<void()> &Callback)
    {
        std::exception_ptr failure;
        QMetaObject::invokeMethod(
            &FDispatcher,
            [&] {
                if (FStopAnnounced || FDestroying)
                    return;
                FInCallback = true;
                try {
                    Callback();
                } catch (...) {
                    failure = std::current_exception();
                }
                FInCallback = false;
            },
            Qt::BlockingQueuedConnection);
        if (failure)
            std::rethrow_exception(failure);
    }

    // On the creating thread only.
    void AnnounceStop()
    {
        if (FStopAnnounced)
            return;
        FStopAnnounced = true;
        try {
            FStompClientListener.OnStopListen(FStompClient);
        } catch (...) {
            // Nothing can be done with it here; the listener stops anyway.
        }
    }

    // Waits for the thread while serving the hand-overs it is blocked in.
    void WaitServing()
    {
        if (!FThread)
            return;
        const bool onOwnerThread = QThread::currentThread() == FDispatcher.thread();
        for (;;) {
            if (onOwnerThread)
                QCoreApplication::sendPostedEvents(&FDispatcher, QEvent::MetaCall);
            if (FThread->wait(QDeadlineTimer(5)))
                return;
        }
    }

    void Run()
    {
        FStompListening = false;
        while (!FTerminated) {
            if (FStompListening) {
                // A callback asked to stop: announce it from here and end.
                try {
                    HandOver([this] { AnnounceStop(); });
                } catch (...) {
                }
                FTerminated = true;
                break;
            }
            PollOnce();
        }
    }

    void PollOnce()
    {
        QString error;
        try {
            if (!FStompClient)
                throw EStomp(QStringLiteral("No STOMP session to listen on."));
            StompFramePtr frame;
            if (FStompClient->Receive(frame, PollTimeout))
                HandOver([&] { FStompClientListener.OnMessage(FStompClient, frame, FStompListening); });
        } catch (const std::exception &e) {
            error = messageOf(e);
        } catch (...) {
            error = QStringLiteral("Unknown error while listening.");
        }
        if (error.isNull())
            return;
        try {
            HandOver([&] { FStompClientListener.OnExceptionListen(FStompClient, error, FStompListening); });
        } catch (...) {
            // An error of the error callback has nowhere else to go.
        }
    }

    // Read and replaced only by the listener thread or by callbacks running
    // while that thread waits for them.
    StompClientPtr FStompClient;
    IStompClientListener &FStompClientListener;
    const int FInternalId;
    bool FStompListening = false;

    std::atomic<bool> FTerminated{false};
    // Creating thread only.
    bool FStopAnnounced = false;
    bool FDestroying = false;
    bool FInCallback = false;

    QObject FDispatcher; // lives on the creating thread; target of hand-overs
    std::unique_ptr<QThread> FThread;
};

TStompClientListener::TStompClientListener(StompClientPtr StompClient, IStompClientListener &StompClientListener,
                                           const QString &ThreadName)
    : d(std::make_unique<TImpl>(std::move(StompClient), StompClientListener))
{
    d->FThread.reset(QThread::create([impl = d.get()] { impl->Run(); }));
    if (!ThreadName.isEmpty())
        d->FThread->setObjectName(ThreadName);
    d->FThread->start();
}

TStompClientListener::~TStompClientListener()
{
    d->FDestroying = true;
    d->FTerminated = true;
    d->WaitServing();
}

void TStompClientListener::StopListening()
{
    d->AnnounceStop();
    d->FTerminated = true;
    // Inside a callback the listener thread is waiting for us: it ends once
    // the callback returns, and the destructor collects it.
    if (!d->FInCallback)
        d->WaitServing();
}

int TStompClientListener::InternalId() const
{
    return d->FInternalId;
}

bool TStompClientListener::IsFinished() const
{
    return d->FThread->isFinished();
}
