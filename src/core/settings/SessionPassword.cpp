/*
 * Chooses, for each read and write of the session password, between the file's scrambled
 * "LastPass" and the store's keyring, keyed by the stored server and user. store.Read sees a value
 * kept for this run first, and ReadSaved sees only the file. That difference keeps a run-only
 * password out of the keyring, the file and session files.
 */
#include "core/settings/SessionPassword.h"

#include "core/settings/PasswordScrambler.h"
#include "core/settings/Keyring.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"

namespace {

QString FromKeyring(const SettingsStore& store) {
    Keyring* keyring = store.KeyringInUse();
    QString password;
    // A missing keyring, a password not found and a keyring that could not be asked all give an
    // empty password.
    if (keyring == nullptr ||
        keyring->Find(store.Read(Settings::LastServer), store.Read(Settings::LastUser),
                      &password) != Keyring::Found::Yes) {
        return QString();
    }
    return password;
}

}  // namespace

namespace SessionPassword {

QString Read(const SettingsStore& store) {
    const QString stored = store.Read(Settings::LastPass);
    if (!stored.isEmpty()) {
        return PasswordScrambler::DecodeFromStore(stored);
    }
    return FromKeyring(store);
}

void Write(SettingsStore& store, const QString& password) {
    const QString kept = store.Read(Settings::LastPass);
    // Read and ReadSaved differ only when a value is kept for this run. If that value decodes to
    // the password being written, nothing is stored.
    if (kept != store.ReadSaved(Settings::LastPass) &&
        PasswordScrambler::DecodeFromStore(kept) == password) {
        return;  // the password given for this run, unchanged: still not to be stored
    }
    if (Keyring* keyring = store.KeyringInUse()) {
        const QString server = store.Read(Settings::LastServer);
        const QString user = store.Read(Settings::LastUser);
        // An empty password removes the keyring's entry rather than keeping an empty one.
        const bool done = password.isEmpty() ? keyring->Forget(server, user)
                                             : keyring->Keep(server, user, password);
        if (done) {
            // Once the keyring holds it, the file's copy is cleared. store.Write also drops any
            // value kept for this run.
            store.Write(Settings::LastPass, QString());
            return;
        }
    }
    // Without a keyring, or after it refused, the file keeps the password scrambled. An empty
    // password is written as empty text.
    store.Write(Settings::LastPass, PasswordScrambler::EncodeForStore(password));
}

QString ForSessionFile(const SettingsStore& store) {
    // ReadSaved, not Read, so a password kept for this run never reaches a session file.
    const QString saved = store.ReadSaved(Settings::LastPass);
    if (!saved.isEmpty()) {
        return saved;
    }
    const QString password = FromKeyring(store);
    return password.isEmpty() ? QString() : PasswordScrambler::EncodeForStore(password);
}

void MoveIntoKeyring(SettingsStore& store) {
    Keyring* keyring = store.KeyringInUse();
    const QString saved = store.ReadSaved(Settings::LastPass);
    if (keyring == nullptr || saved.isEmpty()) {
        return;
    }
    // The file's copy is cleared only after a confirmed Keep. On failure it stays, and a later
    // call tries again.
    if (keyring->Keep(store.Read(Settings::LastServer), store.Read(Settings::LastUser),
                      PasswordScrambler::DecodeFromStore(saved))) {
        store.Write(Settings::LastPass, QString());
    }
}

}  // namespace SessionPassword
