/*
 * Pairs raw server listing text with the entry a parser should draw from it: each ListingCase
 * gives the name, kind and size expected, or a null name where the line must yield nothing.
 * kListCases holds replies to LIST from many server families, grouped by a family label.
 * kMlsdCases holds replies to MLSD. Both are inline constexpr arrays of string literals, so every
 * test that includes them sees one shared table with no set-up or order of initialisation to
 * respect. Every row with a null name also carries false, false and -1 in its other fields.
 */
#pragma once

// Listing lines as FTP servers send them, with the entry each one names. Shared by the
// parser's table tests and its fuzz test, which starts from these lines.
//
// Sources: the public documentation of each server family and of the formats (RFC 3659
// for MLSD, D. J. Bernstein's EPLF description), and listings that users of those servers
// have published; names are shortened, the shape of every line is as sent. Bytes that
// are not UTF-8 are part of some servers' dates.

struct ListingCase {
    // Label of the server family or date style a row belongs to, such as "unix date" or "VMS";
    // rows with one label sit together, and nothing in these arrays depends on its value.
    const char* family;
    // Bytes as the server sends them, without a final line end; a few rows hold two lines joined
    // by CRLF, where one gives context for the other: a VMS name wrapped onto its own line, or an
    // MLSD line that shows how many blanks the server puts before names. Bytes outside UTF-8 are
    // kept, and literals are split as in "d\xc3\xa9" "c." because a hex escape would otherwise
    // take the following hex letters into the same byte.
    const char* text;
    // Expected name in UTF-8, which can differ from the raw text: a trailing "/" on AS/400 and
    // VShell names, ".DIR;1" on a VMS folder and a link's "-> target" are cut off, while a VMS
    // file keeps its ";1". Lines such as "total 48", ".", column headers, status replies and lines
    // whose shape is ambiguous use nullptr.
    const char* name;  // nullptr: the line names no entry
    // True where the line marks a folder: a "d" mode or 040 numeric mode, <DIR>, DIR, *DIR, a
    // trailing "/", an MVS PO or PO-E organisation, MLSD type=dir, and a link whose target ends in
    // "/", as in "pub -> /srv/pub/" and the proftpd slink row.
    bool isDirectory;
    // True only for Unix "l" modes and the proftpd OS.unix=slink type; the two "pub" rows show
    // that isDirectory and isLink can both hold.
    bool isLink;
    // Byte count after any unit is applied: "33.5k" gives 33.5 × 1024 = 34304, "2KB" gives 2048,
    // and "9,730" loses its comma. VMS rows use the first block count times 512, so "6308/13"
    // gives 3229696 and a bare 155 gives 79360. A device's "1, 3", folders on IIS, EPLF and VMS,
    // and every MVS row give none.
    long long size;  // -1 where the line gives none
};

