/*
 * Tests where a whole folder goes when sent or fetched, the rows a local folder walk turns into,
 * and the walk below a host folder that turns listings into Get rows. Small helpers build
 * HostEntry values (folders with an optional unique fact, plain files, links) and flatten rows
 * into "action|client|host" strings, so each expectation is one list comparison. The
 * HostFolderWalk tests drive the walk in the order a caller must: StartOk, then NextFolder to take
 * a folder, then Listed or ListingFailed to report on that folder, and finally Done and counts()
 * to read the outcome.
 */
#include <QDateTime>

#include <gtest/gtest.h>

#include "core/trees/FolderRows.h"
#include "core/trees/HostFolderWalk.h"
#include "support/QStringPrinter.h"

// Where whole folders go, and the rows a walk below a host folder makes from listings.

namespace {

// Joins each row's action, client name and host name with '|' so that whole row lists compare as
// QStringLists; an empty client name shows as "||", as in the NewHostDir rows.
QStringList Texts(const std::vector<TransferRow>& rows) {
    QStringList texts;
    for (const TransferRow& row : rows) {
        texts << row.action + "|" + row.clientName + "|" + row.hostName;
    }
    return texts;
}

// A folder entry; unique is the fact the walk uses to recognise a folder it has met before, and
// the empty default gives the folder none.
HostEntry Folder(const QString& name, const QString& unique = QString()) {
    HostEntry entry;
    entry.name = name;
    entry.isDirectory = true;
    entry.unique = unique;
    return entry;
}

HostEntry File(const QString& name) {
    HostEntry entry;
    entry.name = name;
    return entry;
}

// toFolder sets isDirectory, so one helper stands for a link to a folder or a link to a file.
HostEntry Link(const QString& name, bool toFolder) {
    HostEntry entry;
    entry.name = name;
    entry.isLink = true;
    entry.isDirectory = toFolder;
    return entry;
}

// Traced from the cases: client "/home/u/docs/" with host file "pub/x/readme.txt" goes into that
// file's folder under the client folder's name, "pub/x/docs/"; a client path without its trailing
// slash still gives "docs/"; the root "/" and the client root text give no destination.
TEST(FolderRowsTest, WhereAWholeFolderGoes) {
    const struct {
        TransferEnd client;
        TransferEnd host;
        const char* sendTo;  // nullptr: nothing is sent
    } cases[] = {
        {{"/home/u/docs/", false}, {"", true}, "docs/"},
        {{"/home/u/docs/", false}, {"pub/", false}, "pub/docs/"},
        {{"/home/u/docs/", false}, {"pub/x/readme.txt", false}, "pub/x/docs/"},
        {{"/home/u/docs", false}, {"readme.txt", false}, "docs/"},
        {{"/", false}, {"pub/", false}, nullptr},
        {{"My Computer", true}, {"pub/", false}, nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<QString> to = HostFolderForSend(c.client, c.host);
        SCOPED_TRACE(c.client.path.toStdString() + " to " + c.host.path.toStdString());
        if (c.sendTo == nullptr) {
            EXPECT_FALSE(to.has_value());
        } else {
            // value_or keeps a missing value from throwing and prints it readably in the failure.
            EXPECT_EQ(to.value_or("<none>"), QString::fromLatin1(c.sendTo));
        }
    }
    // A folder path is kept as it is, a file path gives its folder, and the client root gives
    // nothing.
    EXPECT_EQ(LocalFolderForGet({"/home/u/dl/", false}).value_or("<none>"), "/home/u/dl/");
    EXPECT_EQ(LocalFolderForGet({"/home/u/dl/a.txt", false}).value_or("<none>"), "/home/u/dl/");
    EXPECT_FALSE(LocalFolderForGet({"My Computer", true}).has_value());
}

// Each entry is a relative path with a folder flag: a folder becomes a NewHostDir row with an
// empty client name and a host path ending in '/', a file becomes a Send row joining the local
// root and the host folder; rows keep the entries' order.
TEST(FolderRowsTest, SendRowsMakeEachFolderAndSendEachFile) {
    const std::vector<LocalFolderWalk::Entry> entries = {
        {"sub", true}, {"top.txt", false}, {"sub/deep", true}, {"sub/deep/a b.txt", false}};
    EXPECT_EQ(Texts(SendFolderRows("/home/u/docs/", "pub/docs/", entries)),
              QStringList({"NewHostDir||pub/docs/sub/", "Send|/home/u/docs/top.txt|pub/docs/top.txt",
                           "NewHostDir||pub/docs/sub/deep/",
                           "Send|/home/u/docs/sub/deep/a b.txt|pub/docs/sub/deep/a b.txt"}));
}

TEST(HostFolderWalkTest, LevelByLevelLinksToFoldersAndFoldersMetBeforeAreNotFollowed) {
    // "u0" is the start folder's unique fact, so the "loop" entry listed later with "u0" is known
    // as the start folder and is not queued.
    HostFolderWalk walk("pub/tree/", "/home/u/dl/", "u0");
    ASSERT_TRUE(walk.StartOk());
    HostFolderWalk::Folder top;
    ASSERT_TRUE(walk.NextFolder(&top));
    EXPECT_EQ(top.hostPath, "pub/tree/");
    // The local path has no trailing slash: it is the local folder plus the host folder's last
    // name.
    EXPECT_EQ(top.localPath, "/home/u/dl/tree");
    EXPECT_FALSE(walk.Done());

    // A link the listing shows as a link, and one a server shows as the folder it leads
    // to, recognised by the folder's unique fact.
    EXPECT_EQ(Texts(walk.Listed(top, {Folder("a", "u1"), File("one.txt"), Link("up", true),
                                      Link("alias.txt", false), Folder("b", "u2"),
                                      Folder("loop", "u0")})),
              QStringList({"Get|/home/u/dl/tree/one.txt|pub/tree/one.txt",
                           "Get|/home/u/dl/tree/alias.txt|pub/tree/alias.txt"}));
    // Of the six entries only the two files become rows; "alias.txt" is a link to a file and is
    // fetched, while "up" (a link to a folder) and "loop" are skipped, and a and b are queued.
    HostFolderWalk::Folder a;
    HostFolderWalk::Folder b;
    ASSERT_TRUE(walk.NextFolder(&a));
    // Both queued folders are handed out before either is reported on, and a third NextFolder
    // gives false because nothing is waiting.
    ASSERT_TRUE(walk.NextFolder(&b));  // both levels' folders may be listed side by side
    EXPECT_FALSE(walk.NextFolder(&top));
    EXPECT_EQ(b.hostPath, "pub/tree/b/");
    EXPECT_EQ(b.localPath, "/home/u/dl/tree/b");
    // "again" carries u1, the fact of folder a, so it is skipped as a folder met before and gives
    // no row.
    EXPECT_TRUE(Texts(walk.Listed(b, {Folder("again", "u1")})).isEmpty());
    // Reporting the failed listing of a is what lets Done turn true, since a was the last folder
    // still out.
    walk.ListingFailed(a);
    EXPECT_TRUE(walk.Done());
    // Links skipped are "up", "loop" and "again"; folders are a and b; files are one.txt and
    // alias.txt; the one unreadable folder is a.
    const FolderWalkCounts& counts = walk.counts();
    EXPECT_EQ(counts.files, 2);
    EXPECT_EQ(counts.folders, 2);
    EXPECT_EQ(counts.linksSkipped, 3);
    EXPECT_EQ(counts.unreadableFolders, 1);
    EXPECT_FALSE(counts.stoppedAtLimit);
}

TEST(HostFolderWalkTest, NamesWithoutALocalPathAreCountedAndTheBoundStopsTheWalk) {
    // The fourth argument is the entry bound, here 4, and the start folder has no unique fact.
    HostFolderWalk walk("tree/", "/dl/", QString(), 4);
    HostFolderWalk::Folder top;
    ASSERT_TRUE(walk.NextFolder(&top));
    // A NUL in a name cannot become a local path, so the entry gives no row and is counted in
    // namesDropped.
    HostEntry nul = File(QStringLiteral("bad") + QChar(u'\0'));
    // The bound of 4 is reached before "c", so "c" gets no row and stoppedAtLimit is set.
    EXPECT_EQ(Texts(walk.Listed(top, {nul, Folder("sub"), File("a"), File("b"), File("c")})),
              QStringList({"Get|/dl/tree/a|tree/a", "Get|/dl/tree/b|tree/b"}));
    EXPECT_EQ(walk.counts().namesDropped, 1);
    EXPECT_TRUE(walk.counts().stoppedAtLimit);
    // The folders still waiting are not listed once the bound is reached.
    EXPECT_FALSE(walk.NextFolder(&top));
    EXPECT_TRUE(walk.Done());

    // A host folder of ".." is refused at start.
    EXPECT_FALSE(HostFolderWalk("..", "/dl/").StartOk());
}

}  // namespace
