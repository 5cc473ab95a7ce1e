#pragma once
// A broker of the test's own on a port of its own (scripts/broker), which the
// test may kill, or freeze into a silent host (SIGSTOP) and thaw, by its pid.

#include <QString>

namespace link_test {

class TOwnBroker {
public:
    // The test broker's port + 1010, or HALVORA_LINK_BROKER_PORT, + aOffset:
    // cases run side by side under ctest -j each need a port of their own.
    explicit TOwnBroker(int aOffset);
    ~TOwnBroker(); // thawed and stopped
    TOwnBroker(const TOwnBroker &) = delete;
    TOwnBroker &operator=(const TOwnBroker &) = delete;

    bool Start();
    bool Kill(); // SIGKILL, as a crash
    bool Freeze();
    bool Thaw();
    int Port() const { return FPort; }
    QString Address() const;

private:
    bool Script(const QString &aVerb, QString *aOutput = nullptr) const;
    int FPort;
    qint64 FPid = 0;
    bool FFrozen = false;
};

} // namespace link_test
