/*
 * Tests the name rules both trees share and the single-file transfer row built from a chosen
 * client end and host end. NamePart splits only at '/', so a backslash stays part of a name on
 * either side; local folder text ends in '/', while host folder text may also end in a backslash.
 * The MakeTransferRow table pairs a direction with the two ends and gives the expected client and
 * host names, or none where there is no single file to move or where the fetched name would leave
 * the chosen folder.
 */
#include <gtest/gtest.h>

#include "core/trees/TransferRows.h"
#include "core/trees/TreeNames.h"
#include "support/QStringPrinter.h"

namespace {

using Dir = TransferDirection;

TEST(TreeRules, NamePartSplitsOnlyAtSlash) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/data/a.txt", "a.txt"}, {"pub/x/r.txt", "r.txt"},    {"r.txt", "r.txt"},       {"", ""},
        {"/data/", ""},           {"/d/a\\b.txt", "a\\b.txt"}, {"x\\b.txt", "x\\b.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NamePart(QString::fromLatin1(c.path)), QString::fromLatin1(c.name)) << c.path;
    }
    EXPECT_TRUE(IsLocalFolderText("/"));
    EXPECT_TRUE(IsLocalFolderText("data/"));
    // A trailing backslash marks a host folder but not a local one.
    EXPECT_FALSE(IsLocalFolderText("old\\"));
    EXPECT_TRUE(IsHostFolderText("old\\"));
}

TEST(TreeRules, MakeTransferRow) {
    // The host root is an empty path flagged as root; the client root uses kClientRootText with
    // the same flag.
    const TransferEnd hostRoot{QString(), true};
    const TransferEnd clientRoot{QString::fromLatin1(kClientRootText), true};
    // c and h build the same value; the two names only show which end each case fills.
    auto c = [](const char* path) { return TransferEnd{QString::fromLatin1(path), false}; };
    auto h = [](const char* path) { return TransferEnd{QString::fromLatin1(path), false}; };
    const struct {
        const char* what;
        Dir direction;
        TransferEnd client;
        TransferEnd host;
        const char* clientName;  // nullptr: no row
        const char* hostName;
    } cases[] = {
        // The designed examples, with Linux paths.
        {"file to host folder", Dir::Send, c("/data/a.txt"), h("pub/"), "/data/a.txt", "pub/a.txt"},
        {"file to host root", Dir::Send, c("/data/a.txt"), hostRoot, "/data/a.txt", "a.txt"},
        {"file to host file", Dir::Send, c("/data/a.txt"), h("pub/b.txt"), "/data/a.txt",
         "pub/b.txt"},
        {"folder to host folder", Dir::Send, c("/data/"), h("pub/"), nullptr, nullptr},
        {"host file to folder", Dir::Get, c("/in/"), h("pub/x/r.txt"), "/in/r.txt", "pub/x/r.txt"},
        {"root file to folder", Dir::Get, c("/in/"), h("r.txt"), "/in/r.txt", "r.txt"},
        {"host file to file", Dir::Get, c("/in/old.txt"), h("r.txt"), "/in/old.txt", "r.txt"},
        // Nothing to move: folders, places and roots are no sources.
        {"folder to host root", Dir::Send, c("/data/"), hostRoot, nullptr, nullptr},
        {"place to host root", Dir::Send, c("/"), hostRoot, nullptr, nullptr},
        {"folder to host file", Dir::Send, c("/data/"), h("pub/b.txt"), nullptr, nullptr},
        {"client root", Dir::Send, clientRoot, h("pub/"), nullptr, nullptr},
        {"host root to folder", Dir::Get, c("/in/"), hostRoot, nullptr, nullptr},
        {"host folder to folder", Dir::Get, c("/in/"), h("pub/"), nullptr, nullptr},
        {"host folder to file", Dir::Get, c("/in/old.txt"), h("pub\\"), nullptr, nullptr},
        {"into the client root", Dir::Get, clientRoot, h("r.txt"), nullptr, nullptr},
        // A backslash is part of a name.
        {"backslash sent", Dir::Send, c("/d/a\\b.txt"), h("pub/"), "/d/a\\b.txt", "pub/a\\b.txt"},
        {"backslash fetched", Dir::Get, c("/in/"), h("x\\b.txt"), "/in/x\\b.txt", "x\\b.txt"},
        // The local file a Get writes stays in the chosen folder.
        {"dot-dot fetched", Dir::Get, c("/in/"), h("pub/.."), nullptr, nullptr},
        {"dot fetched", Dir::Get, c("/in/"), h("."), nullptr, nullptr},
    };
    for (const auto& t : cases) {
        const std::optional<TransferRow> row = MakeTransferRow(t.direction, t.client, t.host);
        if (t.clientName == nullptr) {
            EXPECT_FALSE(row.has_value()) << t.what << ": " << row->clientName.toStdString()
                                          << " | " << row->hostName.toStdString();
            continue;
        }
        // An ASSERT here ends the whole loop at the first missing row.
        ASSERT_TRUE(row.has_value()) << t.what;
        EXPECT_EQ(row->action, t.direction == Dir::Send ? "Send" : "Get") << t.what;
        EXPECT_EQ(row->clientName, QString::fromLatin1(t.clientName)) << t.what;
        EXPECT_EQ(row->hostName, QString::fromLatin1(t.hostName)) << t.what;
    }
}

}  // namespace
