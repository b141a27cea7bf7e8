#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>

#include "core/queue/QueueModel.h"
#include "core/trees/TreeNames.h"
#include "gui/base/TreeItems.h"
#include "gui/main/MainDlgFixture.h"
#include "gui/trees/TreeCommands.h"
#include "gui/trees/TreeDrops.h"
#include "support/DragAndDrop.h"
#include "support/EventWait.h"
#include "support/LocalFiles.h"
#include "support/QStringPrinter.h"

// Queueing from the trees through the main window: a client tree over a real folder, a
// host tree filled as a host search fills it.

namespace {

QTreeWidgetItem* Child(const QTreeWidgetItem* item, const QString& text) {
    for (int i = 0; item != nullptr && i < item->childCount(); ++i) {
        if (item->child(i)->text(0) == text) {
            return item->child(i);
        }
    }
    return nullptr;
}

class TreeQueueingTest : public MainDlgFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QDir root(dir_.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("vol/docs")));
        for (const char* file : {"vol/a.txt", "vol/b.txt", "vol/docs/c.txt", "vol/docs/d.txt"}) {
            ASSERT_TRUE(WriteLocal(dir_.filePath(QString::fromLatin1(file)), "x"));
        }
        ASSERT_TRUE(WriteLocal(dir_.filePath("mounts"),
                               QStringLiteral("/dev/sdz1 %1 ext4 rw 0 0\n").arg(Vol()).toUtf8()));
        Open("2");
        ClientTree& client = dlg_->Trees().Client();
        client.SetMountTable(dir_.filePath("mounts"));
        client.SetHomePath(dir_.filePath("vol"));  // the same folder: listed once
        dlg_->OnCommand(Ids::kClientRefresh);
        volume_ = Child(ClientRoot(), Vol() + "/");
        ASSERT_NE(volume_, nullptr);
        List(volume_);
        List(Child(volume_, "docs/"));

        // The host tree as a search of the root and of pub/ and pub/x/ leaves it.
        dlg_->ShowDisconnected();
        QTreeWidgetItem* hostRoot = dlg_->HostTree()->topLevelItem(0);
        const auto& images = dlg_->ImageList();
        for (const char* text : {"pub/", "r.txt", "s.txt"}) {
            hostRoot->addChild(TreeItems::NewItem(QString::fromLatin1(text), 3, images));
        }
        QTreeWidgetItem* pub = Child(hostRoot, "pub/");
        for (const char* text : {"x/", "b.txt"}) {
            pub->addChild(TreeItems::NewItem(QString::fromLatin1(text), 3, images));
        }
        Child(pub, "x/")->addChild(TreeItems::NewItem(QStringLiteral("r.txt"), 7, images));
        Child(pub, "x/")->addChild(TreeItems::NewItem(QStringLiteral("..\\q.txt"), 7, images));
        messenger_.Clear();
    }

    QString Vol() const { return dir_.filePath("vol"); }
    QTreeWidgetItem* ClientRoot() const { return dlg_->ClientTree()->topLevelItem(0); }
    QTreeWidgetItem* HostRoot() const { return dlg_->HostTree()->topLevelItem(0); }
    QTreeWidgetItem* HostItem(const QString& path) const {
        QTreeWidgetItem* item = HostRoot();
        for (const QString& part : path.split('|')) {
            item = Child(item, part);
        }
        return item;
    }
    QTreeWidgetItem* ClientItem(const QString& path) const {
        QTreeWidgetItem* item = volume_;
        for (const QString& part : path.split('|')) {
            item = Child(item, part);
        }
        return item;
    }

    void List(QTreeWidgetItem* item) {
        dlg_->ClientTree()->setCurrentItem(item);
        dlg_->Trees().Client().ListClientFolder();
        ASSERT_TRUE(WaitUntil([this] { return !dlg_->Trees().Client().IsListing(); }));
    }

    static void Check(QTreeWidgetItem* item) { item->setCheckState(0, Qt::Checked); }

    QStringList Rows() const {
        QStringList rows;
        const QueueModel& queue = dlg_->Queue();
        for (int row = 0; row < queue.ItemCount(); ++row) {
            rows << QStringList{queue.ItemText(row, 0), queue.ItemText(row, 1),
                                queue.ItemText(row, 2), queue.ItemText(row, 3)}
                        .join('|');
        }
        return rows;
    }

    // Every checked item of a tree, by text.
    static QStringList CheckedTexts(QTreeWidget* tree) {
        QStringList texts;
        for (QTreeWidgetItemIterator it(tree, QTreeWidgetItemIterator::Checked); *it; ++it) {
            texts << (*it)->text(0);
        }
        return texts;
    }

    QTemporaryDir dir_;
    QTreeWidgetItem* volume_ = nullptr;
};

