#include "core/settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

SettingsStore::SettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QStringLiteral("Corvane"), QStringLiteral("Ostrel"))) {
    // Only the user's own file counts: a system-wide file (under /etc/xdg) or a file for
    // every program of the vendor must not supply values the user never chose, such as
    // the server to connect to.
    settings_->setFallbacksEnabled(false);
}

SettingsStore::SettingsStore(const QString& filePath)
    : settings_(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::FilePath() const {
    std::lock_guard lock(mutex_);
    return settings_->fileName();
}

// QSettings matches names exactly on Linux, but Ostrel's value names ignore letter
// case, so an existing key in any case is found and reused.
QString SettingsStore::FindKey(const QString& section, const QString& name) const {
    // Ostrel writes keys as it spells them, so the exact spelling nearly always finds the
    // key. Listing every group and key on each read took a fifth of the user-interface
    // thread's time in a queue of small files.
    const QString exact = section + QLatin1Char('/') + name;
    if (settings_->contains(exact)) {
        return exact;
    }
    QString group = section;
    for (const QString& g : settings_->childGroups()) {
        if (g.compare(section, Qt::CaseInsensitive) == 0) {
            group = g;
            break;
        }
    }
    settings_->beginGroup(group);
    QString key = name;
    for (const QString& k : settings_->childKeys()) {
        if (k.compare(name, Qt::CaseInsensitive) == 0) {
            key = k;
            break;
        }
    }
    settings_->endGroup();
    return group + QLatin1Char('/') + key;
}

// The store holds the scrambled password, so the file is created private (0600) before
// anything is written, and kept so after each save (QSettings replaces the file).
void SettingsStore::EnsurePrivateFile() {
    const QString path = settings_->fileName();
    if (!fileChecked_) {
        fileChecked_ = true;
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QByteArray native = QFile::encodeName(path);
        int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
        }
    }
    ::chmod(QFile::encodeName(path).constData(), 0600);
}

QString SettingsStore::ReadString(const QString& section, const QString& name,
                                  const QString& defaultValue) const {
    std::lock_guard lock(mutex_);
    const QVariant value = settings_->value(FindKey(section, name));
    if (!value.isValid()) {
        return defaultValue;
    }
    return value.toString();
}

void SettingsStore::WriteString(const QString& section, const QString& name, const QString& value) {
    std::lock_guard lock(mutex_);
    const QString key = FindKey(section, name);
    const QVariant old = settings_->value(key);
    if (old.isValid() && old.toString() == value) {
        return;  // the main window rewrites unchanged values every second
    }
    EnsurePrivateFile();
    settings_->setValue(key, value);
    settings_->sync();
    if (settings_->status() != QSettings::NoError) {
        // The value did not reach the file: take it back, so that reads go on giving what
        // the file holds rather than what only this process believes was stored. (Qt
        // keeps unsaved values for every object on the same file.) A fresh object starts
        // the next write without this one's error.
        if (old.isValid()) {
            settings_->setValue(key, old);
        } else {
            settings_->remove(key);
        }
        const QString path = settings_->fileName();
        settings_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
        return;
    }
    EnsurePrivateFile();
}

int SettingsStore::ReadInt(const QString& section, const QString& name, int defaultValue) const {
    std::lock_guard lock(mutex_);
    const QVariant value = settings_->value(FindKey(section, name));
    if (!value.isValid()) {
        return defaultValue;
    }
    return ParseLeadingInt(value.toString());
}

void SettingsStore::WriteInt(const QString& section, const QString& name, int value) {
    WriteString(section, name, QString::number(value));
}

QString SettingsStore::Read(const SettingDef& def) const {
    return ReadString(QLatin1String(def.section), QLatin1String(def.name),
                      QString::fromUtf8(def.defaultText));
}

void SettingsStore::Write(const SettingDef& def, const QString& value) {
    WriteString(QLatin1String(def.section), QLatin1String(def.name), value);
}

int SettingsStore::ReadNumber(const SettingDef& def) const {
    return ParseLeadingInt(Read(def));
}

QString SettingsStore::HistoryAdd(const QString& prefix, const QString& text) {
    const QString section = prefix + QLatin1Char('S');
    int firstEmpty = -1;
    for (int slot = 0; slot < Settings::kHistorySlots; ++slot) {
        const QString value = ReadString(section, prefix + QString::number(slot), QString());
        if (value.isEmpty()) {
            if (firstEmpty < 0) {
                firstEmpty = slot;
            }
            continue;
        }
        if (value.compare(text, Qt::CaseInsensitive) == 0) {
            return prefix + QString::number(slot);
        }
    }
    const int target = firstEmpty >= 0 ? firstEmpty : 0;
    WriteString(section, prefix + QString::number(target), text);
    return prefix + QString::number(target);
}

QStringList SettingsStore::HistoryEntries(const QString& prefix) const {
    const QString section = prefix + QLatin1Char('S');
    QStringList entries;
    for (int slot = 0; slot < Settings::kHistorySlots; ++slot) {
        const QString value = ReadString(section, prefix + QString::number(slot), QString());
        if (!value.isEmpty()) {
            entries << value;
        }
    }
    return entries;
}

int ParseLeadingInt(const QString& text) {
    int i = 0;
    const int n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') ||
                     (text[i] >= QLatin1Char('\t') && text[i] <= QLatin1Char('\r')))) {
        ++i;
    }
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    long long value = 0;
    while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
        value = value * 10 + (text[i].unicode() - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;
        }
        ++i;
    }
    if (negative) {
        value = -value;
    }
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}
