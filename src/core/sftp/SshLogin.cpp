/*
 * Logs an SSH session in with libssh once its host key has been accepted. Authenticate starts with
 * "none" and then loops, each round reading the methods the server still lists and trying each
 * usable method at most once, in the order public key, keyboard-interactive, password. A partial
 * success keeps the loop going, so a server that wants two methods gets both. For public keys the
 * agent goes first, then each key file: its public half is offered before the private half is
 * loaded and, if it is encrypted, before askPassphrase is called. When no method works, the result
 * is a translated sentence naming what was tried.
 */
#include "core/sftp/SshLogin.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <libssh/libssh.h>

namespace {

// OpenSSH's default identity files, in the order it offers them.
constexpr const char* kKeyFiles[] = {"id_rsa", "id_ecdsa", "id_ed25519"};
// As OpenSSH: three tries for a passphrase.
constexpr int kPassphraseTries = 3;

struct KeyHolder {
    // Frees whatever key it holds when it goes out of scope, so every early return below releases
    // it.
    ssh_key key = nullptr;
    ~KeyHolder() { ssh_key_free(key); }
};

// SSH_AUTH_SUCCESS, SSH_AUTH_PARTIAL (another method is still wanted), SSH_AUTH_DENIED or
// SSH_AUTH_ERROR (the connection failed).
int TryKeyFile(ssh_session session, const SshCredentials& credentials, const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    KeyHolder publicKey;
    // Without a readable ".pub" file the offer is skipped and the private key is loaded at once,
    // which may mean asking for a passphrase.
    if (ssh_pki_import_pubkey_file((file + ".pub").constData(), &publicKey.key) == SSH_OK) {
        // The public half first: no passphrase is asked for a key the server would refuse.
        const int offered = ssh_userauth_try_publickey(session, nullptr, publicKey.key);
        // Anything but an accepted offer is passed back unchanged; a denial lets the caller move
        // on to the next file.
        if (offered != SSH_AUTH_SUCCESS) {
            return offered;
        }
    }
    KeyHolder privateKey;
    // The first try uses no passphrase, so an unencrypted key loads here and only an encrypted one
    // enters the loop below.
    int imported = ssh_pki_import_privkey_file(file.constData(), nullptr, nullptr, nullptr,
                                               &privateKey.key);
    // At most three answers are asked for: two wrong answers and a right third load the key, while
    // three wrong ones give SSH_AUTH_DENIED.
    for (int attempt = 0; imported != SSH_OK && attempt < kPassphraseTries; ++attempt) {
        QString passphrase;
        // With no callback, or when the user gives no answer, the file counts as denied and the
        // next file is tried.
        if (!credentials.askPassphrase || !credentials.askPassphrase(path, &passphrase)) {
            return SSH_AUTH_DENIED;
        }
        QByteArray bytes = passphrase.toUtf8();
        imported = ssh_pki_import_privkey_file(file.constData(), bytes.constData(), nullptr,
                                               nullptr, &privateKey.key);
        // Both copies of the passphrase are overwritten as soon as they have been used.
        bytes.fill('\0');
        passphrase.fill(QLatin1Char('\0'));
    }
    if (imported != SSH_OK) {
        return SSH_AUTH_DENIED;
    }
    return ssh_userauth_publickey(session, nullptr, privateKey.key);
}

int TryPublicKeys(ssh_session session, const SshCredentials& credentials) {
    if (credentials.useAgent) {
        const int agent = ssh_userauth_agent(session, nullptr);
        // Success, partial success or error from the agent ends the search; only a plain denial
        // falls through to the key files.
        if (agent != SSH_AUTH_DENIED) {
            return agent;
        }
    }
    for (const char* name : kKeyFiles) {
        const QString path = credentials.keyFolder + QLatin1Char('/') + QLatin1String(name);
        // Missing key files are skipped without any question to the user.
        if (!QFile::exists(path)) {
            continue;
        }
        const int result = TryKeyFile(session, credentials, path);
        if (result != SSH_AUTH_DENIED) {
            return result;
        }
    }
    return SSH_AUTH_DENIED;
}

// Keyboard-interactive as password servers use it: every prompt that hides its answer is
// answered with the password; a round with a prompt that shows its answer (a one-time
// code, a question) is beyond what Ostrel can answer and ends the method.
int TryKeyboardInteractive(ssh_session session, const SshCredentials& credentials) {
    int result = ssh_userauth_kbdint(session, nullptr, nullptr);
    // At most eight rounds are answered; a server still asking after that is treated as a denial.
    for (int round = 0; result == SSH_AUTH_INFO && round < 8; ++round) {
        const int prompts = ssh_userauth_kbdint_getnprompts(session);
        for (int i = 0; i < prompts; ++i) {
            char echo = 0;
            // Only the echo flag is looked at; the prompt's text is never shown or checked.
            ssh_userauth_kbdint_getprompt(session, static_cast<unsigned>(i), &echo);
            if (echo != 0) {
                return SSH_AUTH_DENIED;
            }
            ssh_userauth_kbdint_setanswer(session, static_cast<unsigned>(i),
                                          credentials.password.constData());
        }
        // Sends the answers and gets either the next round of prompts or the final verdict.
        result = ssh_userauth_kbdint(session, nullptr, nullptr);
    }
    return result == SSH_AUTH_INFO ? SSH_AUTH_DENIED : result;
}

}  // namespace

