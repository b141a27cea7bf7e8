#include <gtest/gtest.h>

#include "core/host/ListedSizes.h"

namespace {

HostListing Files(int count) {
    HostListing entries;
    for (int i = 0; i < count; ++i) {
        HostEntry entry;
        entry.name = QStringLiteral("f%1").arg(i);
        entry.size = 100 + i;
        entries.push_back(entry);
    }
    return entries;
}

// One connection lists a folder once enough downloads asked; the others wait for it or
// go on asking. Folders, links and sizes the listing does not give are not kept, and each
// account has its own.
TEST(ListedSizesTest, OneListingPerFolderOnceEnoughDownloadsAsked) {
    ListedSizes sizes;
    bool listNow = false;
    // A connection that does not yet know what the server does counts for nothing.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sizes.Find("a", "/d", "f1", false, &listNow), -1);
        EXPECT_FALSE(listNow);
    }
    for (int i = 1; i < ListedSizes::kDownloadsBeforeListing; ++i) {
        EXPECT_EQ(sizes.Find("a", "/d", "f1", true, &listNow), -1);
        EXPECT_FALSE(listNow);
    }
    EXPECT_EQ(sizes.Find("a", "/d", "f1", true, &listNow), -1);
    EXPECT_TRUE(listNow);
    // Others meanwhile ask SIZE; nobody else lists.
    EXPECT_EQ(sizes.Find("a", "/d", "f1", true, &listNow), -1);
    EXPECT_FALSE(listNow);
    HostListing entries = Files(3);
    HostEntry folder;
    folder.name = "sub";
    folder.isDirectory = true;
    folder.size = 4096;
    HostEntry link;
    link.name = "alias";
    link.isLink = true;
    link.size = 2;
    HostEntry device;
    device.name = "dev";
    entries.insert(entries.end(), {folder, link, device});
    sizes.Listed("a", "/d", entries, true);
    EXPECT_EQ(sizes.Find("a", "/d", "f1", false, &listNow), 101);
    EXPECT_EQ(sizes.Find("a", "/d", "f2", true, &listNow), 102);
    for (const char* name : {"sub", "alias", "dev", "new"}) {
        EXPECT_EQ(sizes.Find("a", "/d", name, true, &listNow), -1) << name;
        EXPECT_FALSE(listNow) << name;
    }
    EXPECT_EQ(sizes.Find("b", "/d", "f1", false, &listNow), -1);  // another account
}

// A listing that failed, or one that would pass the bound, leaves the folder to SIZE for
// good.
TEST(ListedSizesTest, AFailedOrOversizedListingIsNotTriedAgain) {
    for (const bool failed : {true, false}) {
        SCOPED_TRACE(failed ? "failed" : "oversized");
        ListedSizes sizes;
        bool listNow = false;
        for (int i = 0; i < ListedSizes::kDownloadsBeforeListing; ++i) {
            sizes.Find("a", "/d", "f1", true, &listNow);
        }
        ASSERT_TRUE(listNow);
        sizes.Listed("a", "/d", Files(failed ? 3 : int(ListedSizes::kMostSizes) + 1), !failed);
        for (int i = 0; i < 2 * ListedSizes::kDownloadsBeforeListing; ++i) {
            EXPECT_EQ(sizes.Find("a", "/d", "f1", true, &listNow), -1);
            EXPECT_FALSE(listNow);
        }
    }
}

}  // namespace