TEST_F(TreeQueueingTest, SendRowsIntoAHostFolderTheRootAndAFile) {
    // A folder toggled with its files goes whole, its files with it: the host folder is
    // made first, the files below it follow as the folder is read.
    dlg_->ClientTree()->setCurrentItem(ClientItem("docs/"));
    dlg_->OnCommand(Ids::kClientToggleSelect);
    Check(ClientItem("a.txt"));
    Check(ClientRoot());  // "My Computer" names no file
    dlg_->HostTree()->setCurrentItem(HostItem("pub/"));
    dlg_->ClientTree()->setCurrentItem(ClientItem("a.txt"));
    dlg_->OnCommand(Ids::kClientQueue);
    ASSERT_TRUE(WaitUntil([this] { return !dlg_->Trees().Folders().IsBusy(); }));
    EXPECT_TRUE(messenger_.Texts().isEmpty()) << messenger_.Texts().join("\n").toStdString();
    EXPECT_EQ(Rows(), QStringList({"Pending|NewHostDir||pub/docs/",
                                   "Pending|Send|" + Vol() + "/a.txt|pub/a.txt",
                                   "Pending|Send|" + Vol() + "/docs/c.txt|pub/docs/c.txt",
                                   "Pending|Send|" + Vol() + "/docs/d.txt|pub/docs/d.txt"}));
    EXPECT_TRUE(CheckedTexts(dlg_->ClientTree()).isEmpty());
    EXPECT_EQ(dlg_->DirectionLabel()->text(), QStringLiteral("Send Files"));
    EXPECT_EQ(dlg_->StatusLine()->text(), QStringLiteral("..."));

    // The host root as target: the bare name. A host file as target, after Yes: every
    // source overwrites that one file.
    dlg_->Queue().Clear();
    dlg_->HostTree()->setCurrentItem(HostRoot());
    dlg_->ClientTree()->setCurrentItem(ClientItem("b.txt"));
    dlg_->OnCommand(Ids::kClientQueue);
    Check(ClientItem("a.txt"));
    dlg_->HostTree()->setCurrentItem(HostItem("pub/|b.txt"));
    messenger_.Script({kResultYes});
    dlg_->OnCommand(Ids::kClientQueue);
    ASSERT_EQ(messenger_.Texts(), QStringList{TreeQueueing::kHostTargetNotFolder});
    EXPECT_EQ(messenger_.Messages().front().icon, MessageIcon::Exclamation);
    EXPECT_EQ(Rows(), QStringList({"Pending|Send|" + Vol() + "/b.txt|b.txt",
                                   "Pending|Send|" + Vol() + "/a.txt|pub/b.txt",
                                   "Pending|Send|" + Vol() + "/b.txt|pub/b.txt"}));
}

