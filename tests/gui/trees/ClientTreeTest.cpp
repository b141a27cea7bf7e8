/*
 * Builds a real temporary folder tree with a home folder and a volume that holds folders, files,
 * two links and a named pipe, plus a private mount table. It hands a shown QTreeWidget, a status
 * label and a progress bar to ClientTree, then checks what listings, toggles and mouse clicks do
 * to the tree. SetUp loads the places before each test, so every test starts with the root holding
 * "/", home and the volume, none of them listed yet. List and ClickAt both wait until IsListing
 * turns false, so no test reads a tree that a listing is still filling. The queue command given to
 * ClientTree only counts its calls in queued_, which the click tests read.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/trees/TreeNames.h"
#include "gui/base/IconLibrary.h"
#include "gui/base/TreeItems.h"
#include "gui/trees/ClientTree.h"
#include "support/EventWait.h"
#include "support/LocalFiles.h"
#include "support/QStringPrinter.h"

namespace {

// "text:image" of each child, in tree order.
QStringList Children(const QTreeWidgetItem* item) {
    // Each entry joins the column 0 text with the number TreeItems::Image gives, so a whole
    // listing is compared in one assertion; a folder item "docs/" with image 2 yields "docs/:2".
    QStringList children;
    for (int i = 0; i < item->childCount(); ++i) {
        children << QStringLiteral("%1:%2")
                        .arg(item->child(i)->text(0))
                        .arg(TreeItems::Image(item->child(i)));
    }
    return children;
}

// Returns the first child whose column 0 text equals text exactly, or nullptr when none matches or
// when item is itself null, so a lookup on a missing Root() gives null instead of crashing.
QTreeWidgetItem* Child(const QTreeWidgetItem* item, const QString& text) {
    for (int i = 0; item != nullptr && i < item->childCount(); ++i) {
        if (item->child(i)->text(0) == text) {
            return item->child(i);
        }
    }
    return nullptr;
}

// A client tree in a shown window whose places are "/", a home folder and a volume
// (from a mount table of its own) holding folders, files and special files.
class ClientTreeTest : public ::testing::Test {
protected:
    // A failed ASSERT here ends SetUp at once, and gtest then skips the test body.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QDir root(dir_.path());
        // Parents come before their children in this list because QDir::mkdir makes one level at a
        // time.
        for (const char* folder : {"home", "vol", "vol/docs", "vol/docs/deep", "vol/Alpha"}) {
            ASSERT_TRUE(root.mkdir(QString::fromLatin1(folder)));
        }
        // The dot file and the upper-case extensions feed the order and the image numbers checked
        // in ListingShowsFoldersThenFilesSortedWithImages.
        for (const char* file :
             {"vol/Readme.TXT", "vol/page.HTML", "vol/archive.zip", "vol/.hidden", "vol/docs/a.txt",
              "vol/docs/b.doc", "vol/docs/deep/c.txt"}) {
            ASSERT_TRUE(WriteLocal(Path(file), "x"));
        }
        // link.zip points to a file that exists, broken points to nothing, so only the first of
        // the two links resolves.
        ASSERT_TRUE(QFile::link(Path("vol/archive.zip"), Path("vol/link.zip")));
        ASSERT_TRUE(QFile::link(Path("vol/missing"), Path("vol/broken")));
        // The named pipe and the broken link are both absent from the volume's listing in
        // ListingShowsFoldersThenFilesSortedWithImages.
        ASSERT_EQ(::mkfifo(QFile::encodeName(Path("vol/fifo")).constData(), 0600), 0);
        // Two mounts are named, the volume as ext4 and /proc as proc, yet the root's places hold
        // only "/", home and the volume.
        ASSERT_TRUE(WriteLocal(Path("mounts"),
                               QStringLiteral("/dev/sdz1 %1 ext4 rw 0 0\nproc /proc proc rw 0 0\n")
                                   .arg(Path("vol"))
                                   .toUtf8()));

        // The tree fills the 400 by 600 window so the rows the tests click lie inside its
        // viewport.
        window_.resize(400, 600);
        tree_ = new QTreeWidget(&window_);
        tree_->setGeometry(0, 0, 400, 600);
        tree_->setHeaderHidden(true);
        tree_->setIconSize(QSize(16, 16));
        status_ = new QLabel(&window_);
        progress_ = new QProgressBar(&window_);
        images_ = IconLibrary::SharedImageList();
        client_ = std::make_unique<ClientTree>(tree_, status_, progress_, images_);
        client_->SetMountTable(Path("mounts"));
        client_->SetHomePath(Path("home"));
        // Counts each call of the queue command: DoubleClickListsTogglesAndQueues expects exactly
        // one, ClickRules none.
        client_->SetQueueCommand([this] { ++queued_; });
        window_.show();
        // Clicks go to this window's tree viewport, so the window must be shown and exposed before
        // the places are loaded and any test runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        // Fills the root with the places only; none of them is listed, so each test lists what it
        // needs.
        client_->LoadDriveList();
    }

    QString Path(const char* relative) const {
        return dir_.filePath(QString::fromLatin1(relative));
    }
    QTreeWidgetItem* Root() const { return tree_->topLevelItem(0); }
    // A place item's text is its full path with a trailing slash, as PlacesUnderTheRoot checks.
    QTreeWidgetItem* Volume() const { return Child(Root(), Path("vol") + "/"); }

    // ListClientFolder works on the current item, so the item is made current first, then the test
    // waits for the listing to end.
    void List(QTreeWidgetItem* item) {
        tree_->setCurrentItem(item);
        client_->ListClientFolder();
        ASSERT_TRUE(WaitUntil([this] { return !client_->IsListing(); })) << "listing never ended";
    }

    // Clicks at x in the item's row, and lets a listing it starts finish.
    void ClickAt(QTreeWidgetItem* item, int x, bool doubleClick = false) {
        // Keeping the row's vertical centre while choosing x lets one row be hit at its left edge,
        // its expand arrow or its text.
        const QRect row = tree_->visualItemRect(item);
        const QPoint at(x, row.center().y());
        QTest::mouseClick(tree_->viewport(), Qt::LeftButton, {}, at);
        if (doubleClick) {
            // What a window system sends for the second press of a double click.
            QMouseEvent second(QEvent::MouseButtonDblClick, at, tree_->viewport()->mapToGlobal(at),
                               Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            // sendEvent delivers the double-click event at once, ahead of the release that ends
            // the gesture.
            QApplication::sendEvent(tree_->viewport(), &second);
            QTest::mouseRelease(tree_->viewport(), Qt::LeftButton, {}, at);
        }
        // The wait also holds when the click starts no listing, since IsListing is then already
        // false.
        ASSERT_TRUE(WaitUntil([this] { return !client_->IsListing(); }));
    }

    // Holds every file of one test and removes them all when the fixture is destroyed.
    QTemporaryDir dir_;
    QWidget window_;
    // Owned by window_ as its child; the fixture keeps only the pointer.
    QTreeWidget* tree_ = nullptr;
    QLabel* status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    std::vector<QIcon> images_;
    // Declared last so it is destroyed first, before window_ deletes the tree, label and bar whose
    // pointers ClientTree was given.
    std::unique_ptr<ClientTree> client_;
    int queued_ = 0;
};

TEST_F(ClientTreeTest, PlacesUnderTheRoot) {
    ASSERT_EQ(tree_->topLevelItemCount(), 1);
    EXPECT_EQ(Root()->text(0), QStringLiteral("My Computer"));
    EXPECT_EQ(TreeItems::Image(Root()), 0);
    EXPECT_EQ(Root()->flags() & Qt::ItemIsUserCheckable, Qt::ItemIsUserCheckable);
    // Each place has image 1, and the order is "/", home, then the volume.
    EXPECT_EQ(Children(Root()), QStringList({"/:1", Path("home") + "/:1", Path("vol") + "/:1"}));
    EXPECT_TRUE(Root()->isExpanded());
    EXPECT_EQ(tree_->currentItem(), Root());
    EXPECT_EQ(status_->text(), QStringLiteral("..."));
    EXPECT_EQ(ClientTree::ClientPath(Root()), QStringLiteral("My Computer"));
    EXPECT_EQ(ClientTree::LocalPath(Root()), QString()) << "the root names no local file";
}

// Folders come first, then files in an order that ignores case ("page.HTML" before "Readme.TXT");
// the broken link and the pipe get no rows.
TEST_F(ClientTreeTest, ListingShowsFoldersThenFilesSortedWithImages) {
    QTreeWidgetItem* volume = Volume();
    ASSERT_NE(volume, nullptr);
    List(volume);
    EXPECT_EQ(Children(volume), QStringList({"Alpha/:2", "docs/:2", ".hidden:3", "archive.zip:3",
                                             "link.zip:3", "page.HTML:8", "Readme.TXT:7"}));
    EXPECT_TRUE(volume->isExpanded());
    EXPECT_EQ(status_->text(), QStringLiteral("..."));
    EXPECT_EQ(progress_->maximum(), 100);

    QTreeWidgetItem* docs = Child(volume, "docs/");
    List(docs);
    QTreeWidgetItem* deep = Child(docs, "deep/");
    List(deep);
    // ClientPath gives a file's full path and a folder's full path with its trailing slash.
    EXPECT_EQ(ClientTree::ClientPath(Child(deep, "c.txt")), Path("vol/docs/deep/c.txt"));
    EXPECT_EQ(ClientTree::ClientPath(docs), Path("vol/docs") + "/");

    // Listing again rebuilds the children: their checks are gone.
    Child(docs, "a.txt")->setCheckState(0, Qt::Checked);
    List(docs);
    EXPECT_EQ(Children(docs), QStringList({"deep/:2", "a.txt:7", "b.doc:11"}));
    EXPECT_FALSE(TreeItems::IsChecked(Child(docs, "a.txt")));

    // A file is not listed, a vanished folder lists nothing.
    const int before = volume->childCount();
    // Listing a file item changes nothing, so the volume's child count before and after must
    // match.
    List(Child(volume, "archive.zip"));
    EXPECT_EQ(volume->childCount(), before);
    // Alpha/ stays in the tree after its folder is removed from disk, and listing it then yields
    // no children.
    ASSERT_TRUE(QDir(Path("vol/Alpha")).removeRecursively());
    List(Child(volume, "Alpha/"));
    EXPECT_EQ(Child(volume, "Alpha/")->childCount(), 0);
}

// Toggling docs checks docs and its own two files but neither the subfolder deep nor deep's file;
// a second toggle clears the same three.
TEST_F(ClientTreeTest, ToggleMarksAFolderAndItsOwnFiles) {
    List(Volume());
    QTreeWidgetItem* docs = Child(Volume(), "docs/");
    List(docs);
    QTreeWidgetItem* deep = Child(docs, "deep/");
    List(deep);
    tree_->setCurrentItem(docs);
    // One character per item, x for checked and - for not, in the order docs, a.txt, b.doc, deep,
    // c.txt.
    auto states = [&] {
        QString s;
        for (QTreeWidgetItem* item :
             {docs, Child(docs, "a.txt"), Child(docs, "b.doc"), deep, Child(deep, "c.txt")}) {
            s += TreeItems::IsChecked(item) ? QLatin1Char('x') : QLatin1Char('-');
        }
        return s;
    };
    client_->ToggleClientSelection();
    EXPECT_EQ(states(), QStringLiteral("xxx--"));
    client_->ToggleClientSelection();
    EXPECT_EQ(states(), QStringLiteral("-----"));
}

TEST_F(ClientTreeTest, ClickRules) {
    List(Volume());
    QTreeWidgetItem* docs = Child(Volume(), "docs/");
    // The expand arrow sits in the indentation left of the row's rect, so half an indentation left
    // of that rect lands on it.
    const int indent = tree_->indentation();
    const int textX = TreeItems::TextRect(tree_, docs).center().x();
    // Keeps the text's centre clearly right of the edge click at x 10, so the two clicks hit
    // different parts of the row.
    ASSERT_GT(textX, 24);

    // Near the left edge a folder's row lists nothing.
    ClickAt(docs, 10);
    // The click made docs current but listed nothing.
    EXPECT_EQ(docs->childCount(), 0);
    EXPECT_EQ(tree_->currentItem(), docs);
    // Its text lists it.
    ClickAt(docs, textX);
    EXPECT_EQ(docs->childCount(), 3);
    // Its expand arrow only closes and opens it: the children and their checks stay.
    Child(docs, "a.txt")->setCheckState(0, Qt::Checked);
    ClickAt(docs, tree_->visualItemRect(docs).left() - indent / 2);
    EXPECT_FALSE(docs->isExpanded());
    ClickAt(docs, tree_->visualItemRect(docs).left() - indent / 2);
    EXPECT_TRUE(docs->isExpanded());
    EXPECT_TRUE(TreeItems::IsChecked(Child(docs, "a.txt")));
    // A file lists nothing.
    QTreeWidgetItem* file = Child(Volume(), "Readme.TXT");
    ClickAt(file, TreeItems::TextRect(tree_, file).center().x());
    EXPECT_EQ(tree_->currentItem(), file);
    EXPECT_EQ(file->childCount(), 0);

    // The root lists even near the edge: the places are loaded anew, their checks lost.
    Volume()->setCheckState(0, Qt::Checked);
    ClickAt(Root(), 22);
    EXPECT_FALSE(TreeItems::IsChecked(Volume()));
    EXPECT_EQ(Volume()->childCount(), 0);
    // No single click calls the queue command.
    EXPECT_EQ(queued_, 0);
}

// One double click on a folder's text lists it, checks it with its own files but not its
// subfolder, and calls the queue command exactly once.
TEST_F(ClientTreeTest, DoubleClickListsTogglesAndQueues) {
    List(Volume());
    QTreeWidgetItem* docs = Child(Volume(), "docs/");
    ClickAt(docs, TreeItems::TextRect(tree_, docs).center().x(), true);
    ASSERT_EQ(docs->childCount(), 3);
    EXPECT_TRUE(TreeItems::IsChecked(docs));
    EXPECT_TRUE(TreeItems::IsChecked(Child(docs, "a.txt")));
    EXPECT_TRUE(TreeItems::IsChecked(Child(docs, "b.doc")));
    EXPECT_FALSE(TreeItems::IsChecked(Child(docs, "deep/")));
    EXPECT_EQ(queued_, 1);
}

}  // namespace
