/*
 * Runs registration as two requests chained through the poster, each completion callback starting
 * the next step. Start stamps a new attempt number that every callback carries. AnswerEndsHere
 * drops answers from an older attempt or from after Finish, and turns a send error into a
 * SendError outcome. The installation answer must parse as a department list; when the configured
 * department is not in it, the prompt picks one before the department request goes out. The
 * department answer must parse as a PIN message, and Finish clears the running flag before it
 * hands the outcome to the done callback.
 */
#include "station/link/Registration.h"

#include "protocol/uStompHeadersFactory.h"

TRegistration::TRegistration(IRequestPoster &aPoster, TRegistrationParse aParse, IDepartmentPrompt &aPrompt)
    : FPoster(aPoster), FParse(std::move(aParse)), FPrompt(aPrompt)
{
}

TOutgoingRequest TRegistration::Request(StompHeadersPtr aHeaders, int aTimeoutMs) const
{
    TOutgoingRequest request;
    // Both steps go to the echo queue with the same body and expect the reply on the installation
    // queue; only the headers and the timeout differ.
    request.Topic = FSettings.EchoQueue;
    request.ReplyTopic = FSettings.InstallationQueue;
    request.Body = FSettings.EchoMessage;
    request.Headers = std::move(aHeaders);
    request.TimeoutMs = aTimeoutMs;
    return request;
}

void TRegistration::Start(const TRegistrationSettings &aSettings,
                          std::function<void(const TRegistrationOutcome &)> aDone)
{
    FSettings = aSettings;
    FDone = std::move(aDone);
    FOutcome = {};
    FOutcome.Department = aSettings.Department;
    FRunning = true;
    // The callback captures this number. After a second Start, FAttempt is 2, so a late reply
    // tagged 1 is ignored in AnswerEndsHere.
    const int attempt = ++FAttempt;
    FPoster.Post(Request(TStompHeadersFactory::NewInstallationHeaders(QStringLiteral("1"), FSettings.Guid),
                         kInstallationTimeoutMs),
                 [this, attempt](const StompFramePtr &aReply, const QString &aError) {
                     OnInstallation(attempt, aReply, aError);
                 });
}

bool TRegistration::AnswerEndsHere(int aAttempt, const QString &aError)
{
    if (aAttempt != FAttempt || !FRunning)
        return true;
    if (aError.isEmpty())
        return false;
    FOutcome.Result = TRegistrationOutcome::TResult::SendError;
    FOutcome.Error = aError;
    Finish(FOutcome);
    return true;
}

void TRegistration::OnInstallation(int aAttempt, const StompFramePtr &aReply, const QString &aError)
{
    if (AnswerEndsHere(aAttempt, aError))
        return;
    if (!aReply) {
        FOutcome.Result = TRegistrationOutcome::TResult::NoAnswer;
        return Finish(FOutcome);
    }
    const std::unique_ptr<TStompMessage> answer = FParse(aReply);
    const auto *departments = dynamic_cast<const TStompDepartmentMessage *>(answer.get());
    if (!departments) {
        FOutcome.Result = TRegistrationOutcome::TResult::UnexpectedAnswer;
        return Finish(FOutcome);
    }
    if (!departments->Contains(FSettings.Department)) {
        const std::optional<QString> chosen = FPrompt.ChooseDepartment(departments->DepartmentList());
        if (aAttempt != FAttempt) // a new attempt began while the prompt was open
            return;
        if (!chosen) {
            FOutcome.Result = TRegistrationOutcome::TResult::Cancelled;
            return Finish(FOutcome);
        }
        FOutcome.Department = *chosen;
        FOutcome.DepartmentChosen = true;
    }
    FPoster.Post(
        Request(TStompHeadersFactory::NewDepartmentHeaders(QStringLiteral("2"), FSettings.Guid, FOutcome.Department),
                kDepartmentTimeoutMs),
        [this, aAttempt](const StompFramePtr &aReply, const QString &aError) {
            OnDepartment(aAttempt, aReply, aError);
        });
}

void TRegistration::OnDepartment(int aAttempt, const StompFramePtr &aReply, const QString &aError)
{
    if (AnswerEndsHere(aAttempt, aError))
        return;
    const std::unique_ptr<TStompMessage> answer = aReply ? FParse(aReply) : nullptr;
    const auto *pin = dynamic_cast<const TStompPINMessage *>(answer.get());
    if (!pin) {
        FOutcome.Result =
            aReply ? TRegistrationOutcome::TResult::UnexpectedAnswer : TRegistrationOutcome::TResult::NoAnswer;
        return Finish(FOutcome);
    }
    // A configured PIN is kept, and the outcome's Pin then stays empty.
    if (FSettings.Pin.isEmpty())
        FOutcome.Pin = pin->PIN();
    FOutcome.Result = TRegistrationOutcome::TResult::Registered;
    Finish(FOutcome);
}

// The outcome is taken by value because FDone may call Start, which resets FOutcome, while
// aOutcome keeps this attempt's result. FRunning is cleared first so that such a restart stays
// running.
void TRegistration::Finish(TRegistrationOutcome aOutcome)
{
    FRunning = false;
    if (FDone)
        FDone(aOutcome);
}
