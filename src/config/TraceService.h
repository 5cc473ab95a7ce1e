#pragma once
// The station's trace: "[SW:source] text" lines in the log at debug level 3.
#include <QString>

class ITrace {
public:
    virtual ~ITrace() = default;
    // aSource "-" is never traced.
    virtual void LogSw(const QString &aSource, const QString &aText) const = 0;
};

class TLevelTrace final : public ITrace {
public:
    explicit TLevelTrace(int aDebugLevel) : FDebugLevel(aDebugLevel) {}
    void LogSw(const QString &aSource, const QString &aText) const override;

private:
    int FDebugLevel;
};
