/*
 * Tests the client tree's Size and Modified columns and sorting by a click on a column head. SetUp
 * builds a temporary "vol" folder with two folders and three files, writes a one-line mount table
 * naming it, opens the main window and lists the volume item. The tests then read column texts or
 * click header sections and compare the children's order with Names.
 */
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <sys/stat.h>
#include <utime.h>

#include "gui/base/TreeItems.h"
#include "gui/main/MainDlgFixture.h"
#include "gui/trees/TreeCommands.h"
#include "support/EventWait.h"
#include "support/LocalFiles.h"
#include "support/QStringPrinter.h"
#include "support/TreeChild.h"

// The size and time columns of the client tree, and sorting by a click on a column head.

namespace {

// Child texts in row order, so each sort can be checked as a whole list.
QStringList Names(const QTreeWidgetItem* item) {
    QStringList names;
    for (int i = 0; i < item->childCount(); ++i) {
        names << item->child(i)->text(0);
    }
    return names;
}

class TreeColumnsTest : public MainDlgFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir(dir_.path()).mkpath("vol/b-folder") && QDir(dir_.path()).mkpath("vol/A-folder"));
        // Sizes and times in a different order from the names.
        MakeFile("vol/a.txt", 3000, 3'000'000);
        MakeFile("vol/B.txt", 10, 1'000'000);
        MakeFile("vol/c.txt", 200, 2'000'000);
        // Both files share one time, but y (1 byte) is smaller than x (2 bytes), so by size up y
        // comes first though x comes first by name; the last check relies on this.
        MakeFile("vol/b-folder/y", 1, 1'000'000);
        MakeFile("vol/b-folder/x", 2, 1'000'000);
        // The mount table makes vol a volume, so the refresh shows it under the root as its path
        // plus "/".
        ASSERT_TRUE(WriteLocal(dir_.filePath("mounts"),
                               QStringLiteral("/dev/sdz1 %1 ext4 rw 0 0\n").arg(Vol()).toUtf8()));
        Open("2");
        ClientTree& client = dlg_->Trees().Client();
        client.SetMountTable(dir_.filePath("mounts"));
        client.SetHomePath(Vol());
        dlg_->OnCommand(Ids::kClientRefresh);
        volume_ = ChildWithText(Tree()->topLevelItem(0), Vol() + "/");
        ASSERT_NE(volume_, nullptr);
        List(volume_);
    }

    // Writes size bytes, then sets both access and modification time to modified seconds since the
    // epoch, so the shown time can be predicted.
    void MakeFile(const char* path, int size, qint64 modified) {
        const QString file = dir_.filePath(QString::fromLatin1(path));
        ASSERT_TRUE(WriteLocal(file, QByteArray(size, 'x')));
        const utimbuf times{static_cast<time_t>(modified), static_cast<time_t>(modified)};
        ASSERT_EQ(::utime(QFile::encodeName(file).constData(), &times), 0);
    }

    // Asserts so that a listing that never ends fails here rather than in a later check.
    void List(QTreeWidgetItem* item) {
        Tree()->setCurrentItem(item);
        dlg_->Trees().Client().ListClientFolder();
        ASSERT_TRUE(WaitUntil([this] { return !dlg_->Trees().Client().IsListing(); }));
    }

    // Five pixels right of the section's left edge, at mid height, so the click lands inside that
    // column's head.
    void ClickHead(int column) {
        QHeaderView* head = Tree()->header();
        QTest::mouseClick(head->viewport(), Qt::LeftButton, {},
                          QPoint(head->sectionViewportPosition(column) + 5, head->height() / 2));
    }

    QTreeWidget* Tree() const { return dlg_->ClientTree(); }
    QString Vol() const { return dir_.filePath("vol"); }

    QTemporaryDir dir_;
    QTreeWidgetItem* volume_ = nullptr;
};

TEST_F(TreeColumnsTest, FilesShowTheirSizeAndTimeFoldersNeither) {
    EXPECT_FALSE(Tree()->isHeaderHidden());
    EXPECT_EQ(Tree()->headerItem()->text(TreeItems::kSizeColumn), "Size");
    EXPECT_EQ(Tree()->headerItem()->text(TreeItems::kModifiedColumn), "Modified");
    const QTreeWidgetItem* a = ChildWithText(volume_, "a.txt");
    ASSERT_NE(a, nullptr);
    // The size is shown with a thousands separator.
    EXPECT_EQ(a->text(TreeItems::kSizeColumn), "3,000");
    EXPECT_EQ(a->text(TreeItems::kModifiedColumn),
              QDateTime::fromSecsSinceEpoch(3'000'000).toString("yyyy-MM-dd HH:mm"));
    const QTreeWidgetItem* folder = ChildWithText(volume_, "A-folder/");
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->text(TreeItems::kSizeColumn).isEmpty());
}

TEST_F(TreeColumnsTest, AClickOnAHeadSortsFoldersStayFirst) {
    // Until a click the listing's order holds: folders, then files, by name.
    EXPECT_EQ(Names(volume_), QStringList({"A-folder/", "b-folder/", "a.txt", "B.txt", "c.txt"}));
    // Each click's expected order; a second click on the same head reverses files and folders
    // alike, while folders stay first. By size up: B.txt (10), c.txt (200), a.txt (3000).
    const struct {
        int column;
        QStringList order;
    } clicks[] = {
        {TreeItems::kSizeColumn, {"A-folder/", "b-folder/", "B.txt", "c.txt", "a.txt"}},
        {TreeItems::kSizeColumn, {"b-folder/", "A-folder/", "a.txt", "c.txt", "B.txt"}},
        {TreeItems::kModifiedColumn, {"A-folder/", "b-folder/", "B.txt", "c.txt", "a.txt"}},
        {0, {"A-folder/", "b-folder/", "a.txt", "B.txt", "c.txt"}},
        {0, {"b-folder/", "A-folder/", "c.txt", "B.txt", "a.txt"}},
    };
    for (const auto& click : clicks) {
        ClickHead(click.column);
        EXPECT_EQ(Names(volume_), click.order) << "column " << click.column;
    }

    // A folder listed later comes in the chosen order (by size, up).
    ClickHead(TreeItems::kSizeColumn);
    QTreeWidgetItem* folder = ChildWithText(volume_, "b-folder/");
    List(folder);
    // Found again by its text rather than kept from before the listing.
    folder = ChildWithText(volume_, "b-folder/");
    ASSERT_NE(folder, nullptr);
    // Waited for, since the order may settle after the listing ends.
    EXPECT_TRUE(WaitUntil([folder] { return Names(folder) == QStringList({"y", "x"}); }))
        << Names(folder).join(",").toStdString();
}

}  // namespace
