#pragma once
// A minimal station-side peer on the transport library: one broker session
// that subscribes, sends requests and waits for the server's frames while
// the Qt event loop keeps running (the simulator under test lives on it).
#include "common/broker_address.h"
#include "transport/StompClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <initializer_list>
#include <utility>

class WardPeer {
public:
    WardPeer()
        : session_(StompUtils::NewStomp(halvora::test::brokerHost(), halvora::test::brokerPort(), {},
                                        QStringLiteral("guest"), QStringLiteral("guest"), STOMP_Version_1_0))
    {
    }
    ~WardPeer()
    {
        try {
            session_->Disconnect();
        } catch (const EStomp &) {
        }
    }

    void subscribe(const QString &destination)
    {
        session_->Subscribe(destination, amAuto);
        // A receipt would need a frame the session does not write; give the
        // broker a moment to register the subscription instead.
        pump(150);
    }

    void request(const QString &destination, std::initializer_list<std::pair<const char *, QString>> headers,
                 const QString &body = QStringLiteral("echo"))
    {
        auto h = StompUtils::NewHeaders();
        for (const auto &[k, v] : headers)
            h->Add(QString::fromLatin1(k), v);
        session_->Send(destination, body, h);
    }

    // The next frame on `destination` whose "f" satisfies `match`; nullptr on time-out.
    StompFramePtr next(const QString &destination, const std::function<bool(const QString &f)> &match,
                       int timeoutMs = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            StompFramePtr frame;
            if (session_->Receive(frame, 20) && frame
                && frame->Headers()->Value(QStringLiteral("destination")) == destination
                && match(frame->Headers()->Value(QStringLiteral("f"))))
                return frame;
            QCoreApplication::processEvents();
        }
        return nullptr;
    }
    StompFramePtr next(const QString &destination, int timeoutMs = 5000)
    {
        return next(destination, [](const QString &) { return true; }, timeoutMs);
    }

    // Counts frames on `destination` with "f" equal to `f` during `ms`.
    int count(const QString &destination, const QString &f, int ms)
    {
        int n = 0;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            StompFramePtr frame;
            if (session_->Receive(frame, 10) && frame
                && frame->Headers()->Value(QStringLiteral("destination")) == destination
                && frame->Headers()->Value(QStringLiteral("f")) == f)
                ++n;
            QCoreApplication::processEvents();
        }
        return n;
    }

    // Lets the event loop run for `ms`, dropping what arrives.
    void pump(int ms) { count({}, {}, ms); }

private:
    StompClientPtr session_;
};
