/*
 * Trust and TLS questions that worker threads may ask together are shown once per text through
 * AskShared, under one mutex and with a key prefix so the two kinds never share an entry. Secrets
 * follow the same pattern under a mutex of their own. The first caller registers an open entry,
 * asks without the lock, then records the answer and wakes everyone. Later callers take a kept
 * answer or wait on that entry.
 */
#include "core/settings/Messenger.h"

int Messenger::AskShared(const QString& key, const std::function<int()>& ask,
                         const std::function<bool(int)>& keep) {
    std::unique_lock lock(trustMutex_);
    if (const auto kept = answersKept_.constFind(key); kept != answersKept_.constEnd()) {
        return *kept;
    }
    if (const auto open = openQuestions_.constFind(key); open != openQuestions_.constEnd()) {
        // A shared_ptr keeps the entry alive after its removal from openQuestions_, while waiters
        // still read it.
        const std::shared_ptr<OpenQuestion> waited = *open;
        trustAnswered_.wait(lock, [&] { return waited->answered; });
        return waited->answer;
    }
    auto asked = std::make_shared<OpenQuestion>();
    openQuestions_.insert(key, asked);
    // The lock is released while the user is asked, so other callers can find the open entry and
    // wait rather than ask again.
    lock.unlock();
    const int answer = ask();
    lock.lock();
    asked->answered = true;
    asked->answer = answer;
    openQuestions_.remove(key);
    // Kept answers are stored only after the question is closed, so later callers skip both the
    // wait and the question.
    if (keep(answer)) {
        answersKept_.insert(key, answer);
    }
    lock.unlock();
    // One condition variable serves every key, so all waiters wake and each checks only its own
    // entry's flag.
    trustAnswered_.notify_all();
    return answer;
}

TrustAnswer Messenger::AskTrust(const QString& question) {
    return static_cast<TrustAnswer>(AskShared(
        QStringLiteral("trust:") + question,
        [&] { return static_cast<int>(ShowTrustQuestion(question)); },
        [](int answer) { return static_cast<TrustAnswer>(answer) != TrustAnswer::No; }));
}

bool Messenger::AskConnectWithoutTls(const QString& question) {
    return AskShared(
               QStringLiteral("tls:") + question,
               [&] { return ShowConnectWithoutTlsQuestion(question) ? 1 : 0; },
               [](int) { return false; }) != 0;
}

TrustAnswer Messenger::ShowTrustQuestion(const QString& question) {
    (void)question;
    return TrustAnswer::No;
}

bool Messenger::AskSecret(const QString& prompt, QString* secret) {
    std::unique_lock lock(secretMutex_);
    if (const auto open = openSecrets_.constFind(prompt); open != openSecrets_.constEnd()) {
        const std::shared_ptr<OpenSecret> waited = *open;
        // A waiter whose asker got no secret receives an empty text, since the entry's secret is
        // cleared then.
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

bool Messenger::ShowConnectWithoutTlsQuestion(const QString& question) {
    (void)question;
    return false;
}
