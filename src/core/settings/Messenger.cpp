#include "core/settings/Messenger.h"

TrustAnswer Messenger::AskTrust(const QString& question) {
    std::unique_lock lock(trustMutex_);
    if (const auto given = trustGiven_.constFind(question); given != trustGiven_.constEnd()) {
        return *given;
    }
    if (const auto open = openQuestions_.constFind(question); open != openQuestions_.constEnd()) {
        const std::shared_ptr<OpenQuestion> waited = *open;
        trustAnswered_.wait(lock, [&] { return waited->answered; });
        return waited->answer;
    }
    auto asked = std::make_shared<OpenQuestion>();
    openQuestions_.insert(question, asked);
    lock.unlock();
    const TrustAnswer answer = ShowTrustQuestion(question);
    lock.lock();
    asked->answered = true;
    asked->answer = answer;
    openQuestions_.remove(question);
    if (answer != TrustAnswer::No) {
        trustGiven_.insert(question, answer);
    }
    lock.unlock();
    trustAnswered_.notify_all();
    return answer;
}

TrustAnswer Messenger::ShowTrustQuestion(const QString& question) {
    (void)question;
    return TrustAnswer::No;
}
