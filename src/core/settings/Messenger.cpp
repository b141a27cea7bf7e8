#include "core/settings/Messenger.h"

QString FileOperationFailedText(const QString& operation, int code, const QString& text) {
    return operation + QStringLiteral(" file operation failed.\r\n\r\nCode:  %1\r\n\r\n%2")
                           .arg(code)
                           .arg(text.left(kMessageTextLimit));
}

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
