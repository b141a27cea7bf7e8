#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

#include "core/queue/QueueItem.h"

// The session file format (".xfr"): text lines, fields separated by "|", no quoting.
//
//   //  Ostrel Session File          comment lines start with "//"
//   |SESSION|SESSIONS|SESSION3|      the history key of the file (read as an empty row)
//   |SETTINGS|Settings|LastServer|ftp.example.org
//   Send|/home/me/a.txt|pub/a.txt    one line per queue row: action|client name|host name
//
// These are pure functions and a reader without state outside itself: bytes in, settings
// writes and rows out, and the reverse, so every rule is a line in a table test.
namespace SessionFile {

// The settings a file may set, in the store's spelling. A file is about a connection and
// a queue; it must not reach the tip, the worker windows or the histories.
const std::vector<QString>& AcceptedNames();
// The accepted name that name stands for, compared without regard to case as the store
// compares names; empty when name is not one of them.
QString AcceptedName(const QString& name);

// Beyond these a file is refused before anything of it is used.
inline constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
inline constexpr qsizetype kMaxLineBytes = 64 * 1024;

struct SettingWrite {
    QString name;  // one of AcceptedNames()
    QString value;
};

// What a read produced, in file order.
struct Content {
    std::vector<SettingWrite> settings;
    std::vector<QueueItem> rows;  // status "Pending"
    // Send and Get rows left out because their local name is not a plain path.
    int rowsLeftOut = 0;
    // Set when the file is refused part way: nothing of it may be used.
    QString failure;
};

// Whether a local name is written the one way a path names its file: no "." or ".."
// component and no empty one ("//"). A trailing "/" (a folder) is plain.
bool IsPlainLocalName(const QString& name);

// Reads a session file's bytes in steps, so a long file can be read while the window
// stays responsive. values holds the store's current values of the settings the
// placeholders stand for (by accepted name); settings lines of the file update them for
// the lines that follow.
//
// Grammar, per line (CR, LF or CR LF end a line; a last line without one counts too):
// empty lines and lines starting "//" are skipped; a line starting "|SETTINGS|" is
// section|name|value, taken only for section "Settings" and an accepted name (the
// "LastPass" value is the rest of the line, as a stored password may hold "|"); any other
// line is action|client name|host name, taken unless the action is empty or both names
// are. Fields past the last expected one are ignored; missing fields are empty.
//
// Placeholders are replaced inside each field after the line is split, so a value
// holding "|" cannot shift fields: "^FTPLogin^", "^FTPServer^", "^FTPHomeDir^",
// "^BrakkenHDir^", "^BrakkenCDir^". "^FTPPWD^" stays as written: no clear password goes
// into a row, a title or a file. The stored password is never expanded either. A field
// whose replacements would make it longer than kMaxLineBytes characters refuses the whole
// file (each settings line could otherwise double the length of the next).
//
// A Send or Get row whose local name is not plain ("/home/u/dl/../.bashrc") is left out
// and counted: its file would be read or written somewhere its name does not show.
//
// A line that is not UTF-8 (a file written with an 8-bit Windows code page) is read as
// Latin-1, so each byte of a stored password survives.
//
// A file that sets "LastServer" to another server and has no "LastPass" line ends with
// "LastPass" cleared: the password of one server is never sent to a server a file named.
class Reader {
public:
    Reader(QByteArray bytes, QHash<QString, QString> values);

    // Empty when the text is within the limits above; otherwise why it is refused.
    static QString Refusal(const QByteArray& bytes);

    // Reads up to maxLines further lines into the content; false once nothing is left.
    bool ReadLines(int maxLines);
    // How far the reading has come, in bytes.
    qsizetype Position() const { return position_; }
    qsizetype Size() const { return bytes_.size(); }
    // What was read since the last Take; its failure, once set, stays set.
    Content Take();

private:
    void ReadLine(QByteArrayView raw);
    void ReadSettingsLine(const QString& line);
    void Finish();
    QString Expand(QString field);

    QByteArray bytes_;
    qsizetype position_ = 0;
    int line_ = 1;
    QString failure_;
    bool finished_ = false;
    QHash<QString, QString> values_;
    QString startServer_;
    bool sawPassword_ = false;
    Content content_;
};

// The whole text at once.
Content Read(const QByteArray& bytes, const QHash<QString, QString>& values);

// What the writer puts in a file besides the rows.
struct Header {
    QString timeText;    // the local date and time of the save
    QString sessionKey;  // the history key of the file ("SESSION3")
    QString lastServer;
    QString lastUser;
    QString lastPass;  // the stored (scrambled) form, written as it is
    QString members;
    QString timeout;
};

struct Written {
    QByteArray bytes;
    // Rows whose texts hold "|", CR or LF, whose action starts "//", or whose local name
    // is not plain: written, they would read back as other rows or as none.
    int rowsLeftOut = 0;
    // Settings whose values hold CR or LF, or "|" (all but the stored password, which
    // runs to the end of its line), by name: written, they would read back cut or not at
    // all.
    std::vector<QString> settingsLeftOut;
};

// The file for a header and the queue's rows (statuses are not kept), lines ending in
// CR LF, UTF-8.
Written Write(const Header& header, const std::vector<QueueItem>& rows);

// The text of a failed save that left out rows or settings; empty when nothing was.
QString LeftOutText(const Written& written);
// The text of an open that left out rows (Content::rowsLeftOut); empty for none.
QString LeftOutOnReadText(int rowsLeftOut);

}  // namespace SessionFile
