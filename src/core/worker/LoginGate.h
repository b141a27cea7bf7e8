#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>

struct HostError;

// Lets the first login to an account decide for the other workers of a window. While it
// runs, further logins to the same account (server, user name and password) wait for it;
// once the server has refused that user name or password, they do not try again, so the
// user hears the refusal once instead of once per worker. Connecting anew (Reset) lets
// the account be tried again.
//
// Thread safety: every member may be called from any thread. The signals come from the
// thread whose login decided.
class LoginGate : public QObject {
    Q_OBJECT
public:
    enum class Turn {
        Go,         // log in
        Refused,    // the server refused this account: do not try, say nothing
        Cancelled,  // cancelled while waiting for another worker's login
    };
    enum class Outcome { Accepted, Refused, Failed };

    explicit LoginGate(QObject* parent = nullptr) : QObject(parent) {}

    // Waits while another worker's login to the account decides; cancelled is asked
    // every few milliseconds meanwhile.
    Turn Enter(const QString& server, const QString& userName, const QString& password,
               const std::function<bool()>& cancelled);
    // What the login that Enter let go did.
    void Leave(const QString& server, const QString& userName, const QString& password,
               Outcome outcome);
    // Forgets what logins decided (not those still running).
    void Reset();

    // Whether an error of a login is the server refusing its user name or password.
    static bool IsAccountRefused(const HostError& error);

signals:
    void LoginAccepted();
    void LoginRefused();

private:
    enum class State { Deciding, Accepted, Refused };
    static QByteArray Key(const QString& server, const QString& userName, const QString& password);

    std::mutex mutex_;
    std::condition_variable changed_;
    QHash<QByteArray, State> states_;
};