// Replies to LIST, Unix forms first. The Unix rows test where the name starts. Fields may be
// missing, such as links, group or owner. They may be run together, as in "longgroup123456", or
// shaped by the platform, as with "+" and "@" after the mode. The date can come in many orders and
// languages. Once the date ends without doubt, a name may hold runs of blanks and begin with
// digits, as in "1999 report.txt" and "2014 Invoices". Other families follow, then MLSD-style
// facts sent in reply to LIST. The last rows must yield nothing; in "Foo 29" the unknown month
// blocks any guess.
inline constexpr ListingCase kListCases[] = {
    // Unix "ls -l": the common forms
    {"unix", "dr-xr-xr-x   2 root     other        512 Apr  8  1994 pub dir", "pub dir", true,
     false, 512},
    {"unix", "-rw-r--r--    1 1001     1001      1048576 Dec 31  2019 old archive.tar.gz",
     "old archive.tar.gz", false, false, 1048576},
    {"unix", "-rw-r--r--   1 root     root           10 Jan 05 12:34 a b  c.txt", "a b  c.txt",
     false, false, 10},
    {"unix", "dr-xr-xr-x   2 root                  512 Apr  8  1994 no group", "no group", true,
     false, 512},
    {"unix", "lrwxrwxrwx   1 root     other          7 Jan 25 00:17 bin -> usr/bin", "bin", false,
     true, 7},
    {"unix", "lrwxrwxrwx    1 0        0               4 Jan 01 00:00 pub -> /srv/pub/", "pub",
     true, true, 4},
    {"unix", "drwxr-xr-x+  3 user group 4096 2023-05-17 08:01 with acl", "with acl", true, false,
     4096},
    {"unix", "-rw-r--r--@  1 user staff  123 Sep  9 2009 mac.txt", "mac.txt", false, false, 123},
    {"unix", "crw-rw-rw-   1 root root 1, 3 Jan  1  1970 null", "null", false, false, -1},
    {"unix", "-rw-r--r--   1 user group 12 Jan  5 12:00 1999 report.txt", "1999 report.txt", false,
     false, 12},
    {"unix", "drwxrwxrwx   1 0        0               0 29 Jul 02:27 2014 Invoices",
     "2014 Invoices", true, false, 0},
    {"unix", "-rw-------      1  99999999 0              3 Apr   4 24:00 midnight", "midnight",
     false, false, 3},
    {"unix", "-rw-r--r--   1 group domain user 531 Jan 29 03:26 domain owner", "domain owner",
     false, false, 531},
    {"unix", "-r--r--r-- 0125039 12 Nov 11 2005 no owner", "no owner", false, false, 12},
    {"unix", "-r-xr-xr-x longowner longgroup123456 Feb 12 17:20 run-in size", "run-in size", false,
     false, 123456},
    {"unix", "-rw-r--r--   1 root     other  33.5k Oct 5 21:22 short size", "short size", false,
     false, 34304},
    {"unix", "-------r--         326  1391972  1392298 Nov 22  1995 mac file", "mac file", false,
     false, 1392298},
    {"unix", "drwxrwxr-x               folder        2 May 10  1996 mac folder", "mac folder", true,
     false, 2},
    {"unix", "drwxr-xr-x   2 user group 4096 Jan  5 12:00 .", nullptr, false, false, -1},
    {"unix", "total 48", nullptr, false, false, -1},
    // Unix with other date forms
    {"unix date", "-rw-r--r--   1 root     other        531 3 29 03:26 numeric month",
     "numeric month", false, false, 531},
    {"unix date", "-rw-r--r--   1 root     other        531 09-26 2000 month-day year",
     "month-day year", false, false, 531},
    {"unix date", "-rw-r--r--   1 root     other        531 09-26 13:45 month-day time",
     "month-day time", false, false, 531},
    {"unix date", "-rw-r--r--   1 root     other        531 2005-06-07 21:22 iso date", "iso date",
     false, false, 531},
    {"unix date", "-r-xr-xr-x   2 root     other      2235 1999/10/12 17:12 slashed", "slashed",
     false, false, 2235},
    {"unix date", "-r-xr-xr-x   2 root     other      2235 24-04-2003 17:12 day first", "day first",
     false, false, 2235},
    {"unix date", "-r-xr-xr-x   2 root  root  96 2004.07.15   dotted", "dotted", false, false, 96},
    {"unix date", "-r-xr-xr-x 2 owner group 4512 01-jun-99 month in date", "month in date", false,
     false, 4512},
    {"unix date", "-rwxr-xr-x    1 user group        9 Oct 08, 2002 09:47 year and time",
     "year and time", false, false, 9},
    {"unix date", "drwxr-xr-x 3 user group 512 01 oct 2004 day month", "day month", true, false,
     512},
    {"unix date", "drwxr-xr-x 3 slopri devlab 512 undated", "undated", true, false, 512},
    {"unix date", "-rw-r--r-- 1 slopri devlab 2048 undated file", "undated file", false, false,
     2048},
    // a name after the size may start with a digit, but not where its first word may be a
    // date of a form not known, or where a numeric group may be the size of a line that
    // has no group
    {"unix date", "drwxr-xr-x 3 slopri devlab 512 71-unix-dateless", "71-unix-dateless", true,
     false, 512},
    {"unix date", "-rw-r--r-- 1 slopri devlab 2048 05-12-19 maybe dated", nullptr, false, false,
     -1},
    {"unix date", "-rw-r--r-- 1 slopri devlab 2048 2019 maybe dated", nullptr, false, false, -1},
    {"unix date", "-rw-r--r-- 1 1001 1001 2048 71-maybe-shifted", nullptr, false, false, -1},
    // Unix with month names in other languages and CJK dates
    {"unix German", "dr-xr-xr-x   2 root     other      2235 26. Juli, 20:10 juli", "juli", true,
     false, 2235},
    {"unix German", "-r-xr-xr-x   2 root     other      2235 2.   Okt.  2003 oktober", "oktober",
     false, false, 2235},
    {"unix German", "drwxr-xr-x 6 user sys 1024 30. Jan., 12:40 januar", "januar", true, false,
     1024},
    {"unix French",
     "-rw-r--r--   1 user group 77 12 d\xc3\xa9"
     "c. 2019 d\xc3\xa9"
     "cembre",
     "d\xc3\xa9"
     "cembre",
     false, false, 77},
    {"unix Japanese",
     "-rw-r--r--   1 root       sys           8473  4\x8c\x8e 18\x93\xfa "
     "2003\x94\x4e shift-jis date",
     "shift-jis date", false, false, 8473},
    {"unix CJK", "-rwxrwxrwx   1 root     staff          0 2003   3\xed\xef 20 year first",
     "year first", false, false, 0},
    {"unix CJK", "-r--r--r-- 1 root root 2096 8\xed 17 08:52 month unit", "month unit", false,
     false, 2096},
    {"unix Korean",
     "drwxr-xr-x   5 root     sys          512 2005\xeb\x85\x84  1\xec\x9b\x94  "
     "6\xec\x9d\xbc korean",
     "korean", true, false, 512},
    {"unix Chinese", "-rw-r--r--   1 ftp      ftp         5120 11\xe6\x9c\x88 20 2015 chinese",
     "chinese", false, false, 5120},
    // Unix with a numeric mode
    {"numeric mode", "0100644   500  101   12345    123456789       numeric file", "numeric file",
     false, false, 12345},
    {"numeric mode", "040755   500  101   4096    123456789       numeric dir", "numeric dir", true,
     false, 4096},
    // Connect:Enterprise (Sterling Commerce)
    {"Connect:Enterprise", "-C--E-----FTP B BCC3I1       7670  1294495 Jan 13 07:42 batch file",
     "batch file", false, false, 1294495},
    {"Connect:Enterprise", "-C--E-----FTP A QUA1I1      18128       41 Aug 12 13:56 QUADTEST",
     "QUADTEST", false, false, 41},
    // DOS and IIS
    {"IIS", "01-02-20  03:04PM       <DIR>          name with spaces", "name with spaces", true,
     false, -1},
    {"IIS", "11-23-2021  10:31AM              1234567 report 2021.pdf", "report 2021.pdf", false,
     false, 1234567},
    {"IIS", "2002-09-02  19:06                9,730 long year", "long year", false, false, 9730},
    {"DOS", "04-27-00  09:09 PM       1,234 file.txt", "file.txt", false, false, 1234},
    // EPLF
    {"EPLF", "+i8388621.48594,m825718503,r,s280,up755\teplf file", "eplf file", false, false, 280},
    {"EPLF", "+i8388621.29609,m824255902,/,\tdev", "dev", true, false, -1},
    {"EPLF", "+i8388621.44468,m839956783,r,s10376,\tRFCEPLF", "RFCEPLF", false, false, 10376},
    {"EPLF", "+i8388621.44468,m839956783,r,s10376, no tab", nullptr, false, false, -1},
    // NetWare
    {"NetWare", "d [R----F--] supervisor            512       Jan 16 18:53    netware dir",
     "netware dir", true, false, 512},
    {"NetWare", "- [R----F--] rhesus             214059       Oct 20 15:27    netware file",
     "netware file", false, false, 214059},
    // OS/2
    {"OS/2", "36611      A    04-23-103  10:57  os2 file", "os2 file", false, false, 36611},
    {"OS/2", " 1123      A    07-14-99   12:37  os2 two", "os2 two", false, false, 1123},
    {"OS/2", "    0 DIR       02-11-103  16:15  os2 dir", "os2 dir", true, false, 0},
    {"OS/2", " 1123 DIR  A    10-05-100  23:38  os2 marked dir", "os2 marked dir", true, false,
     1123},
    // VMS
    {"VMS", "SUBDIR.DIR;1  1 19-NOV-2001 21:41 [root,root] (RWE,RWE,RE,RE)", "SUBDIR", true, false,
     -1},
    {"VMS", "LOGIN.COM;1       155   2-JUL-2003 10:30:13.64", "LOGIN.COM;1", false, false, 79360},
    {"VMS", "NOTIME.TXT;1    2/8    7-JAN-2000    [IV2_XXX]   (RWED,RWED,RE,)", "NOTIME.TXT;1",
     false, false, 1024},
    {"VMS", "OWNER.TXT;1    6/8    15-JUI-2002    PRONAS   (RWED,RWED,RE,)", "OWNER.TXT;1", false,
     false, 3072},
    {"VMS",
     "WRAPPED.LOG;1\r\n170774/170775     24-APR-2003 08:16:15  [FTP_CLIENT,SCOT]      "
     "(RWED,RWED,RE,)",
     "WRAPPED.LOG;1", false, false, 87436288},
    {"VMS", "SUMMARY.TXT;1   [SUMMARY]    1/3     2-AUG-2006 13:05  (RWE,RWE,RE,)", "SUMMARY.TXT;1",
     false, false, 512},
    {"VMS", "ORDER.DAT;1       17-JUN-1994 17:25:37     6308/13     (RWED,RWED,R,)", "ORDER.DAT;1",
     false, false, 3229696},
    {"VMS", "KB.TXT;1 2KB 23-SEP-2005 14:57:07.27", "KB.TXT;1", false, false, 2048},
    {"VMS", "Total of 3 files, 100/200 blocks.", nullptr, false, false, -1},
    // IBM AS/400
    {"AS/400", "QSYS            77824 02/23/00 15:09:55 *DIR as400 dir/", "as400 dir", true, false,
     77824},
    {"AS/400", "QSYS            77824 23/02/00 15:09:55 *FILE as400 file", "as400 file", false,
     false, 77824},
    {"AS/400", "QPGMR           36864 18.09.06 14:21:26 *FILE      AS400.FILE", "AS400.FILE", false,
     false, 36864},
    // MVS data sets (the header line gives no entry) and PDS members with statistics
    {"MVS", "Volume Unit    Referred Ext Used Recfm Lrecl BlkSz Dsorg Dsname", nullptr, false,
     false, -1},
    {"MVS", "B10142 3390   2006/03/20  2   31  F       80    80  PS   MDI.OKL.WORK", "MDI.OKL.WORK",
     false, false, -1},
    {"MVS", "SCPMV5 3380   1999/03/01  1   45  FB      80 23440  PO  CLARK", "CLARK", true, false,
     -1},
    {"MVS", "WYOSPT 3420   2003/05/21  1 3 U 6447    6447  PO-E PDSE.DIR", "PDSE.DIR", true, false,
     -1},
    {"MVS", "NRP004 3390   **NONE**    1   15  NONE     0     0  PO  NONE.DATASET", "NONE.DATASET",
     true, false, -1},
    {"MVS", "GISBWI 3390   2011/08/25  2 ++++  FB     904 18080  PS  MANY.TRACKS", "MANY.TRACKS",
     false, false, -1},
    {"MVS", "TSO005 3390   2005/06/06 213000 U 0 27998 PO RUN.TOGETHER", "RUN.TOGETHER", true,
     false, -1},
    {"MVS", "COMMNDJ2  01.00 1998/08/07 1998/08/07 11:26     1     1     0 TODD", "COMMNDJ2", false,
     false, -1},
    // VShell
    {"VShell", "206876  Apr 04, 2000 21:06 vshell file", "vshell file", false, false, 206876},
    {"VShell", "0  Dec 12, 2002 02:13 vshell dir/", "vshell dir", true, false, 0},
    // VxWorks
    {"VxWorks", "2048    Feb-28-1998  05:23:30   vxworks dir <DIR>", "vxworks dir", true, false,
     2048},
    {"VxWorks", "  512    Mar-01-1998  06:00:00   vxworks.cfg", "vxworks.cfg", false, false, 512},
    // OS-9
    {"OS-9", "20.20 07/03/29 1026 d-ewrewr 2650 85920 os9 dir", "os9 dir", true, false, 85920},
    {"OS-9", "0.0 07/03/29 1026 ------wr 2651 1234 os9 file", "os9 file", false, false, 1234},
    // MLSD facts in answer to LIST
    {"MLSD in LIST", "type=dir;modify=20200101000000;UNIX.mode=0755; facts dir", "facts dir", true,
     false, -1},
    {"MLSD in LIST", "Type=file;mOdIfY=20081105165215;size=1234; facts file", "facts file", false,
     false, 1234},
    {"MLSD in LIST", "type=file;size=1234 no closing semicolon", "no closing semicolon", false,
     false, 1234},
    {"MLSD in LIST", "type=file;size=12;   padded facts", "padded facts", false, false, 12},
    // Lines of no known shape give nothing, never a guess
    {"unknown", "-rw-r--r--   1 root     other        531 Foo 29 03:26 unknown month", nullptr,
     false, false, -1},
    {"unknown", "226 Transfer complete.", nullptr, false, false, -1},
    {"unknown", "this is not a listing line", nullptr, false, false, -1},
    {"unknown", "", nullptr, false, false, -1},
};

