/*
 * Decides whether a server's host key is accepted by reading OpenSSH known_hosts files, and
 * appends a key the user accepts to one of them. Check turns host and port into the known_hosts
 * name, has ListedKeys parse every line of each file that names the server, compares each listed
 * key with the server's and frees each entry, then ranks the findings Revoked, Known, Changed,
 * Unknown. Describe builds the fingerprint and the line that Remember writes. Remember rewrites
 * the whole file through a QSaveFile while holding a mutex shared by every Remember call in the
 * process.
 */
#include "core/sftp/SshKnownHosts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <vector>

#include <libssh/libssh.h>

#include <mutex>

namespace {

// How known_hosts names a server: the bare host for port 22, "[host]:port" otherwise.
QByteArray HostPattern(const QString& host, int port) {
    // The host is lower-cased first: "Example.org" with port 2222 gives "[example.org]:2222", and
    // with port 22 gives "example.org".
    const QByteArray name = host.toLower().toUtf8();
    return port == 22 ? name : '[' + name + "]:" + QByteArray::number(port);
}

QString TypeName(ssh_key key) {
    switch (ssh_key_type(key)) {
        case SSH_KEYTYPE_ED25519:
            return QStringLiteral("ED25519");
        case SSH_KEYTYPE_ECDSA_P256:
        case SSH_KEYTYPE_ECDSA_P384:
        case SSH_KEYTYPE_ECDSA_P521:
            return QStringLiteral("ECDSA");
        case SSH_KEYTYPE_RSA:
            return QStringLiteral("RSA");
        case SSH_KEYTYPE_DSS:
            return QStringLiteral("DSA");
        default:
            // Key types not named above fall back to libssh's own name for the type.
            return QString::fromLatin1(ssh_key_type_to_char(ssh_key_type(key)));
    }
}

QString Fingerprint(ssh_key key) {
    unsigned char* hash = nullptr;
    size_t length = 0;
    // On failure the fingerprint is empty, which makes Describe return false.
    if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) != 0) {
        return QString();
    }
    char* text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
    // The raw digest is freed once the printable text exists, and the text is freed once it has
    // been copied into the QString.
    ssh_clean_pubkey_hash(&hash);
    const QString result = QString::fromLatin1(text);
    ssh_string_free_char(text);
    return result;
}

// Same type for the question "is this another key of the kind the server showed": OpenSSH
// calls a key changed only when one of its own type is listed.
bool SameType(ssh_key a, ssh_key b) {
    return ssh_key_type(a) == ssh_key_type(b);
}

// The lines of file that name the server, parsed; markers ("@revoked") kept apart.
struct ListedKey {
    ssh_knownhosts_entry* entry = nullptr;
    bool revoked = false;
};

std::vector<ListedKey> ListedKeys(const QString& path, const QByteArray& pattern) {
    std::vector<ListedKey> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return keys;
    }
    while (!file.atEnd()) {
        // A line longer than the read limit comes back in pieces, and the rest is handled as a
        // line of its own on the next pass.
        QByteArray line = file.readLine(64 * 1024).trimmed();
        if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        bool revoked = false;
        if (line.startsWith('@')) {
            // "@revoked" lines name keys never to accept; "@cert-authority" lines speak of
            // certificates, which Ostrel does not use.
            const qsizetype space = line.indexOf(' ');
            // Other markers, and a marker with nothing after it, are skipped entirely.
            if (space < 0 || line.left(space) != "@revoked") {
                continue;
            }
            revoked = true;
            line = line.mid(space + 1).trimmed();
        }
        ssh_knownhosts_entry* entry = nullptr;
        // libssh matches the pattern against the line's host field, so a line that names another
        // server, or that libssh cannot read, yields nothing kept; an entry it allocated anyway is
        // freed.
        if (ssh_known_hosts_parse_line(pattern.constData(), line.constData(), &entry) == SSH_OK &&
            entry != nullptr) {
            // Every kept entry belongs to the caller, and Check frees each one after looking at
            // it.
            keys.push_back(ListedKey{entry, revoked});
        } else if (entry != nullptr) {
            ssh_knownhosts_entry_free(entry);
        }
    }
    return keys;
}

std::mutex& FileMutex() {
    // The function-local static is built on first use and is the single lock shared by all
    // Remember calls.
    static std::mutex mutex;
    return mutex;
}

}  // namespace

