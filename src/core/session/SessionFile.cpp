/*
 * Turns session file bytes into settings writes and queue rows, and the queue back into bytes.
 * Refusal checks raw bytes against the size and line limits. Reader then takes the text in steps
 * through ReadLines: each line is split by Field and each field passes through Expand, while
 * settings lines update values_ so that placeholders in later lines see them. Finish runs once at
 * the end, and Take hands over what was collected. Write applies the same field and local-name
 * rules in reverse, and LeftOutText and LeftOutOnReadText turn the left-out counts into messages.
 */
#include "core/session/SessionFile.h"

#include <QCoreApplication>
#include <QStringDecoder>

namespace SessionFile {

namespace {

const QString kLastServer = QStringLiteral("LastServer");
const QString kLastUser = QStringLiteral("LastUser");
const QString kLastPass = QStringLiteral("LastPass");
const QString kHomeDir = QStringLiteral("FTPHomeDir");
const QString kMembers = QStringLiteral("Members");
const QString kTimeout = QStringLiteral("Timeout");
const QString kBrakkenHDir = QStringLiteral("BrakkenHDir");
const QString kBrakkenCDir = QStringLiteral("BrakkenCDir");

const QString kSettingsPrefix = QStringLiteral("|SETTINGS|");
const QString kSettingsSection = QStringLiteral("Settings");
const QString kLineEnd = QStringLiteral("\r\n");

// Replaced in this order, so a value that holds a later placeholder is replaced again.
struct Placeholder {
    QString text;
    // A reference to one of the name constants above, so placeholder lookups use the same accepted
    // spelling that values_ is keyed by.
    const QString& name;
};
const Placeholder kPlaceholders[] = {
    {QStringLiteral("^FTPLogin^"), kLastUser},
    {QStringLiteral("^FTPServer^"), kLastServer},
    {QStringLiteral("^FTPHomeDir^"), kHomeDir},
    {QStringLiteral("^BrakkenHDir^"), kBrakkenHDir},
    {QStringLiteral("^BrakkenCDir^"), kBrakkenCDir},
};

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Each line is decoded on its own, so one non-UTF-8 line falls back to Latin-1 without touching
// the others; Latin-1 maps every byte to one character, so the fallback cannot fail.
QString Decode(QByteArrayView raw) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(raw);
    if (utf8.hasError()) {
        return QString::fromLatin1(raw);
    }
    return text;
}

// The field at index (fields separated by "|"); empty when the line has fewer. With
// toEnd, the field runs to the end of the line.
QStringView Field(QStringView line, int index, bool toEnd = false) {
    // Field("Send|a.txt|pub/a.txt", 1) skips one bar and stops at the next, giving "a.txt";
    // Field("Get", 2) finds no bar and returns a null view, which toString turns into an empty
    // string.
    qsizetype start = 0;
    for (int i = 0; i < index; ++i) {
        const qsizetype bar = line.indexOf(u'|', start);
        if (bar < 0) {
            return QStringView();
        }
        start = bar + 1;
    }
    if (toEnd) {
        return line.mid(start);
    }
    const qsizetype end = line.indexOf(u'|', start);
    return end < 0 ? line.mid(start) : line.mid(start, end - start);
}

bool FitsOnALine(const QString& text) {
    return !text.contains(u'\r') && !text.contains(u'\n');
}

// A "|" would split the value into two fields on reading, and a CR or LF would end the line inside
// it.
bool FitsInAField(const QString& text) {
    return FitsOnALine(text) && !text.contains(u'|');
}

// Send and Get name a local file in their client name; the other actions name host files.
bool NamesALocalFile(const QueueItem& row) {
    return row.action == QueueWords::kSend || row.action == QueueWords::kGet;
}

}  // namespace

bool IsPlainLocalName(const QString& name) {
    // "/home/u/a" splits to "", "home", "u", "a" and passes; "/home/u/../a" fails on ".."; "dl/"
    // splits to "dl", "" and passes as a folder.
    const QStringList parts = name.split(u'/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part == u'.' || part == QStringLiteral("..")) {
            return false;
        }
        // Empty before the leading "/" and after a trailing one; anywhere else it is "//".
        if (part.isEmpty() && i != 0 && i != parts.size() - 1) {
            return false;
        }
    }
    // "//x" gives two empty parts in front.
    return !name.startsWith(QStringLiteral("//"));
}

const std::vector<QString>& AcceptedNames() {
    static const std::vector<QString> names{kLastServer, kLastUser, kLastPass,    kHomeDir,
                                            kMembers,    kTimeout,  kBrakkenHDir, kBrakkenCDir};
    return names;
}

// Returns the stored spelling, so "lastserver" in a file becomes "LastServer", and each setting
// has one key in values_ and in the settings produced.
QString AcceptedName(const QString& name) {
    for (const QString& accepted : AcceptedNames()) {
        if (accepted.compare(name, Qt::CaseInsensitive) == 0) {
            return accepted;
        }
    }
    return QString();
}

