/*
 * Reads a server address given at startup into a StartUrl and stores it in the settings.
 * ParseStartUrl checks the address, its scheme and its host, and splits the path into folders by
 * the scheme's rules. It rejects control characters in the decoded parts, then rebuilds the server
 * text the session editor uses and accepts it only if the same parser for typed server text does.
 * ApplyStartUrl writes server and user and keeps any password for this run only.
 */
#include "core/startup/StartUrl.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrl>

#include "core/ftp/FtpTypes.h"
#include "core/settings/PasswordScrambler.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "core/sftp/SftpServerText.h"

namespace {

// The schemes Ostrel connects with; ftp:// is stored as the plain server name, the way
// a user types it.
const QStringList kSchemes{QStringLiteral("ftp"), QStringLiteral("ftps"),
                           QStringLiteral("ftpes"), QStringLiteral("sftp")};
const QLatin1StringView kSftp("sftp");

QString Tr(const char* text) {
    return QCoreApplication::translate("StartUrl", text);
}

bool HasControlCharacter(const QString& text) {
    for (const QChar c : text) {
        // Only C0 controls and DEL count here; other characters pass.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return true;
        }
    }
    return false;
}

// The folders of an ftp:// address's path. Each "/"-separated piece is decoded on its
// own, so a folder name may hold an encoded "/" only where the address means the root
// ("%2F" at the start, RFC 1738); a last ";type=x" chooses a transfer type and names
// nothing.
QStringList FtpPathFolders(const QUrl& url) {
    // The path is kept encoded so that a "%2F" stays inside its piece instead of splitting it.
    QString encoded = url.path(QUrl::FullyEncoded);
    static const QRegularExpression typeSuffix(QStringLiteral(";type=[aid]$"),
                                               QRegularExpression::CaseInsensitiveOption);
    // A final ";type=a", ";type=i" or ";type=d", in any case, is dropped before splitting.
    encoded.remove(typeSuffix);
    QStringList decoded;
    // Empty pieces are skipped, so a doubled or trailing "/" adds no folder.
    for (const QString& piece : encoded.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        decoded << QUrl::fromPercentEncoding(piece.toUtf8());
    }
    QStringList folders;
    // For "/%2Fpub/docs" the pieces decode to "/pub" and "docs", giving "/", "pub/", "docs/";
    // "a%2Fb" further in decodes to "a/b" and becomes the two folders "a/" and "b/".
    if (!decoded.isEmpty() && decoded.constFirst().startsWith(QLatin1Char('/'))) {
        folders << QStringLiteral("/");
    }
    for (const QString& name : decoded.join(QLatin1Char('/')).split(QLatin1Char('/'),
                                                                   Qt::SkipEmptyParts)) {
        folders << name + QLatin1Char('/');
    }
    return folders;
}

// The folders of an sftp:// address's path, read the way other SSH programs read it: the
// path starts at the server's root, and a first "~" stands for the login folder.
QStringList SftpPathFolders(const QUrl& url) {
    QStringList names =
        url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList folders;
    // "/~/pub" gives just "pub/", relative to the login folder, while "/pub" gives "/" and "pub/";
    // an empty path gives no folders.
    if (!names.isEmpty() && names.constFirst() == QLatin1String("~")) {
        names.removeFirst();
    } else if (!names.isEmpty()) {
        folders << QStringLiteral("/");
    }
    for (const QString& name : names) {
        folders << name + QLatin1Char('/');
    }
    return folders;
}

}  // namespace

bool LooksLikeUrl(const QString& text) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return scheme.match(text).hasMatch();
}

std::optional<StartUrl> ParseStartUrl(const QString& text, QString* why) {
    // StrictMode makes QUrl reject malformed input instead of repairing it.
    const QUrl url(text, QUrl::StrictMode);
    // The "://" check also turns away forms QUrl accepts, such as "ftp:host".
    if (!url.isValid() || !LooksLikeUrl(text)) {
        *why = Tr(QT_TRANSLATE_NOOP("StartUrl", "It is not a valid address."));
        return std::nullopt;
    }
    const QString scheme = url.scheme().toLower();
    if (!kSchemes.contains(scheme)) {
        *why = Tr(QT_TRANSLATE_NOOP(
            "StartUrl", "Ostrel opens ftp://, ftps://, ftpes:// and sftp:// addresses only."));
        return std::nullopt;
    }
    if (url.host().isEmpty()) {
        *why = Tr(QT_TRANSLATE_NOOP("StartUrl", "The address names no server."));
        return std::nullopt;
    }

    StartUrl start;
    start.userName = url.userName(QUrl::FullyDecoded);
    // The password is set only when QUrl reports one; otherwise it stays an empty optional.
    if (!url.password(QUrl::FullyDecoded).isNull()) {
        start.password = url.password(QUrl::FullyDecoded);
    }
    const bool sftp = scheme == kSftp;
    start.folders = sftp ? SftpPathFolders(url) : FtpPathFolders(url);
    // The check runs on decoded text, so an encoded "%0A" in a name or folder is caught too.
    bool control = HasControlCharacter(start.userName) ||
                   HasControlCharacter(start.password.value_or(QString()));
    for (const QString& folder : start.folders) {
        control = control || HasControlCharacter(folder);
    }
    if (control) {
        *why = Tr(QT_TRANSLATE_NOOP("StartUrl", "The address holds a control character."));
        return std::nullopt;
    }

    QString host = url.host(QUrl::FullyEncoded);
    if (host.contains(QLatin1Char(':'))) {
        // An IPv6 host gets its brackets back, so "::1" becomes "[::1]".
        host = QLatin1Char('[') + host + QLatin1Char(']');
    }
    if (url.port() > 0) {
        host += QLatin1Char(':') + QString::number(url.port());
    }
    start.serverText = scheme == QLatin1String("ftp") ? host : scheme + QStringLiteral("://") + host;
    // The address is accepted only if the same server text typed in the editor would be.
    const bool valid = sftp ? ParseSftpServerText(start.serverText).valid
                            : ParseServerText(start.serverText).valid;
    if (!valid) {
        *why =
            Tr(QT_TRANSLATE_NOOP("StartUrl", "The address names no server Ostrel can connect to."));
        return std::nullopt;
    }
    return start;
}

void ApplyStartUrl(SettingsStore& store, const StartUrl& url) {
    const bool sameAccount = store.Read(Settings::LastServer) == url.serverText &&
                             store.Read(Settings::LastUser) == url.userName;
    store.Write(Settings::LastServer, url.serverText);
    store.Write(Settings::LastUser, url.userName);
    if (!sameAccount) {
        store.Write(Settings::LastPass, QString());
    }
    if (url.password) {
        // Kept with KeepForThisRun rather than Write, in the form PasswordScrambler produces for
        // the store.
        store.KeepForThisRun(Settings::LastPass, PasswordScrambler::EncodeForStore(*url.password));
    }
}
