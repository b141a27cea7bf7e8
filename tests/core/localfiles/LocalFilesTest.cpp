/*
 * Runs the local file operations on real files in a temporary folder, and the desktop entry
 * helpers on plain strings and on entries written under a home and a system folder. Renames must
 * never replace anything, and deletes and folder creation must fail rather than reach further. An
 * Exec line must become an argument list where the file is exactly one argument. Lookup must
 * prefer the user's entry and read only the main section's Exec key.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/localfiles/DesktopEntry.h"
#include "core/localfiles/LocalFileOps.h"
#include "support/LocalFiles.h"
#include "support/QStringPrinter.h"

// The client commands' file operations and the reading of desktop entries.

TEST(LocalFileOpsTest, RenameNeverReplacesAnExistingFile) {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.txt");
    const QString b = dir.filePath("b.txt");
    ASSERT_TRUE(WriteLocal(a, "a"));
    ASSERT_TRUE(WriteLocal(b, "b"));
    // RenameNoReplace reports the reason through this pointer; the later calls pass none.
    int error = 0;
    EXPECT_FALSE(RenameNoReplace(a, b, &error));
    EXPECT_EQ(error, EEXIST);
    EXPECT_EQ(ReadLocal(a), QByteArray("a"));
    EXPECT_EQ(ReadLocal(b), QByteArray("b"));

    const QString c = dir.filePath("c.txt");
    EXPECT_TRUE(RenameNoReplace(a, c));
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(ReadLocal(c), QByteArray("a"));

    // Folders too, with the tree's trailing "/"; an existing empty folder is not replaced.
    ASSERT_TRUE(QDir(dir.path()).mkdir("d"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("e"));
    // Both folders exist, so the rename is refused even though e is empty, where a plain rename(2)
    // would replace an empty folder.
    EXPECT_FALSE(RenameNoReplace(dir.filePath("d") + "/", dir.filePath("e") + "/"));
    EXPECT_TRUE(RenameNoReplace(dir.filePath("d") + "/", dir.filePath("f") + "/"));
    EXPECT_TRUE(QFileInfo(dir.filePath("f")).isDir());
}

TEST(LocalFileOpsTest, RenameTargetStaysInTheItemsFolderUnlessAPathIsTyped) {
    const struct {
        const char* item;
        const char* typed;
        const char* target;
    } cases[] = {
        {"/t/a.txt", "/t/b.txt", "/t/b.txt"},
        {"/t/a.txt", "/u/b.txt", "/u/b.txt"},
        {"/t/a.txt", "b.txt", "/t/b.txt"},
        {"/t/a.txt", "sub/b.txt", "/t/sub/b.txt"},
        {"/t/old/", "new", "/t/new"},
        {"/t/old/", "/t/new/", "/t/new"},
        {"/t/a.txt", "", ""},
    };
    // A typed name without a leading slash is taken relative to the item's folder, a folder item's
    // trailing slash is dropped from the target, and an empty name gives an empty target.
    for (const auto& c : cases) {
        EXPECT_EQ(RenameTarget(c.item, c.typed), QString(c.target)) << c.item << " " << c.typed;
    }
}

TEST(LocalFileOpsTest, DeleteRemovesFilesAndOnlyEmptyFolders) {
    QTemporaryDir dir;
    ASSERT_TRUE(WriteLocal(dir.filePath("f"), "x"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("full/inner"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("empty"));
    EXPECT_TRUE(DeleteLocalItem(dir.filePath("f")));
    EXPECT_TRUE(DeleteLocalItem(dir.filePath("empty") + "/"));
    // full still holds inner, so the delete fails instead of removing the tree.
    EXPECT_FALSE(DeleteLocalItem(dir.filePath("full") + "/"));
    EXPECT_FALSE(DeleteLocalItem(dir.filePath("missing")));
    EXPECT_FALSE(QFile::exists(dir.filePath("f")));
    EXPECT_FALSE(QFile::exists(dir.filePath("empty")));
    EXPECT_TRUE(QFile::exists(dir.filePath("full/inner")));

    EXPECT_TRUE(CreateLocalDirectory(dir.filePath("made")));
    EXPECT_TRUE(QFileInfo(dir.filePath("made")).isDir());
    // A second create of the same folder fails, and a missing parent is not made along the way.
    EXPECT_FALSE(CreateLocalDirectory(dir.filePath("made")));
    EXPECT_FALSE(CreateLocalDirectory(dir.filePath("no/such/parent")));
}

// The file is always one argument of its own, however it is named, and field codes go.
TEST(DesktopEntryTest, ExecLineBecomesAnArgumentList) {
    // The name holds a space, a semicolon, a command and quotes, so any splitting of it would show
    // up as extra arguments.
    const QString file = "/tmp/a b;rm -rf ~ \"q\".html";
    const struct {
        const char* exec;
        QStringList arguments;
    } cases[] = {
        {"firefox-esr %u", {"firefox-esr", file}},
        {"/usr/bin/browser --new-window %U", {"/usr/bin/browser", "--new-window", file}},
        {"\"/opt/My Browser/run\" %f", {"/opt/My Browser/run", file}},
        {"\"/opt/q\\\"x\" --flag=100%% %i %c %k", {"/opt/q\"x", "--flag=100%", file}},
        {"browser", {"browser", file}},
        {"", {}},
        {"%u", {}},
        {"\"unterminated %u", {}},
    };
    // Quotes keep a path whole and a backslash escapes a quote inside them, %% becomes %, %i %c %k
    // are dropped, and a line without a field code still gets the file at its end. An empty line,
    // one holding only a field code, or an unclosed quote gives no arguments.
    for (const auto& c : cases) {
        EXPECT_EQ(ExecArguments(c.exec, file), c.arguments) << c.exec;
    }
}

TEST(DesktopEntryTest, FindsTheEntryAndReadsItsExecLine) {
    QTemporaryDir home;
    QTemporaryDir system;
    ASSERT_TRUE(QDir(system.path()).mkpath("applications/vendor"));
    ASSERT_TRUE(WriteLocal(system.filePath("applications/vendor/web.desktop"),
                           "[Desktop Entry]\nName=Web\nExec=web --private %u\n"
                           "[Desktop Action new]\nExec=web --new\n"));
    ASSERT_TRUE(WriteLocal(system.filePath("applications/plain.desktop"),
                           "[Desktop Action x]\nExec=wrong\n[Desktop Entry]\nExec = plain %f\n"));
    // The dash in vendor-web.desktop stands for the vendor subfolder under applications.
    const QString nested = FindDesktopEntry("vendor-web.desktop", home.path(), {system.path()});
    EXPECT_EQ(nested, system.filePath("applications/vendor/web.desktop"));
    // Only the Exec of [Desktop Entry] is read; the action's Exec after it is skipped.
    EXPECT_EQ(ReadExecLine(nested), QString("web --private %u"));
    const QString plain = FindDesktopEntry("plain.desktop", home.path(), {system.path()});
    // The action section before [Desktop Entry] is skipped, and spaces around the equals sign are
    // allowed.
    EXPECT_EQ(ReadExecLine(plain), QString("plain %f"));

    // The user's own entry comes first; names with a folder in them are refused.
    ASSERT_TRUE(QDir(home.path()).mkpath("applications"));
    ASSERT_TRUE(WriteLocal(home.filePath("applications/plain.desktop"), "[Desktop Entry]\n"));
    // The home entry is chosen even though it has no Exec line.
    EXPECT_EQ(FindDesktopEntry("plain.desktop", home.path(), {system.path()}),
              home.filePath("applications/plain.desktop"));
    EXPECT_EQ(FindDesktopEntry("../plain.desktop", home.path(), {system.path()}), QString());
    EXPECT_EQ(FindDesktopEntry("none.desktop", home.path(), {system.path()}), QString());
}