TEST_F(TreeQueueingTest, GetRowsIntoAClientFolderAndAFile) {
    Check(HostItem("pub/|x/|r.txt"));
    Check(HostItem("pub/|x/|..\\q.txt"));  // a backslash is part of the name
    Check(HostRoot());                     // the root fetches nothing by itself
    TreeItems::SetDetails(HostItem("pub/|x/|r.txt"), 42, QDateTime());
    dlg_->ClientTree()->setCurrentItem(ClientItem("docs/"));
    dlg_->HostTree()->setCurrentItem(HostItem("r.txt"));
    dlg_->OnCommand(Ids::kHostQueue);
    EXPECT_TRUE(messenger_.Texts().isEmpty());
    EXPECT_EQ(Rows(), QStringList({"Pending|Get|" + Vol() + "/docs/r.txt|pub/x/r.txt",
                                   "Pending|Get|" + Vol() + "/docs/..\\q.txt|pub/x/..\\q.txt",
                                   "Pending|Get|" + Vol() + "/docs/r.txt|r.txt"}));
    // The size the listing showed goes with the row, for the download to check.
    EXPECT_EQ(dlg_->Queue().ListedSize(0), 42);
    EXPECT_EQ(dlg_->Queue().ListedSize(1), -1);

    // A checked folder covers what is checked below it; with no worker to list it, it is
    // said to be unreadable.
    dlg_->Queue().Clear();
    Check(HostItem("pub/|x/|r.txt"));
    Check(HostItem("pub/"));
    dlg_->OnCommand(Ids::kHostQueue);
    ASSERT_TRUE(WaitUntil([this] { return !dlg_->Trees().Folders().IsBusy(); }));
    EXPECT_EQ(messenger_.Texts(),
              QStringList({"These were not queued:\r\n\r\n1 folder that could not be read"}));
    EXPECT_EQ(Rows(), QStringList({"Pending|Get|" + Vol() + "/docs/r.txt|r.txt"}));
    messenger_.Clear();
    EXPECT_TRUE(CheckedTexts(dlg_->HostTree()).isEmpty());
    EXPECT_TRUE(dlg_->IsGetDirection());
    EXPECT_EQ(dlg_->DirectionLabel()->text(), QStringLiteral("Get Files"));

    // Into a client file, after Yes.
    dlg_->Queue().Clear();
    dlg_->ClientTree()->setCurrentItem(ClientItem("a.txt"));
    messenger_.Script({kResultYes});
    dlg_->OnCommand(Ids::kHostQueue);
    ASSERT_EQ(messenger_.Texts(), QStringList{TreeQueueing::kClientTargetNotFolder});
    EXPECT_EQ(Rows(), QStringList({"Pending|Get|" + Vol() + "/a.txt|r.txt"}));
}

TEST_F(TreeQueueingTest, QueueingTheSameItemsTwiceAddsNoRows) {
    dlg_->HostTree()->setCurrentItem(HostItem("pub/"));
    for (int round = 0; round < 2; ++round) {
        Check(ClientItem("a.txt"));
        Check(ClientItem("docs/|c.txt"));
        dlg_->ClientTree()->setCurrentItem(ClientItem("b.txt"));
        dlg_->OnCommand(Ids::kClientQueue);
        EXPECT_TRUE(CheckedTexts(dlg_->ClientTree()).isEmpty()) << round;
        if (round == 0) {
            ASSERT_EQ(dlg_->Queue().ItemCount(), 3);
            dlg_->Queue().SetItemStatus(0, QStringLiteral("Success"));
            dlg_->Queue().SetItemStatus(2, QStringLiteral("Failed"));
        }
    }
    EXPECT_EQ(Rows(), QStringList({"Pending|Send|" + Vol() + "/docs/c.txt|pub/c.txt",
                                   "Pending|Send|" + Vol() + "/a.txt|pub/a.txt",
                                   "Pending|Send|" + Vol() + "/b.txt|pub/b.txt"}));
}

