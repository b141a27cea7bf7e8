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

bool Messenger::AskSecret(const QString& prompt, QString* secret) {
    std::unique_lock lock(secretMutex_);
    if (const auto open = openSecrets_.constFind(prompt); open != openSecrets_.constEnd()) {
        const std::shared_ptr<OpenSecret> waited = *open;
        secretAnswered_.wait(lock, [&] { return waited->answered; });
        *secret = waited->secret;
        return waited->given;
    }
    auto asked = std::make_shared<OpenSecret>();
    openSecrets_.insert(prompt, asked);
    lock.unlock();
    QString answer;
    const bool given = ShowSecretQuestion(prompt, &answer);
    lock.lock();
    asked->answered = true;
    asked->given = given;
    asked->secret = given ? answer : QString();
    openSecrets_.remove(prompt);
    lock.unlock();
    secretAnswered_.notify_all();
    *secret = answer;
    return given;
}

bool Messenger::ShowSecretQuestion(const QString& prompt, QString* secret) {
    (void)prompt;
    secret->clear();
    return false;
}