// Replies to MLSD. The name is everything after the facts, so semicolons and blanks inside it
// stay, as in "semi;colon;name.txt" and "e books". A blank inside a fact value, as in
// UNIX.groupname, does not end the facts. Fact names match without regard to case, as in
// "Type=Dir" and "Size=", and a fact with no "=" such as "stray" is passed over. Entries typed
// cdir or pdir, lines with nothing after their facts, and lines with no facts give no entry.
inline constexpr ListingCase kMlsdCases[] = {
    // RFC 3659, 7.7.4
    {"RFC 3659", "Type=cdir;Modify=19981107085215;Perm=el; /tmp", nullptr, false, false, -1},
    {"RFC 3659", "Type=pdir;Modify=19990112030508;Perm=el; ..", nullptr, false, false, -1},
    {"RFC 3659", "Type=file;Size=25730;Modify=19940728095854;Perm=; capmux.tar.z", "capmux.tar.z",
     false, false, 25730},
    {"RFC 3659", "Type=file;Size=1830;Modify=19940916055648;Perm=r; hatch.c", "hatch.c", false,
     false, 1830},
    // servers
    {"pyftpdlib", "type=dir;size=0;perm=el;modify=20071127230206;unique=801e33; e books", "e books",
     true, false, 0},
    {"proftpd", "modify=20200101000000;type=OS.unix=slink:/srv/data;UNIX.mode=0777; data", "data",
     false, true, -1},
    {"proftpd", "type=OS.unix=slink:/srv/pub/; pub", "pub", true, true, -1},
    {"IIS", "Type=Dir;Modify=20210101120000; Folder", "Folder", true, false, -1},
    {"tab", "size=1365694195;type=file;modify=20090722092510;\tTV 2009-07-22 08-25-10.ts",
     "TV 2009-07-22 08-25-10.ts", false, false, 1365694195},
    // One blank parts facts and name; more belong to the name, where the listing shows
    // that the server puts one blank there...
    {"any", "type=cdir; /pub\r\ntype=file;size=1;  leading blank.txt", " leading blank.txt", false,
     false, 1},
    // ...and are padding where every line has more; a line with still more may have either
    {"padded", "type=file;size=12;  padded name.txt", "padded name.txt", false, false, 12},
    {"padded", "type=dir;  ..", nullptr, false, false, -1},
    {"padded", "type=dir;  padded dir\r\ntype=file;size=2; \t more blanks.txt", "padded dir", true,
     false, -1},
    {"MLST form", " type=dir;modify=20200101000000; leading blank line", "leading blank line", true,
     false, -1},
    // drafts of RFC 3659 put no ";" after the last fact
    {"old draft", "type=file;size=1234 no closing semicolon", "no closing semicolon", false, false,
     1234},
    {"old draft", "type=file lone fact", "lone fact", false, false, -1},
    // proftpd with user and group names from a directory service
    {"proftpd",
     "modify=20220803180421;perm=adfrw;size=281;type=file;unique=FD02U240A37;UNIX.group=1051;"
     "UNIX.groupname=domain users;UNIX.mode=0600;UNIX.owner=1039733;UNIX.ownername=ftp; "
     ".bash_history",
     ".bash_history", false, false, 281},
    {"any", "type=file;size=1; semi;colon;name.txt", "semi;colon;name.txt", false, false, 1},
    {"any", "type=file;size=1;", nullptr, false, false, -1},
    {"any", "type=file;size=1;   ", nullptr, false, false, -1},
    {"any", "   ", nullptr, false, false, -1},
    {"any", "  no facts.txt", nullptr, false, false, -1},
    {"any", "type=file;stray;size=1; stray word", "stray word", false, false, 1},
};
