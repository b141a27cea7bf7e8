/*
 * Exercises the Delete, Rename, Open and New Directory client-file commands against a real
 * temporary folder, with a client tree built by hand. SetUp writes three text files, a folder
 * holding one file and an empty folder. It then builds tree items whose texts match what a listing
 * shows: a root, the folder's absolute path ending in "/", and folder names ending in "/". Members
 * are declared so that the tree, label and progress bar exist before the client tree wraps them,
 * and the editor pool and messenger exist before the commands object. The commands get an opener
 * lambda that only records paths, and a scripted name prompt that hands out queued answers.
 */
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "core/settings/Ids.h"
#include "gui/base/TreeItems.h"
#include "gui/editor/CFileEditorDlg.h"
#include "gui/editor/EditorPool.h"
#include "gui/localfiles/LocalFileCommands.h"
#include "gui/trees/ClientTree.h"
#include "support/LocalFiles.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedMessenger.h"
#include "support/TempSettings.h"

// Delete, Open, Rename and New Directory on a temporary folder shown in a client tree.

namespace {

class LocalFileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each file's content is its own relative name, so a later read shows which original a
        // renamed file came from.
        for (const char* file : {"a.txt", "b.txt", "c.txt", "full/f.txt"}) {
            // mkpath runs on the file's parent first, which "full/f.txt" needs; for top-level
            // files the parent is the temporary folder itself, which already exists, so mkpath
            // still succeeds.
            ASSERT_TRUE(QDir(dir_.path()).mkpath(QFileInfo(dir_.filePath(file)).path()));
            ASSERT_TRUE(WriteLocal(dir_.filePath(file), file));
        }
        ASSERT_TRUE(QDir(dir_.path()).mkdir("empty"));
        // The tree as a listing leaves it: root, the folder as a place, its items.
        root_ = TreeItems::NewItem("My Computer", 0, images_);
        tree_.addTopLevelItem(root_);
        // The folder is added with a trailing slash, the same form that marks "empty/" and "full/"
        // as folders below.
        place_ = Add(root_, dir_.path() + "/");
        for (const char* text : {"empty/", "full/", "a.txt", "b.txt", "c.txt"}) {
            Add(place_, text);
        }
        // Item searches recursively, so "f.txt" becomes the child of "full/" and stands for
        // full/f.txt on disk.
        Add(Item("full/"), "f.txt");
        tree_.setCurrentItem(place_);
        // The place gets an explicit Unchecked state so that the folder itself is not among the
        // checked items a command works through.
        place_->setCheckState(0, Qt::Unchecked);
        // The prompt records every old name in asked_, so tests can check which items were asked
        // about and in what order. It returns 1 with the next queued name, or 2 once names_ is
        // empty.
        commands_.SetAskName([this](const QString& oldName, QString& newName) {
            asked_ << oldName;
            if (names_.isEmpty()) {
                return 2;
            }
            newName = names_.takeFirst();
            return 1;
        });
    }

    QTreeWidgetItem* Add(QTreeWidgetItem* parent, const QString& text) {
        QTreeWidgetItem* item = TreeItems::NewItem(text, 0, images_);
        parent->addChild(item);
        return item;
    }
    // Returns the first exact match anywhere in the tree, or nullptr if there is none. Every text
    // used here occurs once.
    QTreeWidgetItem* Item(const QString& text) const {
        const auto found = tree_.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    void Check(std::initializer_list<const char*> texts) {
        for (const char* text : texts) {
            Item(text)->setCheckState(0, Qt::Checked);
        }
    }
    bool Checked(const char* text) const { return TreeItems::IsChecked(Item(text)); }
    // Resolves a relative name against the temporary folder and is true for files and folders
    // alike.
    bool Exists(const QString& name) const { return QFileInfo::exists(dir_.filePath(name)); }

    QTemporaryDir dir_;
    std::vector<QIcon> images_;
    QTreeWidget tree_;
    QLabel status_;
    QProgressBar progress_;
    // Takes the addresses of tree_, status_ and progress_. Declaration order guarantees these are
    // constructed first.
    ClientTree client_{&tree_, &status_, &progress_, images_};
    TempSettings settings_;
    ScriptedMessenger messenger_;
    EditorPool editors_{settings_.Store(), messenger_};
    QStringList opened_;
    LocalFileCommands commands_{client_,
                                editors_,
                                [this](const QString& path) {
                                    opened_ << path;
                                    return true;
                                },
                                messenger_,
                                &status_,
                                &progress_};
    QTreeWidgetItem* root_ = nullptr;
    QTreeWidgetItem* place_ = nullptr;
    QStringList asked_;
    QStringList names_;
};

}  // namespace

