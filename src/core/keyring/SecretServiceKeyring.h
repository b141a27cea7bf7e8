#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>

#include "core/settings/Keyring.h"

// The keyring of the desktop session through the Secret Service D-Bus interface, which
// GNOME Keyring and KWallet offer. Passwords are kept in the default collection (the one
// the desktop unlocks at login) under the attributes server and user of Ostrel's schema,
// with a label that names them. Each call waits for the service's answer.
//
// What this process found or kept is remembered, so the workers, which ask before every
// operation, do not each go to the service.
class SecretServiceKeyring : public Keyring {
public:
    // A keyring when the session bus has a Secret Service that answers; nullptr otherwise.
    // Call it before any keyring of the process is in use (at start): it renews the
    // process's connection to the service.
    static std::shared_ptr<SecretServiceKeyring> Connect();

    Found Find(const QString& server, const QString& user, QString* password) override;
    bool Keep(const QString& server, const QString& user, const QString& password) override;
    bool Forget(const QString& server, const QString& user) override;

private:
    SecretServiceKeyring() = default;
    static QString CacheKey(const QString& server, const QString& user);

    std::mutex mutex_;
    QHash<QString, QString> known_;  // by CacheKey; an empty text: none is kept
};