namespace SshKnownHosts {

QString UserFile() {
    return QDir::homePath() + QStringLiteral("/.ssh/known_hosts");
}

QString OwnFile(const QString& settingsFilePath) {
    return QFileInfo(settingsFilePath).absolutePath() + QStringLiteral("/known_hosts");
}

KnownHostResult Check(ssh_key key, const QString& host, int port, const QStringList& files) {
    const QByteArray pattern = HostPattern(host, port);
    KnownHostResult result;
    bool known = false;
    bool revoked = false;
    for (const QString& path : files) {
        // The known and revoked flags gather across all files, so a @revoked line in either file
        // outweighs a plain line for the same key in the other.
        for (ListedKey& listed : ListedKeys(path, pattern)) {
            ssh_key listedKey = listed.entry->publickey;
            if (listedKey != nullptr && ssh_key_cmp(listedKey, key, SSH_KEY_CMP_PUBLIC) == 0) {
                revoked = revoked || listed.revoked;
                known = known || !listed.revoked;
            } else if (listedKey != nullptr && !listed.revoked && SameType(listedKey, key) &&
                       result.listedFingerprint.isEmpty()) {
                // Only the first different key of the same type is remembered, and @revoked lines
                // never supply it.
                result.listedFingerprint = Fingerprint(listedKey);
            }
            // Each entry is freed here whichever branch was taken, because nothing keeps it past
            // this loop.
            ssh_knownhosts_entry_free(listed.entry);
        }
    }
    // Take the user file listing ED25519 key A and the own file listing the server's ED25519 key
    // B: A's fingerprint is recorded, but known wins and the result is Known.
    if (revoked) {
        result.state = KnownHostState::Revoked;
    } else if (known) {
        result.state = KnownHostState::Known;
        // Cleared so that a Known result never carries the fingerprint of some other key.
        result.listedFingerprint.clear();
    } else {
        result.state = result.listedFingerprint.isEmpty() ? KnownHostState::Unknown
                                                          : KnownHostState::Changed;
    }
    return result;
}

bool Describe(ssh_key key, const QString& host, int port, SshHostKey* description) {
    char* base64 = nullptr;
    // For a null key or a failed export, false is returned with description untouched.
    if (key == nullptr || ssh_pki_export_pubkey_base64(key, &base64) != SSH_OK) {
        return false;
    }
    description->host = host;
    description->port = port;
    description->typeName = TypeName(key);
    description->fingerprint = Fingerprint(key);
    // This line uses libssh's type name, for example "[h]:2222 ssh-ed25519 AAAA...", while
    // typeName holds the short form "ED25519".
    description->knownHostsLine = HostPattern(host, port) + ' ' +
                                  QByteArray(ssh_key_type_to_char(ssh_key_type(key))) + ' ' +
                                  QByteArray(base64);
    ssh_string_free_char(base64);
    // The description is already filled in when this returns false because no fingerprint could be
    // made.
    return !description->fingerprint.isEmpty();
}

bool Remember(const QString& path, const SshHostKey& key, QString* error) {
    // The lock is held across the read, the write and the permission change, so two calls in this
    // process cannot each drop the other's line.
    const std::lock_guard lock(FileMutex());
    const QByteArray pattern = HostPattern(key.host, key.port);
    // The second field of the line is the key type, such as "ssh-ed25519".
    const QByteArray keyType = key.knownHostsLine.split(' ').value(1);
    QByteArray kept;
    QFile old(path);
    if (old.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : old.readAll().split('\n')) {
            const QList<QByteArray> fields = line.trimmed().split(' ');
            // Only lines this file itself would have written for the server go: the same
            // plain name and the same key type.
            const bool replaced = fields.size() >= 2 && fields[0] == pattern && fields[1] == keyType;
            // Blank lines are dropped, and each kept line gets its newline back.
            if (!replaced && !line.trimmed().isEmpty()) {
                kept += line + '\n';
            }
        }
        old.close();
    }
    // Creates the folder so that the first write succeeds where the folder does not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes a temporary file and replaces the old one only on commit, so a failed write
    // leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    file.write(kept + key.knownHostsLine + '\n');
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    // Which servers a user reaches is nobody else's business.
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace SshKnownHosts
