/*
 * Table-driven checks of the FTP listing parser. Each Line pairs one server's raw text with the
 * entry it must yield, and ExpectLine compares that with what ParseListLine or ParseMlsdLine
 * returns. The later tests pass whole raw listings to ParseFtpListing. They check that entries
 * keep server order across mixed line endings, and that names which could leave their folder or
 * break a command are dropped in both formats.
 */
#include <gtest/gtest.h>

#include "core/ftp/FtpListParser.h"

namespace {

// One row of expectations; a null name means the parser must return no entry, and the two flags
// are then ignored.
struct Line {
    const char* server;
    const char* text;
    const char* name;  // nullptr: the line names no entry
    bool isDirectory;
    bool isLink;
};

// Lines as servers send them.
const Line kListLines[] = {
    // vsftpd: numeric owner, zero-padded day, time within six months, year before that
    {"vsftpd", "drwxr-xr-x    2 1001     1001         4096 Mar 07 09:15 docs", "docs", true, false},
    {"vsftpd", "-rw-r--r--    1 1001     1001      1048576 Dec 31  2019 old archive.tar.gz",
     "old archive.tar.gz", false, false},
    {"vsftpd", "lrwxrwxrwx    1 0        0               7 Jan 01 00:00 link to dir -> sub",
     "link to dir", false, true},
    {"vsftpd", "lrwxrwxrwx    1 0        0               4 Jan 01 00:00 pub -> /srv/pub/", "pub",
     true, true},
    // pyftpdlib LIST (proftpd style)
    {"pyftpdlib", "-rw-r--r--   1 root     root           10 Jan 05 12:34 a b  c.txt", "a b  c.txt",
     false, false},
    {"pyftpdlib", "drwxr-xr-x   2 ostrel   ostrel       4096 Aug 31  2021 Grüße 日本", "Grüße 日本",
     true, false},
    // GNU ls and proftpd: "total", ACL marks, long-iso dates, devices, day before month
    {"ls", "total 48", nullptr, false, false},
    {"ls", "drwxr-xr-x+  3 user group 4096 2023-05-17 08:01 with acl", "with acl", true, false},
    {"ls", "-rw-r--r--@  1 user staff  123 Sep  9 2009 mac.txt", "mac.txt", false, false},
    {"ls", "crw-rw-rw-   1 root root 1, 3 Jan  1  1970 null", "null", false, false},
    {"ls", "-rw-r--r--   1 user group 12 5 Jan 12:00 day first.txt", "day first.txt", false, false},
    {"ls", "-rw-r--r--   1 user group 12 Jan  5 12:00 1999 report.txt", "1999 report.txt", false,
     false},
    {"ls", "drwxr-xr-x   2 user group 4096 Jan  5 12:00 .", nullptr, false, false},
    {"ls", "drwxr-xr-x   2 user group 4096 Jan  5 12:00 ..", nullptr, false, false},
    {"ls", "-rw-r--r--   1 user group 12 Jan  5 12:00 .hidden", ".hidden", false, false},
    // IIS and other DOS-style servers
    {"IIS", "01-02-20  03:04PM       <DIR>          name with spaces", "name with spaces", true,
     false},
    {"IIS", "11-23-2021  10:31AM              1234567 report 2021.pdf", "report 2021.pdf", false,
     false},
    {"IIS 24h", "2021-11-23  22:31       <DIR>          Logs", "Logs", true, false},
    {"DOS", "04-27-00  09:09 PM       1,234 file.txt", "file.txt", false, false},
    {"garbage", "this is not a listing line", nullptr, false, false},
    {"empty", "", nullptr, false, false},
};

// In MLSD rows the name is everything after the first "; ", kept as sent, even a leading blank or
// semicolons. Fact names match whatever their case, cdir and pdir give no entry, and an
// OS.unix=slink type marks a link, not a directory.
const Line kMlsdLines[] = {
    {"pyftpdlib", "type=file;size=156;perm=r;modify=20071029155301;unique=8012; music.mp3",
     "music.mp3", false, false},
    {"pyftpdlib", "type=dir;size=0;perm=el;modify=20071127230206;unique=801e33; e books", "e books",
     true, false},
    {"pyftpdlib", "type=cdir;perm=el;unique=801e33; .", nullptr, false, false},
    {"proftpd", "type=pdir;modify=20200101000000;UNIX.mode=0755; ..", nullptr, false, false},
    {"proftpd", "modify=20200101000000;type=OS.unix=slink:/srv/data;UNIX.mode=0777; data", "data",
     false, true},
    {"IIS", "Type=Dir;Modify=20210101120000; Folder", "Folder", true, false},
    {"any", "type=file;size=1;  leading blank.txt", " leading blank.txt", false, false},
    {"any", "type=file;size=1; semi;colon;name.txt", "semi;colon;name.txt", false, false},
    {"any", "type=file;size=1;", nullptr, false, false},
};

// The server label and raw text go into the trace, so a failing row inside a loop can be found.
void ExpectLine(const Line& line, const std::optional<FtpEntry>& entry) {
    SCOPED_TRACE(std::string(line.server) + ": " + line.text);
    if (line.name == nullptr) {
        // gtest builds the streamed message only when the expectation fails, which means an entry
        // exists, so the dereference is reached only then.
        EXPECT_FALSE(entry.has_value()) << entry->name.toStdString();
        return;
    }
    // ASSERT rather than EXPECT, so the checks below never dereference an empty optional.
    ASSERT_TRUE(entry.has_value());
    // Both sides are QString decoded from UTF-8, so non-ASCII rows compare by characters, not
    // bytes.
    EXPECT_EQ(entry->name, QString::fromUtf8(line.name));
    EXPECT_EQ(entry->isDirectory, line.isDirectory);
    EXPECT_EQ(entry->isLink, line.isLink);
}

TEST(FtpListParserTest, ParsesListLinesOfSeveralServerKinds) {
    for (const Line& line : kListLines) {
        ExpectLine(line, ParseListLine(QString::fromUtf8(line.text)));
    }
}

TEST(FtpListParserTest, ParsesMlsdLines) {
    for (const Line& line : kMlsdLines) {
        ExpectLine(line, ParseMlsdLine(QString::fromUtf8(line.text)));
    }
}

TEST(FtpListParserTest, SplitsARawListingInServerOrder) {
    // The lines end in CRLF, then a bare LF, then nothing at all, so the split must accept each
    // form.
    const QByteArray raw =
        "total 8\r\n"
        "-rw-r--r--    1 1001     1001            3 Jan 01 00:00 b.txt\r\n"
        "drwxr-xr-x    2 1001     1001         4096 Jan 01 00:00 a dir\n"
        "-rw-r--r--    1 1001     1001            3 Jan 01 00:00 \xc3\xa4.txt";
    const FtpListing entries = ParseFtpListing(raw, FtpListFormat::List);
    // Four lines give three entries, because the "total" line names nothing.
    ASSERT_EQ(entries.size(), 3u);
    // The order is the server's, not sorted: b.txt comes before "a dir".
    EXPECT_EQ(entries[0].name, QStringLiteral("b.txt"));
    EXPECT_EQ(entries[1].name, QStringLiteral("a dir"));
    EXPECT_TRUE(entries[1].isDirectory);
    // The last line has no terminator, yet it is still parsed, and its UTF-8 bytes come out as the
    // expected name.
    EXPECT_EQ(entries[2].name, QStringLiteral("ä.txt"));
}

// A name is joined to local folders and sent back in commands: one that could name
// something outside its folder, or break a command line, never becomes an entry.
TEST(FtpListParserTest, DropsNamesThatCouldLeaveTheirFolder) {
    // The explicit length 6 keeps the embedded NUL, which a plain string literal would cut off.
    const QByteArray hostile[] = {"..",     ".",    "../evil", "a/b",
                                  "/etc/x", "dir/", "cr\rin",  QByteArray("nul\0in", 6)};
    for (const FtpListFormat format : {FtpListFormat::Mlsd, FtpListFormat::List}) {
        QByteArray raw;
        for (const QByteArray& name : hostile) {
            // Each hostile name is wrapped into a line that is otherwise valid for the format, so
            // only the name can cause it to be dropped.
            raw += format == FtpListFormat::Mlsd
                       ? "type=file;size=1; " + name + "\r\n"
                       : "-rw-r--r--    1 1001     1001     1 Jan 01 00:00 " + name + "\r\n";
        }
        // LIST also gets a symlink whose own name starts with "../", which must be dropped like
        // the others; in both formats "ok" is the only acceptable line.
        raw += format == FtpListFormat::Mlsd ? "type=dir; ok\r\n"
                                             : "lrwxrwxrwx 1 0 0 7 Jan 01 00:00 ../up -> x\r\n"
                                               "drwxr-xr-x 2 0 0 0 Jan 01 00:00 ok\r\n";
        const FtpListing entries = ParseFtpListing(raw, format);
        // Of the nine or ten lines, exactly one entry may survive.
        ASSERT_EQ(entries.size(), 1u) << entries.front().name.toStdString();
        EXPECT_EQ(entries[0].name, QStringLiteral("ok"));
        EXPECT_TRUE(entries[0].isDirectory);
    }
}

}  // namespace