// Each check that stops a queueing shows its text with its icon, gives its control the
// focus and leaves rows and checks alone; the direction switch has moved all the same.
TEST_F(TreeQueueingTest, ChecksStopAQueueingWithTheirTextsAndFocus) {
    const struct {
        const char* what;
        int command;
        std::function<void()> arrange;
        const char* text;
        MessageIcon icon;
        int focus;  // the control that gets the focus; 0 for the questions
    } cases[] = {
        {"client tree empty", Ids::kClientQueue, [this] { dlg_->ClientTree()->clear(); },
         TreeQueueing::kClientEmpty, MessageIcon::Exclamation, Ids::kClientTree},
        {"client root current (Get)", Ids::kHostQueue,
         [this] { dlg_->ClientTree()->setCurrentItem(ClientRoot()); },
         TreeQueueing::kNoClientTarget, MessageIcon::Exclamation, Ids::kClientTree},
        {"no client item current (Send)", Ids::kClientQueue,
         [this] { dlg_->ClientTree()->setCurrentItem(nullptr); }, TreeQueueing::kNoClientTarget,
         MessageIcon::Exclamation, Ids::kClientTree},
        {"host tree empty", Ids::kHostQueue, [this] { dlg_->HostTree()->clear(); },
         TreeQueueing::kHostEmpty, MessageIcon::Exclamation, Ids::kConnectButton},
        {"no host item current", Ids::kClientQueue,
         [this] { dlg_->HostTree()->setCurrentItem(nullptr); }, TreeQueueing::kNoHostTarget,
         MessageIcon::Exclamation, Ids::kHostTree},
        {"host file target, No", Ids::kClientQueue,
         [this] {
             dlg_->HostTree()->setCurrentItem(HostItem("r.txt"));
             messenger_.Script({kResultNo});
         },
         TreeQueueing::kHostTargetNotFolder, MessageIcon::Exclamation, 0},
        {"client file target, No", Ids::kHostQueue,
         [this] {
             dlg_->ClientTree()->setCurrentItem(ClientItem("a.txt"));
             messenger_.Script({kResultNo});
         },
         TreeQueueing::kClientTargetNotFolder, MessageIcon::Exclamation, 0},
    };
    for (const auto& c : cases) {
        // A fresh, valid state: client current a folder, host current a folder, one item
        // of each tree checked, the switch on the other direction.
        SetUp();
        dlg_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg_.get()));
        dlg_->ClientTree()->setCurrentItem(ClientItem("docs/"));
        dlg_->HostTree()->setCurrentItem(HostItem("pub/"));
        Check(ClientItem("a.txt"));
        Check(HostItem("s.txt"));
        const bool send = c.command == Ids::kClientQueue;
        QTest::mouseClick(Button(send ? Ids::kGetButton : Ids::kSendButton), Qt::LeftButton);
        dlg_->QueueList()->setFocus();
        c.arrange();
        const QStringList clientChecked = CheckedTexts(dlg_->ClientTree());
        const QStringList hostChecked = CheckedTexts(dlg_->HostTree());

        dlg_->OnCommand(c.command);
        ASSERT_EQ(messenger_.Messages().size(), 1u) << c.what;
        const ScriptedMessenger::Shown shown = messenger_.Messages().front();
        EXPECT_EQ(shown.text, QString::fromLatin1(c.text)) << c.what;
        EXPECT_EQ(shown.icon, c.icon) << c.what;
        EXPECT_EQ(shown.buttons, c.focus != 0 ? MessageButtons::Ok : MessageButtons::YesNo)
            << c.what;
        if (c.focus != 0) {
            EXPECT_EQ(QApplication::focusWidget(), dlg_->Control(c.focus)) << c.what;
        }
        EXPECT_EQ(dlg_->Queue().ItemCount(), 0) << c.what;
        EXPECT_EQ(CheckedTexts(dlg_->ClientTree()), clientChecked) << c.what;
        EXPECT_EQ(CheckedTexts(dlg_->HostTree()), hostChecked) << c.what;
        EXPECT_EQ(dlg_->IsGetDirection(), !send) << c.what;
        EXPECT_EQ(dlg_->DirectionLabel()->text(), send ? "Send Files" : "Get Files") << c.what;
    }
}