Reader::Reader(QByteArray bytes, QHash<QString, QString> values)
    : bytes_(std::move(bytes)), values_(std::move(values)) {
    // Kept so Finish can tell whether the file moved LastServer to another server.
    startServer_ = values_.value(kLastServer);
}

QString Reader::Refusal(const QByteArray& bytes) {
    if (bytes.size() > kMaxFileBytes) {
        return QCoreApplication::translate("SessionFile", "The file is larger than %1 bytes")
            .arg(kMaxFileBytes);
    }
    qsizetype lineStart = 0;
    int line = 1;
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        if (i == bytes.size() || IsLineEnd(bytes[i])) {
            if (i - lineStart > kMaxLineBytes) {
                return QCoreApplication::translate("SessionFile", "Line %1 is longer than %2 bytes")
                    .arg(line)
                    .arg(kMaxLineBytes);
            }
            // CR LF ends one line, not two.
            if (i < bytes.size() &&
                !(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) {
                ++line;
            }
            lineStart = i + 1;
        }
    }
    return QString();
}

bool Reader::ReadLines(int maxLines) {
    const qsizetype size = bytes_.size();
    const char* data = bytes_.constData();
    // The empty piece between a CR and its LF uses one of the maxLines steps. The loop stops as
    // soon as failure_ is set, so nothing after a refused field is read.
    for (int read = 0; read < maxLines && position_ < size && failure_.isEmpty(); ++read) {
        qsizetype end = position_;
        while (end < size && !IsLineEnd(data[end])) {
            ++end;
        }
        ReadLine(QByteArrayView(data + position_, end - position_));
        // One line end at a time: CR LF gives an empty line, which is skipped.
        position_ = end < size ? end + 1 : end;
        // Counts lines the way Refusal does, so a failure message names the same line number.
        if (end < size && !(data[end] == '\r' && end + 1 < size && data[end + 1] == '\n')) {
            ++line_;
        }
    }
    // After a failure Finish is not run, so no LastPass clearing is added to content that must be
    // discarded.
    if (!failure_.isEmpty()) {
        return false;
    }
    // Finish runs only once all bytes are used, so it sees every settings line. Returning false
    // here ends the caller's loop.
    if (position_ >= size) {
        Finish();
        return false;
    }
    return true;
}

void Reader::ReadLine(QByteArrayView raw) {
    // Checked on the raw bytes, before decoding.
    if (raw.isEmpty() || raw.startsWith("//")) {
        return;
    }
    const QString line = Decode(raw);
    // The prefix is matched with case: "|settings|..." in lower case is read as a row with an
    // empty action and skipped.
    if (line.startsWith(kSettingsPrefix)) {
        ReadSettingsLine(line.mid(kSettingsPrefix.size()));
        return;
    }
    QueueItem row;
    row.status = QueueWords::kPending;
    row.action = Expand(Field(line, 0).toString());
    row.clientName = Expand(Field(line, 1).toString());
    row.hostName = Expand(Field(line, 2).toString());
    // Expand may set failure_ and clear content_, so the row is dropped rather than added to the
    // emptied content. The "|SESSION|SESSIONS|..." line has an empty first field and also ends
    // here.
    if (!failure_.isEmpty() || row.action.isEmpty() ||
        (row.clientName.isEmpty() && row.hostName.isEmpty())) {
        return;
    }
    // Checked on the expanded name, so a placeholder value that brings in ".." or "//" is caught
    // too.
    if (NamesALocalFile(row) && !IsPlainLocalName(row.clientName)) {
        ++content_.rowsLeftOut;
        return;
    }
    content_.rows.push_back(std::move(row));
}

void Reader::ReadSettingsLine(const QString& rest) {
    // rest is the text after "|SETTINGS|", read as section, name and value.
    const QStringView section = Field(rest, 0);
    const QStringView name = Field(rest, 1);
    if (section.isEmpty() || name.isEmpty() ||
        section.compare(kSettingsSection, Qt::CaseInsensitive) != 0) {
        return;
    }
    const QString accepted = AcceptedName(name.toString());
    if (accepted.isEmpty()) {
        return;
    }
    QString value;
    if (accepted == kLastPass) {
        // The stored form of a password, kept as written: it may hold "|" and "^".
        value = Field(rest, 2, true).toString();
        // Even an empty value counts as a password line, so Finish leaves LastPass as the file set
        // it.
        sawPassword_ = true;
    } else {
        // Expanded with the values known so far, so a LastUser line can use a LastServer set above
        // it.
        value = Expand(Field(rest, 2).toString());
        if (!failure_.isEmpty()) {
            return;
        }
    }
    // Later placeholders see this value. A setting given twice is emitted twice, in file order,
    // and the later value wins in values_.
    values_.insert(accepted, value);
    content_.settings.push_back({accepted, value});
}

