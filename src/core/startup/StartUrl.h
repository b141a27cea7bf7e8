#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class SettingsStore;

// A server address given on the command line or by a link on the desktop:
//   ftp://[user[:password]@]host[:port][/path]   (also ftps://, ftpes:// and sftp://)
// User name, password and path are percent-decoded. In an ftp:// address the path names
// folders below the folder the login lands in, as ftp:// addresses always have; a path
// that starts with "%2F" names folders from the server's root. In an sftp:// address
// the path starts at the server's root, and "/~/" starts it at the login folder.
struct StartUrl {
    // What the session editor would store as the server: "host", "host:2121",
    // "ftps://host", "ftpes://[::1]:2121", "sftp://host" (port 22 when none is given).
    QString serverText;
    QString userName;
    // A password given in the address: used for this run only, never stored.
    std::optional<QString> password;
    // The host folders to open, each ending in "/", outermost first; a first "/" stands
    // for the server's root.
    QStringList folders;
};

// The address read from text, or nothing with why set to a sentence that says what is
// wrong with it.
std::optional<StartUrl> ParseStartUrl(const QString& text, QString* why);

// Whether text looks like an address (a scheme followed by "://"), as opposed to a file name.
bool LooksLikeUrl(const QString& text);

// Makes the address the session: server and user name into the settings store, the
// password (when the address has one) kept for this run only. The stored password stays
// when server and user are the ones stored; otherwise it is cleared, so the password of
// one account is never sent to another.
void ApplyStartUrl(SettingsStore& store, const StartUrl& url);
