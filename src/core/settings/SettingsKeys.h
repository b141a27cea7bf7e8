#pragma once

// Every persisted value, declared once: section, value name and the default a read
// falls back to. The store and its tests share this table.

struct SettingDef {
    const char* section;
    const char* name;
    const char* defaultText;
};

namespace Settings {
// A stored value longer than this reads as missing: no value Ostrel writes comes near it,
// and a longer one (a hand-edited file, or a session file from an older version) would
// only hold the window up or end in a title the display refuses.
inline constexpr int kMaxValueLength = 64 * 1024;

inline constexpr SettingDef LastServer{"Settings", "LastServer", ""};
inline constexpr SettingDef LastUser{"Settings", "LastUser", ""};
inline constexpr SettingDef LastPass{"Settings", "LastPass", ""};
inline constexpr SettingDef FtpHomeDir{"Settings", "FTPHomeDir", ""};
inline constexpr SettingDef Members{"Settings", "Members", "10"};
// "Timeout" has two defaults on purpose: the session editor offers 5 minutes, while a
// worker (and the session file writer) that finds no value uses 2.
inline constexpr SettingDef TimeoutInEditor{"Settings", "Timeout", "5"};
inline constexpr SettingDef TimeoutInWorker{"Settings", "Timeout", "2"};
inline constexpr SettingDef BrakkenHDir{"Settings", "BrakkenHDir", ""};
inline constexpr SettingDef BrakkenCDir{"Settings", "BrakkenCDir", ""};
// The run's speed limits in kB/s (units of 1024 bytes), "0" for none. They are the
// user's, not the session's: the settings file keeps them, a session file never carries
// them.
inline constexpr SettingDef DownloadLimit{"Settings", "DownloadLimit", "0"};
inline constexpr SettingDef UploadLimit{"Settings", "UploadLimit", "0"};
// What a queued transfer does with a target that is already there: "Ask" (the user
// chooses, file by file), "Overwrite", "OverwriteIfDifferent", "Resume", "Rename" or
// "Skip". The user's, like the limits: never in a session file.
inline constexpr SettingDef ExistingTarget{"Settings", "ExistingTarget", "Ask"};
// "ON" makes every connection passive from the start; otherwise active first.
inline constexpr SettingDef PassiveMode{"Settings", "PassiveMode", "OFF"};
// Servers learned to need passive mode: value name "host:port" (PassiveServers::Key),
// value "ON".
inline constexpr const char* kPassiveServersSection = "PassiveServers";

// Per-worker window visibility: "BUTTON%d", "ON" or "OFF".
inline constexpr const char* kSettingsSection = "Settings";
inline constexpr const char* kWorkerButtonFormat = "BUTTON%1";
inline constexpr const char* kWorkerButtonDefault = "OFF";

// Tip of the day (integers, except the time stamp).
inline constexpr SettingDef TipStartUp{"Tip", "StartUp", "0"};
inline constexpr SettingDef TipFilePos{"Tip", "FilePos", "0"};
inline constexpr SettingDef TipTimeStamp{"Tip", "TimeStamp", ""};

// History lists: section = prefix + "S", value = prefix + slot.
inline constexpr const char* kSessionHistory = "SESSION";
inline constexpr const char* kServerHistory = "SERVER";
inline constexpr const char* kUserHistory = "USER";
inline constexpr int kHistorySlots = 100;

// Server certificates the user chose to trust always: value name "host:port"
// (CertificateTrust::Key), value the certificate's SHA-256 digest in hexadecimal.
inline constexpr const char* kTrustedCertificatesSection = "TrustedCertificates";

// Servers that must speak TLS because they did before: value name "host:port"
// (CertificateTrust::Key), value "ON" once a login completed AUTH TLS, "OFF" once the
// user chose to connect without it (which also outweighs a trusted certificate).
inline constexpr const char* kTlsServersSection = "TlsServers";
// Servers that refuse resumed TLS 1.3 data connections, offered TLS 1.2 at most: value
// name "host:port", value "ON".
inline constexpr const char* kTls12ServersSection = "Tls12Servers";
}  // namespace Settings
