#pragma once

#include <QString>

// The desktop's keyring (a Secret Service such as GNOME Keyring or KWallet): passwords
// kept encrypted by the desktop, one per server and user name.
//
// Thread safety: an implementation may be called from any thread.
class Keyring {
public:
    enum class Found { Yes, No, Failed };

    virtual ~Keyring() = default;
    // The password kept for server and user; Failed when the keyring could not be asked.
    virtual Found Find(const QString& server, const QString& user, QString* password) = 0;
    // True once the keyring has confirmed that it keeps password.
    virtual bool Keep(const QString& server, const QString& user, const QString& password) = 0;
    // True once no password is kept for server and user.
    virtual bool Forget(const QString& server, const QString& user) = 0;
};
