#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

struct ssh_session_struct;

// How an SSH session proves who the user is, after its host key was accepted.
struct SshCredentials {
    QByteArray user;
    // Empty: no password is offered.
    QByteArray password;
    // The folder of the user's keys (~/.ssh).
    QString keyFolder;
    // Whether the running agent is asked for keys (the session knows its socket).
    bool useAgent = true;
    // Asks the passphrase of an encrypted key file; false when the user gives none.
    // Called on the session's thread; the answer is used once and never kept.
    std::function<bool(const QString& keyFile, QString* passphrase)> askPassphrase;
};

// Authenticates in the order OpenSSH tries: public keys (the agent's first, then the key
// files id_rsa, id_ecdsa and id_ed25519 of the key folder, each offered before its
// passphrase is asked), then keyboard-interactive answered with the password, then the
// password. Only the methods the server names are tried. False with the reason when none
// is accepted or the connection fails.
bool Authenticate(ssh_session_struct* session, const SshCredentials& credentials, QString* failure);

// The question put to the user for the passphrase of a key file.
QString PassphraseQuestion(const QString& keyFile);