// A file and an empty folder go and are unchecked; a folder whose files go in the same
// walk stays checked until the next Delete; No deletes nothing.
TEST_F(LocalFileCommandsTest, DeleteRemovesCheckedFilesAndEmptyFolders) {
    Check({"a.txt", "empty/", "full/", "f.txt"});
    tree_.setCurrentItem(Item("b.txt"));
    messenger_.Script({kResultNo});
    // After No nothing is deleted, yet the current item b.txt ends up checked and the place
    // becomes current, as the expectations below show.
    commands_.DeleteClientItems();
    EXPECT_EQ(messenger_.Texts(), QStringList{"Delete selected client file(s)?"});
    EXPECT_TRUE(Exists("b.txt"));
    EXPECT_TRUE(Checked("b.txt"));
    EXPECT_EQ(tree_.currentItem(), place_);
    // b.txt is unchecked by hand so that the second Delete leaves it on disk.
    Item("b.txt")->setCheckState(0, Qt::Unchecked);

    commands_.DeleteClientItems();
    EXPECT_FALSE(Exists("a.txt"));
    EXPECT_FALSE(Exists("empty"));
    EXPECT_FALSE(Exists("full/f.txt"));
    // "full" survives because it still held f.txt when it was visited in the same walk. It stays
    // checked so the next Delete can take it.
    EXPECT_TRUE(Exists("full"));
    EXPECT_FALSE(Checked("a.txt"));
    EXPECT_FALSE(Checked("empty/"));
    EXPECT_TRUE(Checked("full/"));
    EXPECT_TRUE(Exists("b.txt"));
    EXPECT_EQ(status_.text(), "...");

    // The current item counts as selected, so making the now-empty folder current is enough for
    // the third Delete to remove it.
    tree_.setCurrentItem(Item("full/"));
    commands_.DeleteClientItems();
    EXPECT_FALSE(Exists("full"));
}

// Rename never replaces a file; a bare new name stays in the item's folder.
TEST_F(LocalFileCommandsTest, RenameKeepsExistingFilesAndTheItemsFolder) {
    Check({"b.txt"});
    tree_.setCurrentItem(Item("a.txt"));  // the current item is checked too
    // The first answer names the existing c.txt, which must not be overwritten. The second is a
    // bare name, which lands in b.txt's folder.
    names_ << dir_.filePath("c.txt") << "moved.txt";
    commands_.RenameClientItems();
    // The current item a.txt is asked about before the checked b.txt.
    EXPECT_EQ(asked_, (QStringList{dir_.filePath("a.txt"), dir_.filePath("b.txt")}));
    EXPECT_EQ(ReadLocal(dir_.filePath("a.txt")), QByteArray("a.txt"));
    EXPECT_EQ(ReadLocal(dir_.filePath("c.txt")), QByteArray("c.txt"));
    EXPECT_EQ(ReadLocal(dir_.filePath("moved.txt")), QByteArray("b.txt"));
    EXPECT_FALSE(Exists("b.txt"));
}

// Two checked files and one free editor: No loads the first into the editor, the second
// stays checked; Yes hands a file to the desktop's application.
TEST_F(LocalFileCommandsTest, OpenUsesTheFreeEditorOrTheDefaultApplication) {
    editors_.Build(1, nullptr);
    Check({"a.txt", "b.txt"});
    place_->setCheckState(0, Qt::Unchecked);
    tree_.setCurrentItem(Item("a.txt"));
    // No declines the default application, so the first checked file goes to the one free editor.
    // The second file has no editor left and stays checked.
    messenger_.Script({kResultNo});
    commands_.OpenClientItems();
    EXPECT_EQ(messenger_.Texts(), QStringList{"Open This File with the Default Local Appliation?"});
    EXPECT_EQ(editors_.Editor(0)->LocalPath(), dir_.filePath("a.txt"));
    EXPECT_FALSE(Checked("a.txt"));
    EXPECT_TRUE(Checked("b.txt"));
    EXPECT_TRUE(opened_.isEmpty());

    // With the editor closed and Yes scripted, b.txt goes to the recording opener instead of the
    // editor.
    editors_.Editor(0)->CloseEditor();
    tree_.setCurrentItem(Item("b.txt"));
    messenger_.Script({kResultYes});
    commands_.OpenClientItems();
    EXPECT_EQ(opened_, QStringList{dir_.filePath("b.txt")});
    EXPECT_FALSE(Checked("b.txt"));
}

TEST_F(LocalFileCommandsTest, NewDirectoryCreatesTheTypedPath) {
    names_ << dir_.filePath("made") << dir_.filePath("no/such/parent");
    commands_.NewClientDirectory();
    commands_.NewClientDirectory();
    // The first prompt's old name is the process's current directory.
    EXPECT_EQ(asked_.value(0), QDir::currentPath());
    EXPECT_TRUE(QFileInfo(dir_.filePath("made")).isDir());
    // A path whose parents are missing is not created, and no message is shown for it.
    EXPECT_FALSE(Exists("no"));
    EXPECT_TRUE(messenger_.Texts().isEmpty());
}
