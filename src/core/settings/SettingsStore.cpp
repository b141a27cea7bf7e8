#include "core/settings/SettingsStore.h"

#include "core/settings/Keyring.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>

namespace {

// The whole file, or the errno of why it could not be read. A missing file reads as
// empty: that is a fresh store, not a failure.
std::optional<QByteArray> ReadRawFile(const QString& path, int* failure) {
    *failure = 0;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR) {
            *failure = errno;
        }
        return std::nullopt;
    }
    QByteArray bytes;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *failure = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return std::nullopt;
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            *failure = errno;
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, got);
    }
    ::close(fd);
    return bytes;
}

// The file's lines, each that is not UTF-8 read as Latin-1 (a file written by hand in an
// 8-bit editor, or holding a stored password byte for byte) and turned into UTF-8, which
// is what the settings reader expects; without this it would turn each such byte into
// U+FFFD and the next write would store that. Lines of UTF-8 stay as they are.
QByteArray LinesInUtf8(const QByteArray& bytes) {
    QByteArray result;
    result.reserve(bytes.size());
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArrayView line(bytes.constData() + start, end - start);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8(line);
        result += utf8.hasError() ? QString::fromLatin1(line).toUtf8() : line.toByteArray();
        start = end;
    }
    return result;
}

}  // namespace

SettingsStore::SettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QStringLiteral("Corvane"), QStringLiteral("Ostrel"))) {
    // Only the user's own file counts: a system-wide file (under /etc/xdg) or a file for
    // every program of the vendor must not supply values the user never chose, such as
    // the server to connect to.
    settings_->setFallbacksEnabled(false);
    CheckFile();
}

SettingsStore::SettingsStore(const QString& filePath)
    : settings_(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {
    CheckFile();
}

void SettingsStore::CheckFile() {
    const QString path = settings_->fileName();
    int failure = 0;
    const std::optional<QByteArray> bytes = ReadRawFile(path, &failure);
    if (failure != 0) {
        // The settings reader would give the defaults without a word, and the first write
        // would replace the user's file with them.
        readFailure_ = QString::fromLocal8Bit(std::strerror(failure));
        return;
    }
    if (!bytes) {
        return;
    }
    const QByteArray utf8 = LinesInUtf8(*bytes);
    if (utf8 == *bytes) {
        return;
    }
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(utf8) != utf8.size() || !file.commit()) {
        return;  // read as before; the store cannot be written either
    }
    ::chmod(QFile::encodeName(path).constData(), 0600);
    // A fresh reader sees the file as it is now.
    settings_.reset();
    settings_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

QString SettingsStore::ReadFailure() const {
    std::lock_guard lock(mutex_);
    return readFailure_;
}

SettingsStore::~SettingsStore() = default;

void SettingsStore::SetKeyring(std::shared_ptr<Keyring> keyring) {
    std::lock_guard lock(mutex_);
    keyring_ = std::move(keyring);
}

Keyring* SettingsStore::KeyringInUse() const {
    std::lock_guard lock(mutex_);
    return keyring_.get();
}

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

std::optional<QString> SettingsStore::StoredText(const QString& section,
                                                 const QString& name) const {
    const QString exact = section + QLatin1Char('/') + name;
    const auto known = storedTexts_.constFind(exact);
    if (known != storedTexts_.constEnd()) {
        return *known;
    }
    const QVariant value = settings_->value(FindKey(section, name));
    std::optional<QString> text;
    if (value.isValid()) {
        text = value.toString();
        if (text->size() > Settings::kMaxValueLength) {
            text.reset();
        }
    }
    storedTexts_.insert(exact, text);
    return text;
}

QString SettingsStore::RunKey(const QString& section, const QString& name) {
    return (section + QLatin1Char('/') + name).toLower();
}

void SettingsStore::KeepForThisRun(const SettingDef& def, const QString& value) {
    std::lock_guard lock(mutex_);
    forThisRun_.insert(RunKey(QLatin1String(def.section), QLatin1String(def.name)), value);
}

QString SettingsStore::ReadSaved(const SettingDef& def) const {
    std::lock_guard lock(mutex_);
    return StoredText(QLatin1String(def.section), QLatin1String(def.name))
        .value_or(QString::fromUtf8(def.defaultText));
}

QString SettingsStore::ReadString(const QString& section, const QString& name,
                                  const QString& defaultValue) const {
    std::lock_guard lock(mutex_);
    if (!forThisRun_.isEmpty()) {
        const auto kept = forThisRun_.constFind(RunKey(section, name));
        if (kept != forThisRun_.constEnd()) {
            return *kept;
        }
    }
    return StoredText(section, name).value_or(defaultValue);
}

void SettingsStore::WriteString(const QString& section, const QString& name, const QString& value) {
    std::lock_guard lock(mutex_);
    forThisRun_.remove(RunKey(section, name));
    // Whatever happens below, the file may now say something else.
    storedTexts_.clear();
    if (!readFailure_.isEmpty()) {
        return;  // a file that was not read is not the program's to replace
    }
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
    const std::optional<QString> text = StoredText(section, name);
    return text ? ParseLeadingInt(*text) : defaultValue;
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
