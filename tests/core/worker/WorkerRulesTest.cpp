#include <gtest/gtest.h>

#include "core/worker/WorkerHandlers.h"

TEST(WorkerRules, ImageByExtension) {
    const struct {
        const char* name;
        int image;
    } cases[] = {
        {"REPORT.TXT", 7},  {".txt", 7},
        {"page.html", 8},   {"page.HTM", 8},
        {"index.htm", 8},   {"photo.JPG", 9},
        {"a.bmp", 9},       {"b.gif", 9},
        {"c.avi", 9},       {"x.ocx", 10},
        {"letter.doc", 11}, {"book.xls", 12},
        {"book.XLSX", 12},  {".xl", 12},
        {"clip.mpg", 13},   {"song.wav", 14},
        {"song.mp3", 14},   {"help.hlp", 15},
        {"help.chm", 15},   {"README", 3},
        {"txt", 3},         {"archive.zip", 3},
        {"letter.docx", 3}, {"page.shtml", 3},
        {"x.html.bak", 3},  {"", 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ImageForFileName(QString::fromLatin1(c.name)), c.image) << c.name;
    }
}

TEST(WorkerRules, HostPathOfAnItem) {
    EXPECT_EQ(BuildHostPath({}), "/");
    EXPECT_EQ(BuildHostPath({"a/"}), "/a/");
    EXPECT_EQ(BuildHostPath({"a/", "b/"}), "/a/b/");
    EXPECT_EQ(BuildHostPath({"pub/", "x/", "r.txt"}), "/pub/x/r.txt");
    EXPECT_TRUE(IsHostFolderText("docs/"));
    EXPECT_TRUE(IsHostFolderText("old\\"));
    EXPECT_FALSE(IsHostFolderText("notes.txt"));
}

// The remove-file and create-directory rule: the path is the current directory followed
// by the returned name.
TEST(WorkerRules, NameAfterCurrentDirectory) {
    const struct {
        const char* directory;
        const char* name;
        const char* path;
    } cases[] = {
        {"/home/u", "notes.txt", "/home/u/notes.txt"}, {"/", "notes.txt", "/notes.txt"},
        {"/home/u", "/tmp/x", "/home/u/tmp/x"},        {"/home/u/", "new", "/home/u/new"},
        {"c:\\ftp\\", "new", "c:\\ftp\\new"},
    };
    for (const auto& c : cases) {
        const QString directory = QString::fromLatin1(c.directory);
        EXPECT_EQ(directory + NameAfterDirectory(directory, QString::fromLatin1(c.name)),
                  QString::fromLatin1(c.path))
            << c.directory << " " << c.name;
    }
}
