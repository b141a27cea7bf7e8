#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

#include "core/settings/SettingsKeys.h"

class Keyring;
class QSettings;

// The per-user settings store: sections of named text values in an INI file under the
// user's configuration folder ("Corvane/Ostrel.ini"). Behaves like a registry: value and section
// names match without regard to case, failures are silent (a failed read gives the default, a
// failed write is dropped), and every write reaches the file at once. The file is kept readable by
// its owner only. Values are UTF-8 in the file; a line that is not is read as Latin-1.
//
// Thread safety: every member may be called from any thread; calls are serialised.
class SettingsStore {
public:
    // The store of the current user (honours XDG_CONFIG_HOME). Only that one file is
    // read: no system-wide or vendor-wide file fills in missing values.
    SettingsStore();
    // A store kept in the given file; used by tests and tools.
    explicit SettingsStore(const QString& filePath);
    ~SettingsStore();

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    QString ReadString(const QString& section, const QString& name,
                       const QString& defaultValue) const;
    void WriteString(const QString& section, const QString& name, const QString& value);
    int ReadInt(const QString& section, const QString& name, int defaultValue) const;
    void WriteInt(const QString& section, const QString& name, int value);

    QString Read(const SettingDef& def) const;
    void Write(const SettingDef& def, const QString& value);
    // The value's text read as an integer (leading decimal digits, none gives 0).
    int ReadNumber(const SettingDef& def) const;

    // Makes every read of def give value until def is next written, without writing
    // anything: a password given on the command line is used for that run only.
    void KeepForThisRun(const SettingDef& def, const QString& value);
    // What the file holds for def, whatever is kept for this run.
    QString ReadSaved(const SettingDef& def) const;

    // Adds text to the 100-slot history list of prefix ("SESSION", "SERVER", "USER") and
    // returns the key it is listed under (prefix + slot). A text already listed, in any
    // letter case, keeps its slot and nothing is written; otherwise the first empty slot
    // takes it, or slot 0 when all slots are filled.
    QString HistoryAdd(const QString& prefix, const QString& text);
    // The non-empty history entries in slot order.
    QStringList HistoryEntries(const QString& prefix) const;

    QString FilePath() const;

    // Why the settings file could not be read (the system's text, such as "Permission
    // denied"), or empty when it was read or does not exist yet. A store whose file
    // could not be read gives the defaults and writes nothing: the user's file stays as
    // it is.
    QString ReadFailure() const;

    // The desktop's keyring that keeps the session's password (see SessionPassword);
    // none by default, and in tests that give none.
    void SetKeyring(std::shared_ptr<Keyring> keyring);
    Keyring* KeyringInUse() const;

private:
    // The stored text, or nothing when the value is missing or longer than
    // Settings::kMaxValueLength. The caller holds the lock.
    std::optional<QString> StoredText(const QString& section, const QString& name) const;
    QString FindKey(const QString& section, const QString& name) const;
    static QString RunKey(const QString& section, const QString& name);
    void EnsurePrivateFile();
    // Reads the file once at the start: notes a file that cannot be read, and turns
    // lines that are not UTF-8 into UTF-8 (read as Latin-1) before the settings reader
    // sees them.
    void CheckFile();

    mutable std::mutex mutex_;
    std::unique_ptr<QSettings> settings_;
    bool fileChecked_ = false;
    QString readFailure_;
    std::shared_ptr<Keyring> keyring_;
    // Values kept for this run, by RunKey.
    QHash<QString, QString> forThisRun_;
    // What the file held for each "section/name" read since the last write (nullopt: no
    // key in any spelling). The workers and the queue read a few settings for every file.
    mutable QHash<QString, std::optional<QString>> storedTexts_;
};

// Reads an integer the way the C library's atoi does: optional white space and sign,
// then leading decimal digits; no digits give 0. Out-of-range values are clamped.
int ParseLeadingInt(const QString& text);
