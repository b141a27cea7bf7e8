/*
 * Checks the session file reader and writer against literal inputs, and the file helpers beneath
 * them that read whole files and save them. Each grammar case reads bytes against the fixed store
 * values in kStore. Settings and Rows then flatten the resulting Content into string lists that
 * can be compared. The writer tests build a Header and QueueItem rows, check the bytes and
 * left-out counts that Write returns, and read those bytes back. The bound tests step a Reader one
 * line at a time with ReadLines and Take, then compare the result with a whole-file Read. The file
 * tests work in a temporary folder, with a FIFO and a file size limit.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "core/session/SessionFile.h"
#include "core/session/SessionFileIo.h"
#include "support/FileSizeLimit.h"
#include "support/LocalFiles.h"
#include "support/QStringPrinter.h"

// The session file format: the reader's grammar, the writer's text and the round trip
// between them, and the file operations under them.

namespace {

using SessionFile::Content;

// Turns each setting write into "name=value", in the order Content holds them. The extra LastPass
// write that the reader adds for a new server then shows up as one more list entry.
QStringList Settings(const Content& content) {
    QStringList lines;
    for (const auto& write : content.settings) {
        lines << write.name + "=" + write.value;
    }
    return lines;
}

// Reduces each row to action|client|host, so fields past the third never appear. Every row that is
// read is expected to come back Pending, even when it was written as Success or Failed.
QStringList Rows(const Content& content) {
    QStringList lines;
    for (const QueueItem& row : content.rows) {
        EXPECT_EQ(row.status, "Pending");
        lines << row.action + "|" + row.clientName + "|" + row.hostName;
    }
    return lines;
}

// These are the store values before a read. Placeholders are filled from here unless an earlier
// settings line in the same file set them; for example, ^FTPHomeDir^/^FTPLogin^ becomes /srv/me.
// The reader compares a LastServer line with "old.example" to decide whether the password is
// cleared. The two Brakken values hold "|", so filling them in must not split fields or make a
// settings line.
const QHash<QString, QString> kStore{{"LastServer", "old.example"},
                                     {"LastUser", "me"},
                                     {"FTPHomeDir", "/srv"},
                                     {"BrakkenCDir", "/c|d"},
                                     {"BrakkenHDir", "|SETTINGS|Tip|StartUp|1"}};

// In "a new server without a password clears it", the file only sets LastServer to an empty value,
// which differs from old.example, so the reader adds "LastPass=". When the file sets LastPass
// itself, no clearing write is added.
TEST(SessionFileTest, ReaderGrammar) {
    const struct {
        const char* name;
        QByteArray text;
        QStringList settings;
        QStringList rows;
    } cases[] = {
        {"CR LF", "Send|/a|a\r\nGet||b\r\n", {}, {"Send|/a|a", "Get||b"}},
        {"LF", "Send|/a|a\nGet||b\n", {}, {"Send|/a|a", "Get||b"}},
        {"CR", "Send|/a|a\rGet||b\r", {}, {"Send|/a|a", "Get||b"}},
        {"last line without a line end", "Send|/a|a\r\nGet||b", {}, {"Send|/a|a", "Get||b"}},
        {"comments and empty lines", "//  x\r\n\r\n//|SETTINGS|Settings|LastUser|y\n", {}, {}},
        {"no action, no names", "|/a|a\nSend||\n|SESSION|SESSIONS|SESSION3|\n", {}, {}},
        {"extra fields ignored", "Send|/a|a|more|more\n", {}, {"Send|/a|a"}},
        {"accepted names, any case",
         "|SETTINGS|settings|lastuser|you\n|SETTINGS|Settings|MEMBERS|12\n",
         {"LastUser=you", "Members=12"},
         {}},
        {"other settings ignored",
         "|SETTINGS|Tip|StartUp|1\n|SETTINGS|Settings|BUTTON1|ON\n"
         "|SETTINGS|SESSIONS|SESSION0|/x\n|SETTINGS|Settings|PassiveMode|ON\n"
         "|SETTINGS||LastUser|x\n|SETTINGS|Settings||x\n",
         {},
         {}},
        {"empty value; a new server without a password clears it",
         "|SETTINGS|Settings|LastServer|\n",
         {"LastServer=", "LastPass="},
         {}},
        {"a new server with its password",
         "|SETTINGS|Settings|LastPass|p|q|\n|SETTINGS|Settings|LastServer|new\n",
         {"LastPass=p|q|", "LastServer=new"},
         {}},
        {"the same server keeps the password",
         "|SETTINGS|Settings|LastServer|old.example\n",
         {"LastServer=old.example"},
         {}},
        {"placeholders see earlier settings lines",
         "|SETTINGS|Settings|LastServer|new\nGet|/d/^FTPServer^.txt|^FTPHomeDir^/^FTPLogin^\n"
         "|SETTINGS|Settings|LastPass|x^FTPLogin^\n",
         {"LastServer=new", "LastPass=x^FTPLogin^"},
         {"Get|/d/new.txt|/srv/me"}},
        {"the clear password is never put in",
         "Send|/a/^FTPPWD^|^FTPPWD^\n",
         {},
         {"Send|/a/^FTPPWD^|^FTPPWD^"}},
        {"a value with | neither shifts fields nor makes a settings line",
         "Send|^BrakkenCDir^/f|h\n^BrakkenHDir^|/x|y\n",
         {},
         {"Send|/c|d/f|h", "|SETTINGS|Tip|StartUp|1|/x|y"}},
        {"not UTF-8: Latin-1", "Send|/d/caf\xE9|x\n", {}, {"Send|/d/caf\u00E9|x"}},
        {"UTF-8", "Send|/d/caf\xC3\xA9|x\n", {}, {"Send|/d/caf\u00E9|x"}},
    };
    // Each case is read fresh, so settings from one case do not carry into the next. The case name
    // is added to every failure message.
    for (const auto& c : cases) {
        const Content content = SessionFile::Read(c.text, kStore);
        EXPECT_EQ(Settings(content), c.settings) << c.name;
        EXPECT_EQ(Rows(content), c.rows) << c.name;
    }
}

// The expected bytes use CR LF line ends and start with a three-line comment header and a blank
// line. Then come the SESSION line and five settings lines in a fixed order. An empty password is
// still written, as an empty field.
TEST(SessionFileTest, WriterTextAndRoundTrip) {
    // The fields in order are: generated date, session name, server, user, password, members and
    // timeout, as the expected text shows.
    SessionFile::Header header{"12/13/26 03:00:00", "SESSION3", "ftp.example", "me", "", "10", "2"};
    EXPECT_EQ(SessionFile::Write(header, {}).bytes,
              "//  Ostrel Session File\r\n//\r\n//Automatically Generated 12/13/26 03:00:00\r\n"
              "\r\n|SESSION|SESSIONS|SESSION3|\r\n"
              "|SETTINGS|Settings|LastServer|ftp.example\r\n"
              "|SETTINGS|Settings|LastUser|me\r\n"
              "|SETTINGS|Settings|LastPass|\r\n"
              "|SETTINGS|Settings|Members|10\r\n"
              "|SETTINGS|Settings|Timeout|2\r\n\r\n");

    // A stored password holding "|" and characters above 0x7F, and names with spaces and
    // UTF-8; rows the format cannot carry are left out and counted.
    header.lastServer = "new.example";
    // The password starts with "|" and holds bytes above 0x7F, so reading it back whole shows that
    // LastPass keeps every character to the end of its line.
    header.lastPass = QString::fromLatin1("|p\xE9|\xFF q");
    header.members = "7";
    header.timeout = "30";
    // The fourth row holds "|" and the fifth a line break, which gives rowsLeftOut 2. The Success
    // and Failed rows are still written, and Rows expects them back as Pending.
    const std::vector<QueueItem> rows{
        {"Success", "Send", "/home/me/my file.txt", "pub/my file.txt"},
        {"Failed", "Get", "/home/me/\u00FCber \u6587\u4EF6", "\u00FCber \u6587\u4EF6"},
        {"Pending", "Delete", "", "pub/old/"},
        {"Pending", "Send", "/home/me/a|b.txt", "a|b.txt"},
        {"Pending", "Send", "/home/me/line\nbreak", "x"},
    };
    const SessionFile::Written written = SessionFile::Write(header, rows);
    EXPECT_EQ(written.rowsLeftOut, 2);
    EXPECT_TRUE(written.settingsLeftOut.empty());
    EXPECT_EQ(SessionFile::LeftOutText(written),
              "2 queue row(s) were not saved: a session file cannot carry names that hold \"|\" "
              "or a line break, nor local names with \".\", \"..\" or \"//\".");

    // LastServer new.example differs from kStore's old.example. The file carries its own LastPass
    // line, so no extra clearing write shows up among the five settings.
    const Content content = SessionFile::Read(written.bytes, kStore);
    EXPECT_EQ(Settings(content),
              (QStringList{"LastServer=new.example", "LastUser=me", "LastPass=" + header.lastPass,
                           "Members=7", "Timeout=30"}));
    // The Delete row keeps its empty client name, and no local-name check refuses it.
    EXPECT_EQ(Rows(content), (QStringList{"Send|/home/me/my file.txt|pub/my file.txt",
                                          "Get|/home/me/\u00FCber \u6587\u4EF6|\u00FCber "
                                          "\u6587\u4EF6",
                                          "Delete||pub/old/"}));

    // A stored form with a line break is not written, nor a value with "|" that would
    // read back cut (only the stored password runs to the end of its line).
    header.lastPass = "a\rb";
    header.lastUser = "me|you";
    header.lastServer = "ftp|x";
    const SessionFile::Written broken = SessionFile::Write(header, {});
    // The names come in the header's write order, not in the order the test set them.
    EXPECT_EQ(broken.settingsLeftOut, (std::vector<QString>{"LastServer", "LastUser", "LastPass"}));
    EXPECT_FALSE(broken.bytes.contains("LastPass"));
    EXPECT_FALSE(broken.bytes.contains("LastUser"));
    EXPECT_FALSE(broken.bytes.contains("LastServer"));
    EXPECT_EQ(SessionFile::LeftOutText(broken),
              "3 setting(s) were not saved (LastServer, LastUser, LastPass): their values hold "
              "\"|\" or a line break, which a session file cannot carry.");
}

// A Send or Get row's local name is used as the path of a file to read or write: one that
// resolves elsewhere than it reads ("dl/../.bashrc") is left out, counted, on reading and
// on writing. Host names, and the client name of a Rename (a host name), are not local.
TEST(SessionFileTest, LocalNamesThatAreNotPlainAreLeftOutAndCounted) {
    // Five rows are refused: the /../ path, /./, the doubled slash inside a path and at its start,
    // and a bare "..". Four rows are kept. A trailing slash is kept, and so are "b..c" and ".d",
    // which are names rather than dot segments. The host name "../x" is not checked, and neither
    // is Rename's client name.
    const QByteArray text =
        "Get|/home/u/dl/../.bashrc|x\r\nSend|/a/./b|x\r\nGet|/a//b|x\r\nGet|//a|x\r\n"
        "Get|..|x\r\nGet|/home/u/dl/|x\r\nGet|/a/b..c/.d|../x\r\nRename|a/../b|c\r\n"
        "Send|/home/u/a.txt|x\r\n";
    const Content content = SessionFile::Read(text, kStore);
    EXPECT_EQ(Rows(content), (QStringList{"Get|/home/u/dl/|x", "Get|/a/b..c/.d|../x",
                                          "Rename|a/../b|c", "Send|/home/u/a.txt|x"}));
    EXPECT_EQ(content.rowsLeftOut, 5);
    EXPECT_EQ(SessionFile::LeftOutOnReadText(content.rowsLeftOut),
              "5 queue row(s) were not read: their local names are not plain paths (they hold "
              "\".\", \"..\" or \"//\").");

    // Write gets an empty Header, so only the row check decides. The first row is counted as left
    // out, and no ".." reaches the bytes.
    const std::vector<QueueItem> rows{{"Pending", "Get", "/home/u/dl/../.bashrc", "x"},
                                      {"Pending", "Get", "/home/u/dl/.bashrc", "x"}};
    const SessionFile::Written written = SessionFile::Write({}, rows);
    EXPECT_EQ(written.rowsLeftOut, 1);
    EXPECT_FALSE(written.bytes.contains(".."));
}

// Each settings line may refer to the value the line before set, so placeholders could
// double a value per line. A field that would pass the line bound refuses the whole file:
// nothing of it is set or queued.
TEST(SessionFileTest, PlaceholdersThatWouldPassTheLineBoundRefuseTheFile) {
    QByteArray doubling = "|SETTINGS|Settings|LastServer|" + QByteArray(100, 's') + "\r\n";
    for (int i = 0; i < 12; ++i) {
        doubling += "|SETTINGS|Settings|LastServer|^FTPServer^^FTPServer^\r\n";
    }
    const QByteArray row = "|SETTINGS|Settings|LastServer|" + QByteArray(2000, 's') + "\nGet|/d/" +
                           QByteArray("^FTPServer^").repeated(40) + "|x\n";
    // Two copies of the 32768-character user make exactly 65536, which the loop checks equals
    // kMaxLineBytes. "over" adds a leading "/" to make 65537.
    const QByteArray exact =
        "|SETTINGS|Settings|LastUser|" + QByteArray(32768, 'u') + "\nGet|^FTPLogin^^FTPLogin^|x\n";
    const QByteArray over =
        "|SETTINGS|Settings|LastUser|" + QByteArray(32768, 'u') + "\nGet|/^FTPLogin^^FTPLogin^|x\n";
    const struct {
        const char* name;
        QByteArray text;
        QString failure;
    } cases[] = {
        {"settings lines", doubling,
         "Line 11 grows longer than 65536 characters when its placeholders are filled in"},
        {"a row", row,
         "Line 2 grows longer than 65536 characters when its placeholders are filled in"},
        {"one character over", over,
         "Line 2 grows longer than 65536 characters when its placeholders are filled in"},
        {"exactly at the bound", exact, QString()},
    };
    // ReadLines(1) returns false once nothing remains, and each Take hands over only what its step
    // read. The failure compared is the one that the final Take carries.
    for (const auto& c : cases) {
        SessionFile::Reader reader(c.text, kStore);
        std::vector<QueueItem> rows;
        std::vector<SessionFile::SettingWrite> settings;
        QString failure;
        for (bool more = true; more;) {
            more = reader.ReadLines(1);
            Content step = reader.Take();
            rows.insert(rows.end(), step.rows.begin(), step.rows.end());
            settings.insert(settings.end(), step.settings.begin(), step.settings.end());
            failure = step.failure;
        }
        EXPECT_EQ(failure, c.failure) << c.name;
        if (c.failure.isEmpty()) {
            ASSERT_EQ(rows.size(), 1u) << c.name;
            EXPECT_EQ(rows[0].clientName.size(), SessionFile::kMaxLineBytes) << c.name;
        }
        // A whole-file Read must give the same failure as stepping. For a refused file it returns
        // nothing, not even rows or settings from the lines before the failing one.
        const Content whole = SessionFile::Read(c.text, kStore);
        EXPECT_EQ(whole.failure, c.failure) << c.name;
        if (!c.failure.isEmpty()) {
            EXPECT_TRUE(whole.rows.empty() && whole.settings.empty()) << c.name;
        }
    }
}

TEST(SessionFileTest, RefusesLongLinesAndLargeFiles) {
    EXPECT_EQ(SessionFile::Reader::Refusal(QByteArray("a\r\nb\rc\n") + QByteArray(70000, 'x')),
              "Line 4 is longer than 65536 bytes");
    // A last line of exactly 65536 bytes with no line end is still accepted.
    EXPECT_EQ(SessionFile::Reader::Refusal("Send|/a|a\r\n" + QByteArray(65536, 'x')), QString());

    QTemporaryDir dir;
    const QString big = dir.filePath("big.xfr");
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is one byte over the limit, so ReadWholeFile must refuse it on size alone, with
        // EFBIG.
        ASSERT_TRUE(file.resize(SessionFile::kMaxFileBytes + 1));  // sparse: no disk used
    }
    QByteArray bytes;
    SessionFileIo::FileError error;
    EXPECT_EQ(SessionFileIo::ReadWholeFile(big, SessionFile::kMaxFileBytes, &bytes, &error),
              SessionFileIo::ReadResult::Failed);
    EXPECT_EQ(error.code, EFBIG);
    EXPECT_EQ(error.text, "File too large");

    // Missing, a folder, a pipe (which must not block): none can be opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600), 0);
    // An empty name gives the temporary folder itself. The three names therefore cover a missing
    // file, a folder, and a FIFO with no writer.
    for (const char* name : {"missing.xfr", "", "pipe"}) {
        EXPECT_EQ(SessionFileIo::ReadWholeFile(dir.filePath(name), 100, &bytes, &error),
                  SessionFileIo::ReadResult::CannotOpen)
            << name;
    }
    // The file holds 11 bytes, which is under the limit of 100, so it reads back byte for byte.
    ASSERT_TRUE(WriteLocal(dir.filePath("s.xfr"), "Send|/a|a\r\n"));
    EXPECT_EQ(SessionFileIo::ReadWholeFile(dir.filePath("s.xfr"), 100, &bytes, &error),
              SessionFileIo::ReadResult::Ok);
    EXPECT_EQ(bytes, "Send|/a|a\r\n");
}

// A save replaces the file whole or not at all, and leaves it private to its owner.
TEST(SessionFileTest, SaveReplacesTheFileOrLeavesItAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("s.xfr");
    ASSERT_TRUE(WriteLocal(path, "old"));
    SessionFileIo::FileError error;
    // Besides the new content, the replaced file must have mode 0600, whatever mode the old file
    // had.
    ASSERT_TRUE(SessionFileIo::SaveFileAtomically(path, "new", &error));
    EXPECT_EQ(ReadLocal(path), "new");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A full disk, as a file size limit makes it: the write fails half-way.
    bool saved = true;
    {
        // Only inside this scope can no file grow past 1024 bytes, so writing 4096 fails with
        // EFBIG. The old content must remain, and the listing, which includes hidden entries, must
        // show no leftover temporary file.
        FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.Ok());
        saved = SessionFileIo::SaveFileAtomically(path, QByteArray(4096, 'x'), &error);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(error.code, EFBIG);
    EXPECT_EQ(ReadLocal(path), "new");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"s.xfr"});

    // A folder that is not there.
    EXPECT_FALSE(SessionFileIo::SaveFileAtomically(dir.filePath("none/s.xfr"), "x", &error));
    EXPECT_EQ(error.code, ENOENT);
    // The text is the path, a colon and the system message for ENOENT.
    EXPECT_EQ(error.text, dir.filePath("none/s.xfr") + ": No such file or directory");
}

}  // namespace
