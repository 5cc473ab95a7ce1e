#pragma once
// A minimal station-side peer on the transport library: one broker session
// that subscribes, sends requests and waits for the server's frames while
// the Qt event loop keeps running (the simulator under test lives on it).
#include "broker/BrokerAddress.h"
#include "transport/StompClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <deque>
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
        // Topics drop what is sent before the subscription is in place.
        auto headers = StompUtils::NewHeaders();
        const QString receipt = QStringLiteral("peer-") + destination;
        headers->Add(QStringLiteral("receipt"), receipt);
        session_->Subscribe(destination, amAuto, headers);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000) {
            StompFramePtr frame;
            if (!session_->Receive(frame, 50) || !frame)
                continue;
            if (frame->Command() == QLatin1String("RECEIPT") &&
                frame->Headers()->Value(QStringLiteral("receipt-id")) == receipt)
                return;
            pending_.push_back(frame); // a message of an earlier subscription
        }
        throw EStomp(QStringLiteral("no receipt for ") + destination);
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
            StompFramePtr frame = take(20);
            if (frame && frame->Headers()->Value(QStringLiteral("destination")) == destination &&
                match(frame->Headers()->Value(QStringLiteral("f"))))
                return frame;
            QCoreApplication::processEvents();
        }
        return nullptr;
    }
    StompFramePtr next(const QString &destination, int timeoutMs = 5000)
    {
        return next(
            destination, [](const QString &) { return true; }, timeoutMs);
    }

    // Counts frames on `destination` with "f" equal to `f` during `ms`.
    int count(const QString &destination, const QString &f, int ms)
    {
        int n = 0;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            StompFramePtr frame = take(10);
            if (frame && frame->Headers()->Value(QStringLiteral("destination")) == destination &&
                frame->Headers()->Value(QStringLiteral("f")) == f)
                ++n;
            QCoreApplication::processEvents();
        }
        return n;
    }

    // Lets the event loop run for `ms`, dropping what arrives.
    void pump(int ms) { count({}, {}, ms); }

private:
    StompFramePtr take(int timeoutMs)
    {
        if (!pending_.empty()) {
            StompFramePtr frame = pending_.front();
            pending_.pop_front();
            return frame;
        }
        StompFramePtr frame;
        return session_->Receive(frame, timeoutMs) ? frame : nullptr;
    }

    StompClientPtr session_;
    std::deque<StompFramePtr> pending_;
};
