// libsecret's GLib headers name a struct member "signals", which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include "core/keyring/SecretServiceKeyring.h"

#include <QCoreApplication>

namespace {

const SecretSchema* OstrelSchema() {
    static const SecretSchema schema = {
        "com.corvane.Ostrel.Password",
        SECRET_SCHEMA_NONE,
        {
            {"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// Frees a GError when it goes out of scope.
struct ErrorScope {
    GError* error = nullptr;
    ~ErrorScope() {
        if (error != nullptr) {
            g_error_free(error);
        }
    }
};

}  // namespace

std::shared_ptr<SecretServiceKeyring> SecretServiceKeyring::Connect() {
    // libsecret shares one connection to the service per process and, once it has a
    // session, trusts it: drop it, so that this asks the service on the bus now.
    secret_service_disconnect();
    ErrorScope scope;
    // A service already running, or one the bus starts on request, answers the session's
    // opening; without a session bus, or with nobody offering the service, it fails.
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &scope.error);
    if (service == nullptr) {
        return nullptr;
    }
    const gboolean answered = secret_service_ensure_session_sync(service, nullptr, &scope.error);
    g_object_unref(service);
    if (!answered) {
        return nullptr;
    }
    return std::shared_ptr<SecretServiceKeyring>(new SecretServiceKeyring());
}

QString SecretServiceKeyring::CacheKey(const QString& server, const QString& user) {
    return server + QLatin1Char('\n') + user;
}

Keyring::Found SecretServiceKeyring::Find(const QString& server, const QString& user,
                                          QString* password) {
    const QString key = CacheKey(server, user);
    {
        std::lock_guard lock(mutex_);
        if (const auto known = known_.constFind(key); known != known_.constEnd()) {
            *password = *known;
            return known->isEmpty() ? Found::No : Found::Yes;
        }
    }
    ErrorScope scope;
    gchar* secret = secret_password_lookup_sync(OstrelSchema(), nullptr, &scope.error, "server",
                                                server.toUtf8().constData(), "user",
                                                user.toUtf8().constData(), nullptr);
    if (scope.error != nullptr) {
        return Found::Failed;
    }
    const QString found = secret != nullptr ? QString::fromUtf8(secret) : QString();
    if (secret != nullptr) {
        secret_password_free(secret);
    }
    std::lock_guard lock(mutex_);
    known_.insert(key, found);
    *password = found;
    return found.isEmpty() ? Found::No : Found::Yes;
}

bool SecretServiceKeyring::Keep(const QString& server, const QString& user,
                                const QString& password) {
    const QString label =
        QCoreApplication::translate("SecretServiceKeyring", "Ostrel password for %1 on %2")
            .arg(user, server);
    ErrorScope scope;
    const gboolean stored = secret_password_store_sync(
        OstrelSchema(), SECRET_COLLECTION_DEFAULT, label.toUtf8().constData(),
        password.toUtf8().constData(), nullptr, &scope.error, "server",
        server.toUtf8().constData(), "user", user.toUtf8().constData(), nullptr);
    std::lock_guard lock(mutex_);
    if (!stored || scope.error != nullptr) {
        known_.remove(CacheKey(server, user));  // ask the service again next time
        return false;
    }
    known_.insert(CacheKey(server, user), password);
    return true;
}

bool SecretServiceKeyring::Forget(const QString& server, const QString& user) {
    ErrorScope scope;
    secret_password_clear_sync(OstrelSchema(), nullptr, &scope.error, "server",
                               server.toUtf8().constData(), "user", user.toUtf8().constData(),
                               nullptr);
    std::lock_guard lock(mutex_);
    if (scope.error != nullptr) {
        known_.remove(CacheKey(server, user));
        return false;
    }
    known_.insert(CacheKey(server, user), QString());
    return true;
}
