#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Which host keys the user has accepted, in OpenSSH's known_hosts format: the user's own
// ~/.ssh/known_hosts (plain or hashed names, "[host]:port" for ports other than 22) and
// Ostrel's own file beside its settings, which "Trust Always" writes. Any thread.

// A server's host key, as a check and a question need it.
struct SshHostKey {
    QString host;
    int port = 22;
    // OpenSSH's name of the key type ("ED25519", "ECDSA", "RSA"), as ssh-keygen -l shows it.
    QString typeName;
    // "SHA256:" and the unpadded base64 of the key's SHA-256 digest, as OpenSSH writes it.
    QString fingerprint;
    // The line "Trust Always" writes: "[host]:port ssh-ed25519 AAAA...".
    QByteArray knownHostsLine;
};

enum class KnownHostState {
    Known,      // a file lists this very key for the server
    Unknown,    // no file lists a key of this type for the server
    Changed,    // a file lists another key of this type for the server
    Revoked,    // a file marks this key @revoked
};

struct KnownHostResult {
    KnownHostState state = KnownHostState::Unknown;
    // The fingerprint of the key listed before, for Changed.
    QString listedFingerprint;
};

struct ssh_key_struct;

namespace SshKnownHosts {

// What the files say about key as the server host:port shows it. A file that is missing
// or cannot be read lists nothing; a line that is not understood is skipped, as OpenSSH
// skips it.
KnownHostResult Check(ssh_key_struct* key, const QString& host, int port, const QStringList& files);

// The description of key that a question shows and "Trust Always" writes. False when the
// key cannot be described (then nothing may trust it).
bool Describe(ssh_key_struct* key, const QString& host, int port, SshHostKey* description);

// The user's file: $HOME/.ssh/known_hosts.
QString UserFile();
// Ostrel's own file, in the folder of the settings file.
QString OwnFile(const QString& settingsFilePath);

// Adds the key's line to file (created with mode 0600), replacing the lines that name the
// same server with a key of the same type. Serialised within the process.
bool Remember(const QString& file, const SshHostKey& key, QString* error);

}  // namespace SshKnownHosts