bool Authenticate(ssh_session session, const SshCredentials& credentials, QString* failure) {
    // "none" asks the server which methods it takes.
    int result = ssh_userauth_none(session, nullptr);
    bool keysTried = false;
    bool interactiveTried = false;
    bool passwordTried = false;
    // The loop continues while the result is a denial or a partial success, and each pass picks
    // one untried method.
    while (result != SSH_AUTH_SUCCESS && result != SSH_AUTH_ERROR) {
        // The list is asked for again every round, because after a partial success the server may
        // name different methods.
        const int methods = ssh_userauth_list(session, nullptr);
        const bool havePassword = !credentials.password.isEmpty();
        // Each flag is set before its method runs, so no method is tried twice; if the server
        // lists public key and password and the keys are denied, the password goes next, and a
        // second denial reaches the break.
        if ((methods & SSH_AUTH_METHOD_PUBLICKEY) != 0 && !keysTried) {
            keysTried = true;
            result = TryPublicKeys(session, credentials);
        } else if ((methods & SSH_AUTH_METHOD_INTERACTIVE) != 0 && havePassword &&
                   !interactiveTried) {
            interactiveTried = true;
            result = TryKeyboardInteractive(session, credentials);
        } else if ((methods & SSH_AUTH_METHOD_PASSWORD) != 0 && havePassword && !passwordTried) {
            passwordTried = true;
            result = ssh_userauth_password(session, nullptr, credentials.password.constData());
        } else {
            // No listed method is left that can still be tried with what the credentials hold.
            break;
        }
    }
    if (result == SSH_AUTH_SUCCESS) {
        return true;
    }
    if (result == SSH_AUTH_ERROR) {
        *failure =
            QCoreApplication::translate("SshLogin", "The connection failed during the login: %1")
                .arg(QString::fromUtf8(ssh_get_error(session)));
        return false;
    }
    QStringList tried;
    if (keysTried) {
        tried << QStringLiteral("keys");
    }
    // Keyboard-interactive and password both used the password, so they are reported as a single
    // entry.
    if (interactiveTried || passwordTried) {
        tried << QCoreApplication::translate("SshLogin", "the password");
    }
    *failure =
        tried.isEmpty()
            ? QCoreApplication::translate("SshLogin",
                                          "The server offers no login method Ostrel can use "
                                          "(public key or password).")
            : QCoreApplication::translate("SshLogin", "The server refused the login (tried: %1).")
                  .arg(tried.join(QStringLiteral(", ")));
    return false;
}

QString PassphraseQuestion(const QString& keyFile) {
    return QCoreApplication::translate("SshLogin", "Enter the passphrase for the key %1:")
        .arg(keyFile);
}
