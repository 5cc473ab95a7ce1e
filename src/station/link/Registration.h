#pragma once
// Registration of the station with the server, as a small state machine over
// the request worker: installation request, the department prompt when the
// configured department is not in the server's list, the department request,
// and the PIN it answers. The main thread never waits: each step goes on from
// the completion of the one before.

#include "protocol/uRequestPoster.h"
#include "protocol/uStompReceivedMessages.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

struct TRegistrationSettings {
    QString InstallationQueue;
    QString EchoQueue;
    QString EchoMessage;
    QString Guid;
    QString Department; // configured; may be replaced by the prompt
    QString Pin;        // configured; empty: the server's PIN is taken
};

// The department prompt; nothing when the user cancelled.
class IDepartmentPrompt {
public:
    virtual ~IDepartmentPrompt() = default;
    virtual std::optional<QString> ChooseDepartment(const QString &aDepartmentList) = 0;
};

struct TRegistrationOutcome {
    enum class TResult { Registered, SendError, NoAnswer, UnexpectedAnswer, Cancelled };
    TResult Result = TResult::NoAnswer;
    QString Error;      // the sender's error text for SendError
    QString Department; // the department registered (when it changed, store it)
    bool DepartmentChosen = false;
    QString Pin; // the PIN to store, when none was configured
    bool Registered() const { return Result == TResult::Registered; }
};

using TRegistrationParse = std::function<std::unique_ptr<TStompMessage>(const StompFramePtr &aFrame)>;

class TRegistration {
public:
    static constexpr int kInstallationTimeoutMs = 1000;
    static constexpr int kDepartmentTimeoutMs = 3000;

    TRegistration(IRequestPoster &aPoster, TRegistrationParse aParse, IDepartmentPrompt &aPrompt);

    // Starts one attempt; aDone runs once, on the main thread, with its
    // outcome. An attempt still running is forgotten.
    void Start(const TRegistrationSettings &aSettings, std::function<void(const TRegistrationOutcome &)> aDone);
    bool Running() const { return FRunning; }

private:
    void OnInstallation(int aAttempt, const StompFramePtr &aReply, const QString &aError);
    void OnDepartment(int aAttempt, const StompFramePtr &aReply, const QString &aError);
    void Finish(TRegistrationOutcome aOutcome);
    // True when an answer is no longer awaited or its request failed (the
    // attempt is then finished with the error).
    bool AnswerEndsHere(int aAttempt, const QString &aError);
    TOutgoingRequest Request(StompHeadersPtr aHeaders, int aTimeoutMs) const;

    IRequestPoster &FPoster;
    TRegistrationParse FParse;
    IDepartmentPrompt &FPrompt;
    TRegistrationSettings FSettings;
    std::function<void(const TRegistrationOutcome &)> FDone;
    TRegistrationOutcome FOutcome;
    int FAttempt = 0;
    bool FRunning = false;
};
