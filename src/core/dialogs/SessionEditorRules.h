#pragma once

#include <QString>
#include <QStringList>

#include "core/settings/SessionLimits.h"

// The checks and clean-ups of the session editor that need no window, kept apart so they
// can be tested on their own.
namespace SessionEditorRules {

inline constexpr int kMinConnections = 10;
inline constexpr int kMaxConnections = 50;
inline constexpr int kMinTimeout = SessionLimits::kMinTimeoutMinutes;
inline constexpr int kMaxTimeout = SessionLimits::kMaxTimeoutMinutes;

// The host named in the message about a missing server.
inline constexpr const char* kExampleServer = "ftp.gnu.org";

// Drops one backslash from the end, then one from the start. Forward slashes stay: the
// folder is only ever handed on as the "^FTPHomeDir^" text of session files.
QString NormaliseHomeFolder(QString folder);

// Checks the text of a number field the way the dialog's data exchange does. An empty
// field counts as 0. Returns the message to show, or an empty string when the text is an
// integer within [low, high]; value then receives it.
QString CheckIntegerInRange(const QString& text, int low, int high, int* value);

// "A server name (for example, ...) or IP address is required."
QString ServerRequiredMessage();

// True when the server text carries an account with a password ("user:password@host",
// with or without "ftp://"). Such a text would be kept in clear as "LastServer" and in the
// server history, so the editor refuses it.
bool ServerTextHasPassword(const QString& server);

// Says to put the account in the user name and password fields instead.
QString PasswordInServerMessage();

// The "(Other Servers)" list: public FTP hosts, alphabetical.
const QStringList& KnownFtpServers();

}  // namespace SessionEditorRules
