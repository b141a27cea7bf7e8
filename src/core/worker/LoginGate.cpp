/*
 * Keeps one state per account key under a single mutex: the first Enter for a key marks it
 * Deciding and goes, later Enters wait on the condition variable until Leave records Accepted or
 * Refused. Each Enter that returns Go must be followed by a Leave with the same three strings, or
 * the key stays Deciding and the other workers keep waiting until cancelled. Leave wakes every
 * waiter and emits a signal only when the recorded state changes. Reset drops decided states so
 * the account can be tried again.
 */
#include "core/worker/LoginGate.h"

#include <QCryptographicHash>

#include <chrono>

#include "core/host/HostTypes.h"

namespace {
// How often a worker waiting for another's login looks whether it was cancelled.
constexpr std::chrono::milliseconds kCancelLook{50};
}  // namespace

// A digest, so that the gate keeps no further copy of a password.
QByteArray LoginGate::Key(const QString& server, const QString& userName, const QString& password) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& part : {server, userName, password}) {
        const QByteArray bytes = part.toUtf8();
        // The length prefix keeps the parts from running together: ("ab", "c") hashes "2:ab" then
        // "1:c", while ("a", "bc") hashes "1:a" then "2:bc", so the two give different keys.
        hash.addData(QByteArray::number(bytes.size()) + ':' + bytes);
    }
    return hash.result();
}

LoginGate::Turn LoginGate::Enter(const QString& server, const QString& userName,
                                 const QString& password, const std::function<bool()>& cancelled) {
    const QByteArray key = Key(server, userName, password);
    std::unique_lock lock(mutex_);
    for (;;) {
        const auto it = states_.constFind(key);
        if (it == states_.constEnd()) {
            // The caller that finds no entry becomes the decider; any later caller finds Deciding
            // and waits until Leave replaces or erases it.
            states_.insert(key, State::Deciding);  // this login decides
            return Turn::Go;
        }
        if (*it == State::Accepted) {
            return Turn::Go;
        }
        if (*it == State::Refused) {
            return Turn::Refused;
        }
        // Checked only while another login decides, so a decided state is returned even after a
        // cancel.
        if (cancelled && cancelled()) {
            return Turn::Cancelled;
        }
        // The cancel flag does not notify this condition variable, so the wait times out and the
        // loop asks again.
        changed_.wait_for(lock, kCancelLook);
    }
}

void LoginGate::Leave(const QString& server, const QString& userName, const QString& password,
                      Outcome outcome) {
    const QByteArray key = Key(server, userName, password);
    bool accepted = false;
    bool refused = false;
    {
        std::lock_guard lock(mutex_);
        const auto it = states_.find(key);
        const bool known = it != states_.end();
        switch (outcome) {
            case Outcome::Accepted:
                // True only on a change, so a second worker that logs in to an already accepted
                // account emits nothing.
                accepted = !known || *it != State::Accepted;
                states_.insert(key, State::Accepted);
                break;
            case Outcome::Refused:
                refused = !known || *it != State::Refused;
                states_.insert(key, State::Refused);
                break;
            case Outcome::Failed:
                // No answer about the account (the network, a cancel): the next login
                // that waits decides instead.
                if (known && *it == State::Deciding) {
                    states_.erase(it);
                }
                break;
        }
    }
    // Notified and emitted after the lock is released, so slots and woken waiters can call back
    // into the gate.
    changed_.notify_all();
    if (accepted) {
        emit LoginAccepted();
    }
    if (refused) {
        emit LoginRefused();
    }
}

void LoginGate::Reset() {
    std::lock_guard lock(mutex_);
    for (auto it = states_.begin(); it != states_.end();) {
        // Deciding entries stay so that their running login still decides for the workers waiting
        // on it.
        it = *it == State::Deciding ? std::next(it) : states_.erase(it);
    }
}

bool LoginGate::IsAccountRefused(const HostError& error) {
    return error.kind == HostErrorKind::ServerReply && error.code == 530;
}
