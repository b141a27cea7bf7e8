#pragma once

#include <QString>

class SettingsStore;

// Where the password of the session's server and user ("LastServer", "LastUser") lives.
//
// With a keyring given to the store (SettingsStore::SetKeyring), the keyring keeps it
// under the server and the user name, and the settings file's "LastPass" stays empty.
// Without one, or when the keyring fails a write, "LastPass" keeps it scrambled, as
// always. A password given on the command line is used for that run only (the store's
// KeepForThisRun) and never reaches the file, the keyring or a session file.
namespace SessionPassword {

// The password in clear: the one kept for this run, else the file's, else the keyring's.
QString Read(const SettingsStore& store);

// Stores password for the current server and user (the session editor's OK, a session
// file's "LastPass"): into the keyring when it confirms the write, else scrambled into
// the file. A password kept for this run that is written unchanged stays for this run.
void Write(SettingsStore& store, const QString& password);

// The scrambled form that a session file carries: files keep the password as they
// always have, so other programs and older versions read it.
QString ForSessionFile(const SettingsStore& store);

// Moves a scrambled "LastPass" of the settings file into the keyring; the file's copy is
// removed only after the keyring confirmed the write. Does nothing without a keyring.
void MoveIntoKeyring(SettingsStore& store);

}  // namespace SessionPassword