// Files and a folder dropped from a file manager onto a host file: "Send" rows into the
// folder that holds it, the folder going whole (made on the host, then everything below
// it); nothing is asked, and what is no local file is left out.
TEST_F(TreeQueueingTest, DroppedLocalFilesBecomeSendRowsIntoTheFolderDroppedOn) {
    ASSERT_TRUE(QDir(Vol()).mkpath("docs/inner"));
    ASSERT_TRUE(WriteLocal(Vol() + "/docs/inner/e.txt", "x"));
    dlg_->HostTree()->expandAll();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Vol() + "/docs"), QUrl::fromLocalFile(Vol() + "/a.txt"),
                  QUrl(QStringLiteral("https://example.org/x.txt")),
                  QUrl::fromLocalFile(Vol() + "/missing.txt")});
    const auto waitForFolders = [this] {
        ASSERT_TRUE(WaitUntil([this] { return !dlg_->Trees().Folders().IsBusy(); }))
            << "the folder's walk never ended";
    };
    QTreeWidget* host = dlg_->HostTree();
    const QPoint onFile = host->visualItemRect(HostItem("pub/|b.txt")).center();
    EXPECT_TRUE(DragAndDrop(host->viewport(), onFile, &data));
    waitForFolders();
    EXPECT_TRUE(messenger_.Texts().isEmpty());
    EXPECT_EQ(Rows(),
              QStringList({"Pending|Send|" + Vol() + "/a.txt|pub/a.txt",
                           "Pending|NewHostDir||pub/docs/", "Pending|NewHostDir||pub/docs/inner/",
                           "Pending|Send|" + Vol() + "/docs/c.txt|pub/docs/c.txt",
                           "Pending|Send|" + Vol() + "/docs/d.txt|pub/docs/d.txt",
                           "Pending|Send|" + Vol() + "/docs/inner/e.txt|pub/docs/inner/e.txt"}));

    // Onto the root, and the same files again: the queue's duplicate rule holds.
    dlg_->Queue().Clear();
    TreeDrops& drops = dlg_->Trees().Drops();
    const QPoint onRoot = host->visualItemRect(HostRoot()).center();
    EXPECT_TRUE(drops.DropOnHost(&data, onRoot));
    waitForFolders();
    EXPECT_TRUE(drops.DropOnHost(&data, onRoot));
    waitForFolders();
    EXPECT_EQ(Rows(),
              QStringList({"Pending|Send|" + Vol() + "/a.txt|a.txt", "Pending|NewHostDir||docs/",
                           "Pending|NewHostDir||docs/inner/",
                           "Pending|Send|" + Vol() + "/docs/c.txt|docs/c.txt",
                           "Pending|Send|" + Vol() + "/docs/d.txt|docs/d.txt",
                           "Pending|Send|" + Vol() + "/docs/inner/e.txt|docs/inner/e.txt"}));
    EXPECT_FALSE(drops.DropOnHost(nullptr, onRoot));
    QMimeData nothingLocal;
    nothingLocal.setUrls({QUrl(QStringLiteral("https://example.org/x.txt"))});
    EXPECT_FALSE(drops.DropOnHost(&nothingLocal, onRoot));
}

// Host files dragged onto the client tree: "Get" rows into the folder dropped on (the
// folder of a file dropped on), with the name rule that keeps a local file inside its
// folder; the host root brings its listed files, and the client root names no folder.
// (A host folder goes whole, through the workers: the folder tests drop one.)
TEST_F(TreeQueueingTest, DraggedHostItemsBecomeGetRowsIntoTheClientFolderDroppedOn) {
    TreeItems::SetDetails(HostItem("s.txt"), 7, QDateTime());
    std::unique_ptr<QMimeData> root(TreeDrops::HostDragData(HostRoot()));
    std::unique_ptr<QMimeData> file(TreeDrops::HostDragData(HostItem("s.txt")));
    std::unique_ptr<QMimeData> oddName(TreeDrops::HostDragData(HostItem("pub/|x/|..\\q.txt")));
    QTreeWidget* client = dlg_->ClientTree();
    client->expandAll();
    const QPoint onFile = client->visualItemRect(ClientItem("docs/|c.txt")).center();
    EXPECT_TRUE(DragAndDrop(client->viewport(), onFile, root.get()));
    EXPECT_TRUE(DragAndDrop(client->viewport(), onFile, oddName.get()));
    TreeDrops& drops = dlg_->Trees().Drops();
    EXPECT_TRUE(drops.DropOnClient(file.get(), client->visualItemRect(volume_).center()));
    EXPECT_FALSE(drops.DropOnClient(file.get(), client->visualItemRect(ClientRoot()).center()));
    EXPECT_TRUE(messenger_.Texts().isEmpty());
    EXPECT_EQ(Rows(), QStringList({"Pending|Get|" + Vol() + "/docs/r.txt|r.txt",
                                   "Pending|Get|" + Vol() + "/docs/s.txt|s.txt",
                                   "Pending|Get|" + Vol() + "/docs/..\\q.txt|pub/x/..\\q.txt",
                                   "Pending|Get|" + Vol() + "/s.txt|s.txt"}));
    // The sizes the listing showed go with the rows.
    EXPECT_EQ(dlg_->Queue().ListedSize(1), 7);
    EXPECT_EQ(dlg_->Queue().ListedSize(3), 7);
    EXPECT_EQ(dlg_->Queue().ListedSize(2), -1);
    // A file manager's URLs are no host items: the client tree takes nothing from them.
    QMimeData urls;
    urls.setUrls({QUrl::fromLocalFile(Vol() + "/a.txt")});
    EXPECT_FALSE(drops.DropOnClient(&urls, onFile));
    EXPECT_FALSE(DragAndDrop(client->viewport(), onFile, &urls));
}

}  // namespace
