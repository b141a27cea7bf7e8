#include <QStringList>

#include <gtest/gtest.h>

#include "ListingCorpus.h"
#include "core/ftp/listing/FtpListParser.h"
#include "support/QStringPrinter.h"

namespace {

void ExpectEntries(const ListingCase& c, const HostListing& entries) {
    SCOPED_TRACE(std::string(c.family) + ": " + c.text);
    if (c.name == nullptr) {
        EXPECT_TRUE(entries.empty()) << entries.front().name.toStdString();
        return;
    }
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, QString::fromUtf8(c.name));
    EXPECT_EQ(entries[0].isDirectory, c.isDirectory);
    EXPECT_EQ(entries[0].isLink, c.isLink);
    EXPECT_EQ(entries[0].size, c.size);
}

// Lines as servers send them, one family after the other; each listing ends in CRLF.
TEST(FtpListParserTest, ReadsTheListingsOfEveryServerFamily) {
    for (const ListingCase& c : kListCases) {
        ExpectEntries(c, ParseFtpListing(QByteArray(c.text) + "\r\n", FtpListFormat::List));
    }
}

TEST(FtpListParserTest, ReadsMlsdLines) {
    for (const ListingCase& c : kMlsdCases) {
        ExpectEntries(c, ParseFtpListing(QByteArray(c.text) + "\r\n", FtpListFormat::Mlsd));
    }
}

// Where a line alone is ambiguous, the listing around it decides.
TEST(FtpListParserTest, TheListingAroundALineDecidesHowToReadIt) {
    const auto names = [](const QByteArray& raw) {
        QStringList names;
        for (const HostEntry& e : ParseFtpListing(raw, FtpListFormat::List)) {
            names << e.name + (e.isDirectory ? "/" : "");
        }
        return names;
    };
    // A member name alone, or a migrated data set, is only an entry below its header.
    EXPECT_TRUE(names("MEMBER2\r\nMigrated    OLD.DATA\r\n").isEmpty());
    EXPECT_EQ(
        names(" Name     VV.MM   Created       Changed      Size  Init   Mod   Id\r\n"
              "COMMNDJ2  01.00 1998/08/07 1998/08/07 11:26     1     1     0 TODD\r\n"
              "MEMBER2\r\n"
              "IEFBR14   000008   00000A  00   FO             RN RU            31    ANY\r\n"),
        (QStringList{"COMMNDJ2", "MEMBER2", "IEFBR14"}));
    EXPECT_EQ(names("Volume Unit    Referred Ext Used Recfm Lrecl BlkSz Dsorg Dsname\r\n"
                    "SCPMV5 3380   1999/03/01  1   45  FB      80 23440  PO  CLARK\r\n"
                    "Migrated                                                OLD.DATA\r\n"
                    "Pseudo Directory                                        ALICE.PROJECTS\r\n"
                    "SESPUS 3380                                        VSAM DDIR\r\n"
                    "V43525 Tape                                             TAPE.FILE\r\n"),
              (QStringList{"CLARK/", "OLD.DATA", "ALICE.PROJECTS/", "DDIR", "TAPE.FILE"}));
    // A VMS entry may wrap after its name; a line that only looks like such a name does
    // not swallow the line after it.
    EXPECT_EQ(names("Directory DISK$USER:[FTP_CLIENT]\r\n\r\n"
                    "LONG_NAME_OF_A_REPORT.TXT;1\r\n"
                    "170774/170775     24-APR-2003 08:16:15  [FTP_CLIENT,SCOT]      "
                    "(RWED,RWED,RE,)\r\n"
                    "SUBDIR.DIR;1       1  19-NOV-2001 21:41  [root,root]  (RWE,RWE,RE,RE)\r\n"
                    "\r\nTotal of 2 files, 170775/170776 blocks.\r\n"),
              (QStringList{"LONG_NAME_OF_A_REPORT.TXT;1", "SUBDIR/"}));
    EXPECT_EQ(names("stray;1\r\n-rw-r--r--   1 user group 12 Jan  5 12:00 kept.txt\r\n"),
              QStringList{"kept.txt"});
}

TEST(FtpListParserTest, SplitsARawListingInServerOrder) {
    const QByteArray raw =
        "total 8\r\n"
        "-rw-r--r--    1 1001     1001            3 Jan 01 00:00 b.txt\r\n"
        "drwxr-xr-x    2 1001     1001         4096 Jan 01 00:00 a dir\n"
        "-rw-r--r--    1 1001     1001            3 Jan 01 00:00 \xc3\xa4.txt";
    const HostListing entries = ParseFtpListing(raw, FtpListFormat::List);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, QStringLiteral("b.txt"));
    EXPECT_EQ(entries[1].name, QStringLiteral("a dir"));
    EXPECT_TRUE(entries[1].isDirectory);
    EXPECT_EQ(entries[2].name, QStringLiteral("ä.txt"));
}

// A name is joined to local folders and sent back in commands: one that could name
// something outside its folder, or break a command line, never becomes an entry.
TEST(FtpListParserTest, DropsNamesThatCouldLeaveTheirFolder) {
    const QByteArray hostile[] = {"..",     ".",    "../evil", "a/b",
                                  "/etc/x", "dir/", "cr\rin",  QByteArray("nul\0in", 6)};
    for (const FtpListFormat format : {FtpListFormat::Mlsd, FtpListFormat::List}) {
        QByteArray raw;
        for (const QByteArray& name : hostile) {
            raw += format == FtpListFormat::Mlsd
                       ? "type=file;size=1; " + name + "\r\n"
                       : "-rw-r--r--    1 1001     1001     1 Jan 01 00:00 " + name + "\r\n";
        }
        raw += format == FtpListFormat::Mlsd ? "type=dir; ok\r\n"
                                             : "lrwxrwxrwx 1 0 0 7 Jan 01 00:00 ../up -> x\r\n"
                                               "drwxr-xr-x 2 0 0 0 Jan 01 00:00 ok\r\n";
        const HostListing entries = ParseFtpListing(raw, format);
        ASSERT_EQ(entries.size(), 1u) << entries.front().name.toStdString();
        EXPECT_EQ(entries[0].name, QStringLiteral("ok"));
        EXPECT_TRUE(entries[0].isDirectory);
    }
}

}  // namespace