QString Reader::Expand(QString field) {
    if (!field.contains(u'^')) {
        return field;
    }
    for (const Placeholder& placeholder : kPlaceholders) {
        const qsizetype count = field.count(placeholder.text);
        if (count == 0) {
            continue;
        }
        // A name missing from values_ gives an empty string, so the placeholder is removed.
        const QString value = values_.value(placeholder.name);
        // Measured before the replacement is made, so an oversized field never exists.
        if (field.size() + count * (value.size() - placeholder.text.size()) > kMaxLineBytes) {
            failure_ = QCoreApplication::translate(
                           "SessionFile",
                           "Line %1 grows longer than %2 characters when its placeholders are "
                           "filled in")
                           .arg(line_)
                           .arg(kMaxLineBytes);
            // Clearing content_ means no part of a refused file reaches Take.
            content_ = Content();
            return QString();
        }
        field.replace(placeholder.text, value);
    }
    return field;
}

void Reader::Finish() {
    if (finished_) {
        return;
    }
    finished_ = true;
    // Compares the final LastServer with the one held at construction. A file that starts at
    // "a.org" and sets "b.org" with no LastPass line gets an empty LastPass appended; a file that
    // keeps "a.org" or sets no server keeps the password.
    if (!sawPassword_ && values_.value(kLastServer) != startServer_) {
        values_.insert(kLastPass, QString());
        content_.settings.push_back({kLastPass, QString()});
    }
}

Content Reader::Take() {
    Content taken = std::move(content_);
    // Reset after the move so the next Take returns only what was read since. failure_ is not
    // reset, so every later Take carries it.
    content_ = Content();
    taken.failure = failure_;
    return taken;
}

Content Read(const QByteArray& bytes, const QHash<QString, QString>& values) {
    Reader reader(bytes, values);
    // Reads in steps of 4096 lines until ReadLines reports the end or a failure; it does not apply
    // the Refusal limits itself.
    while (reader.ReadLines(4096)) {
    }
    return reader.Take();
}

Written Write(const Header& header, const std::vector<QueueItem>& rows) {
    Written written;
    QString text;
    text.reserve(256 + static_cast<qsizetype>(rows.size()) * 64);
    QString time = header.timeText;
    // A line break in the time text would end the comment line early and turn the rest into a row.
    time.remove(u'\r').remove(u'\n');
    text += QStringLiteral("//  Ostrel Session File\r\n//\r\n//Automatically Generated ") + time +
            kLineEnd + kLineEnd;
    text +=
        QStringLiteral("|SESSION|SESSIONS|") + header.sessionKey + QStringLiteral("|") + kLineEnd;
    // Only these five settings are written; the home folder and the two Brakken folders are not,
    // though a file may set them.
    const std::pair<const QString&, const QString&> settings[] = {
        {kLastServer, header.lastServer}, {kLastUser, header.lastUser},
        {kLastPass, header.lastPass},     {kMembers, header.members},
        {kTimeout, header.timeout},
    };
    for (const auto& [name, value] : settings) {
        // Only the stored password runs to the end of its line; the others end at a "|".
        if (name == kLastPass ? !FitsOnALine(value) : !FitsInAField(value)) {
            written.settingsLeftOut.push_back(name);
            continue;
        }
        text += kSettingsPrefix + kSettingsSection + u'|' + name + u'|' + value + kLineEnd;
    }
    text += kLineEnd;
    for (const QueueItem& row : rows) {
        // An action starting "//" would read back as a comment.
        if (!FitsInAField(row.action) || !FitsInAField(row.clientName) ||
            !FitsInAField(row.hostName) || row.action.startsWith(QStringLiteral("//")) ||
            (NamesALocalFile(row) && !IsPlainLocalName(row.clientName))) {
            ++written.rowsLeftOut;
            continue;
        }
        text += row.action + u'|' + row.clientName + u'|' + row.hostName + kLineEnd;
    }
    written.bytes = text.toUtf8();
    return written;
}

QString LeftOutText(const Written& written) {
    QStringList reasons;
    if (written.rowsLeftOut > 0) {
        reasons << QCoreApplication::translate(
                       "SessionFile",
                       "%1 queue row(s) were not saved: a session file cannot carry names that "
                       "hold \"|\" or a line break, nor local names with \".\", \"..\" or "
                       "\"//\".")
                       .arg(written.rowsLeftOut);
    }
    if (!written.settingsLeftOut.empty()) {
        const QStringList names(written.settingsLeftOut.begin(), written.settingsLeftOut.end());
        reasons << QCoreApplication::translate(
                       "SessionFile",
                       "%1 setting(s) were not saved (%2): their values hold \"|\" or a line "
                       "break, which a session file cannot carry.")
                       .arg(names.size())
                       .arg(names.join(QStringLiteral(", ")));
    }
    // Reasons are joined with CR LF; when no rows and no settings were left out, the list is empty
    // and so is the result.
    return reasons.join(QStringLiteral("\r\n"));
}

QString LeftOutOnReadText(int rowsLeftOut) {
    if (rowsLeftOut <= 0) {
        return QString();
    }
    return QCoreApplication::translate(
               "SessionFile",
               "%1 queue row(s) were not read: their local names are not plain paths (they "
               "hold \".\", \"..\" or \"//\").")
        .arg(rowsLeftOut);
}

}  // namespace SessionFile
