#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <unistd.h>

#include "core/queue/QueueModel.h"
#include "core/settings/PasswordScrambler.h"
#include "gui/base/TreeItems.h"
#include "gui/main/MainDlgFixture.h"
#include "gui/trees/TreeCommands.h"
#include "gui/worker/CFtpWorkerDlg.h"
#include "support/EventWait.h"
#include "support/FtpTestServer.h"
#include "support/LocalFiles.h"
#include "support/QStringPrinter.h"

// The host tree of the main window against real servers: what clicks list, and the rows
// of the host commands.

namespace {

using Kind = FtpTestServer::Kind;

QTreeWidgetItem* Child(const QTreeWidgetItem* item, const QString& text) {
    for (int i = 0; item != nullptr && i < item->childCount(); ++i) {
        if (item->child(i)->text(0) == text) {
            return item->child(i);
        }
    }
    return nullptr;
}

class HostTreeTest : public MainDlgFixture, public ::testing::WithParamInterface<Kind> {
protected:
    void SetUp() override {
        FtpTestServer::Config config;
        config.kind = GetParam();
        QString whyNot;
        server_ = FtpTestServer::Start(config, &whyNot);
        if (!server_ && config.kind == Kind::Vsftpd && ::geteuid() != 0) {
            GTEST_SKIP() << "vsftpd needs root (it logs in through PAM)";
        }
        ASSERT_TRUE(server_) << whyNot.toStdString();
        ASSERT_TRUE(server_->MakeDirectory("pub"));
        ASSERT_TRUE(server_->MakeDirectory("pub/old"));
        for (const char* file : {"pub/a.txt", "pub/b.txt", "pub/old/c.txt", "r.txt"}) {
            ASSERT_TRUE(server_->WriteFile(QString::fromLatin1(file), "x"));
        }
        ASSERT_TRUE(local_.isValid());
        SettingsStore& store = settings_.Store();
        store.Write(Settings::LastServer, server_->ServerText());
        store.Write(Settings::LastUser, server_->User());
        store.Write(Settings::LastPass, PasswordScrambler::EncodeForStore(server_->Password()));
        Open("2");
        RecordCommands({Ids::kQueueTransfer});
        dlg_->Trees().SetAskName([this](const QString& oldName, QString& newName) {
            asked_ << oldName;
            newName = oldName + QStringLiteral(".new");
            return askName_ ? askName_(oldName, newName) : Ids::kIdOk;
        });
        dlg_->ShowConnected();
        WaitIdle();
        ASSERT_GT(Root()->childCount(), 0) << messenger_.Texts().join("|").toStdString();
        messenger_.Clear();
    }

    void WaitIdle() {
        ASSERT_TRUE(WaitUntil([this] {
            for (int i = 0; i < dlg_->Workers().Count(); ++i) {
                if (dlg_->Workers().Worker(i)->IsBusy()) {
                    return false;
                }
            }
            return true;
        })) << "a worker never finished";
    }

    QTreeWidget* Tree() const { return dlg_->HostTree(); }
    QTreeWidgetItem* Root() const { return Tree()->topLevelItem(0); }
    QTreeWidgetItem* Item(const QString& path) const {
        QTreeWidgetItem* item = Root();
        for (const QString& part : path.split('|')) {
            item = Child(item, part);
        }
        return item;
    }
    void ListFolder(const QString& path) {
        Tree()->setCurrentItem(Item(path));
        dlg_->OnCommand(Ids::kHostRefresh);
        WaitIdle();
    }

    // A click at x in the item's row; a listing it starts is waited for.
    void ClickAt(QTreeWidgetItem* item, int x) {
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {},
                          QPoint(x, Tree()->visualItemRect(item).center().y()));
        WaitIdle();
    }

    QStringList Rows() const {
        QStringList rows;
        const QueueModel& queue = dlg_->Queue();
        for (int row = 0; row < queue.ItemCount(); ++row) {
            rows << QStringList{queue.ItemText(row, 1), queue.ItemText(row, 2),
                                queue.ItemText(row, 3)}
                        .join('|');
        }
        return rows;
    }
    QStringList Checked() const {
        QStringList texts;
        for (QTreeWidgetItemIterator it(Tree(), QTreeWidgetItemIterator::Checked); *it; ++it) {
            texts << (*it)->text(0);
        }
        return texts;
    }

    std::unique_ptr<FtpTestServer> server_;
    QTemporaryDir local_;
    QStringList asked_;
    std::function<int(const QString&, QString&)> askName_;
};

TEST_P(HostTreeTest, ClicksListOnlyFromTheText) {
    ASSERT_EQ(Root()->flags() & Qt::ItemIsUserCheckable, Qt::ItemIsUserCheckable);
    QTreeWidgetItem* pub = Item("pub/");
    ASSERT_NE(pub, nullptr);
    ClickAt(pub, TreeItems::TextRect(Tree(), pub).center().x());
    ASSERT_EQ(pub->childCount(), 3);
    EXPECT_EQ(Tree()->currentItem(), pub);

    // The check box and the image of a folder select it, and list nothing.
    QTreeWidgetItem* old = Item("pub/|old/");
    const int textLeft = TreeItems::TextRect(Tree(), old).left();
    ClickAt(old, textLeft - 8);  // the image
    EXPECT_EQ(Tree()->currentItem(), old);
    EXPECT_EQ(old->childCount(), 0);
    ClickAt(old, Tree()->visualItemRect(old).left() + 3);  // the check box
    EXPECT_TRUE(TreeItems::IsChecked(old));
    EXPECT_EQ(old->childCount(), 0);
    // The expand arrow of a listed folder only closes and opens it.
    Item("pub/|a.txt")->setCheckState(0, Qt::Checked);
    const int arrow = Tree()->visualItemRect(pub).left() - Tree()->indentation() / 2;
    ClickAt(pub, arrow);
    EXPECT_FALSE(pub->isExpanded());
    ClickAt(pub, arrow);
    EXPECT_TRUE(pub->isExpanded());
    EXPECT_TRUE(TreeItems::IsChecked(Item("pub/|a.txt"))) << "the folder was listed anew";

    // A double click on a file toggles it and fetches the checked files into the
    // current client item.
    ClientTree& client = dlg_->Trees().Client();
    ASSERT_TRUE(
        WriteLocal(local_.filePath("mounts"),
                   QStringLiteral("/dev/sdz1 %1 ext4 rw 0 0\n").arg(local_.path()).toUtf8()));
    client.SetMountTable(local_.filePath("mounts"));
    dlg_->OnCommand(Ids::kClientRefresh);
    dlg_->ClientTree()->setCurrentItem(
        Child(dlg_->ClientTree()->topLevelItem(0), local_.path() + "/"));
    old->setCheckState(0, Qt::Unchecked);
    QTreeWidgetItem* r = Item("r.txt");
    const QPoint at(TreeItems::TextRect(Tree(), r).center().x(),
                    Tree()->visualItemRect(r).center().y());
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, at);
    QMouseEvent second(QEvent::MouseButtonDblClick, at, Tree()->viewport()->mapToGlobal(at),
                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Tree()->viewport(), &second);
    QTest::mouseRelease(Tree()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(Rows(), QStringList({"Get|" + local_.path() + "/a.txt|pub/a.txt",
                                   "Get|" + local_.path() + "/r.txt|r.txt"}));
    EXPECT_TRUE(Checked().isEmpty());
    EXPECT_TRUE(messenger_.Texts().isEmpty()) << messenger_.Texts().join("|").toStdString();
}

TEST_P(HostTreeTest, HostCommandsQueueTheirRows) {
    ListFolder("pub/");
    ListFolder("pub/|old/");

    // Delete answered No: nothing queued, the queue not started, the current item checked.
    Tree()->setCurrentItem(Item("r.txt"));
    messenger_.Script({kResultNo});
    dlg_->OnCommand(Ids::kHostDelete);
    ASSERT_EQ(messenger_.Texts(), QStringList{"Delete selected host file(s)?"});
    EXPECT_EQ(messenger_.Messages().front().icon, MessageIcon::Question);
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_TRUE(routed_.empty());
    EXPECT_EQ(Checked(), QStringList{"r.txt"});

    // Yes: a folder's row before its file's, the root's with an empty name; the queue
    // starts; no check is left.
    Item("r.txt")->setCheckState(0, Qt::Unchecked);
    Item("pub/|old/|c.txt")->setCheckState(0, Qt::Checked);
    Root()->setCheckState(0, Qt::Checked);
    Tree()->setCurrentItem(Item("pub/|old/"));
    dlg_->OnCommand(Ids::kHostDelete);
    EXPECT_EQ(Rows(), QStringList({"Delete||", "Delete||pub/old/", "Delete||pub/old/c.txt"}));
    EXPECT_EQ(routed_, std::vector<int>{Ids::kQueueTransfer});
    EXPECT_TRUE(Checked().isEmpty());
    EXPECT_EQ(dlg_->StatusLine()->text(), QStringLiteral("..."));

    // Open: files only, appended even when equal rows exist.
    dlg_->Queue().Clear();
    for (int round = 0; round < 2; ++round) {
        Item("pub/")->setCheckState(0, Qt::Checked);
        Tree()->setCurrentItem(Item("pub/|b.txt"));
        dlg_->OnCommand(Ids::kHostOpen);
    }
    EXPECT_EQ(Rows(), QStringList({"Open||pub/b.txt", "Open||pub/b.txt"}));
    EXPECT_TRUE(Checked().isEmpty());

    // Rename asks once per checked item with its path; the root is not asked about;
    // Cancel clears the check all the same.
    dlg_->Queue().Clear();
    Root()->setCheckState(0, Qt::Checked);
    Item("pub/|a.txt")->setCheckState(0, Qt::Checked);
    Tree()->setCurrentItem(Item("r.txt"));
    askName_ = [](const QString& oldName, QString&) {
        return oldName == "r.txt" ? Ids::kIdCancel : Ids::kIdOk;
    };
    dlg_->OnCommand(Ids::kHostRename);
    EXPECT_EQ(asked_, QStringList({"pub/a.txt", "r.txt"}));
    EXPECT_EQ(Rows(), QStringList({"Rename|pub/a.txt|pub/a.txt.new"}));
    EXPECT_TRUE(Checked().isEmpty());

    // New Directory asks with the current item's path and has a worker make the folder;
    // on the root it asks nothing.
    asked_.clear();
    askName_ = [](const QString&, QString& newName) {
        newName = QStringLiteral("pub/made");
        return Ids::kIdOk;
    };
    Tree()->setCurrentItem(Item("pub/|a.txt"));
    dlg_->OnCommand(Ids::kHostNewDirectory);
    WaitIdle();
    EXPECT_EQ(asked_, QStringList{"pub/a.txt"});
    EXPECT_TRUE(server_->Exists("pub/made"));
    Tree()->setCurrentItem(Root());
    dlg_->OnCommand(Ids::kHostNewDirectory);
    EXPECT_EQ(asked_, QStringList{"pub/a.txt"});
    // The two Delete questions were all the messages.
    EXPECT_EQ(messenger_.Texts(), QStringList(2, "Delete selected host file(s)?"));
}

// A listing that arrives while Rename asks about an item rebuilds the folder under the
// walk: the items it removed are not asked about, and nothing touches them.
TEST_P(HostTreeTest, RenameSurvivesAListingThatReplacesTheCheckedItems) {
    ListFolder("pub/");
    for (const char* path : {"pub/", "pub/|a.txt", "pub/|b.txt"}) {
        Item(QString::fromLatin1(path))->setCheckState(0, Qt::Checked);
    }
    askName_ = [this](const QString& oldName, QString&) {
        if (oldName == "pub/") {
            // The listing of pub/ replaces its children while the question is open.
            Tree()->setCurrentItem(Item("pub/"));
            dlg_->OnCommand(Ids::kHostRefresh);
            WaitIdle();
        }
        return Ids::kIdOk;
    };
    Tree()->setCurrentItem(Item("pub/"));
    dlg_->OnCommand(Ids::kHostRename);
    EXPECT_EQ(asked_, QStringList{"pub/"});
    EXPECT_EQ(Rows(), QStringList({"Rename|pub/|pub/.new"}));
    EXPECT_EQ(Item("pub/")->childCount(), 3);
    EXPECT_TRUE(Checked().isEmpty());
}

// Host commands run their rows without a Transfer. A name given after the transfer timer's
// period has passed (a timer started before the question has ticked, found nothing pending
// and stopped by then) still runs: the run starts once the row is queued.
TEST_P(HostTreeTest, RenameAnsweredAfterATimerPeriodRunsItsRow) {
    dlg_->Commands().Set(Ids::kQueueTransfer, [this] { dlg_->Runner().Start(); });
    askName_ = [this](const QString&, QString&) {
        bool periodPassed = false;
        QTimer::singleShot(QueueRunner::kPeriodMs * 3 / 2,
                           [&periodPassed] { periodPassed = true; });
        EXPECT_TRUE(WaitUntil([&] { return periodPassed && !dlg_->Runner().IsRunning(); }));
        return Ids::kIdOk;
    };
    Tree()->setCurrentItem(Item("r.txt"));
    dlg_->OnCommand(Ids::kHostRename);
    ASSERT_EQ(Rows(), QStringList{"Rename|r.txt|r.txt.new"});
    EXPECT_TRUE(WaitUntil([this] { return dlg_->Queue().ItemText(0, 0) == "Success"; }))
        << "the row is " << dlg_->Queue().ItemText(0, 0).toStdString();
    EXPECT_TRUE(server_->Exists("r.txt.new"));
    EXPECT_TRUE(messenger_.Texts().isEmpty()) << messenger_.Texts().join("|").toStdString();
}

// A listing's sizes and times fill the columns beside the names: pyftpdlib's machine
// listing has both; vsftpd's LIST gives the sizes of files and folders, and the times
// are not read from it.
TEST_P(HostTreeTest, EntriesShowTheSizeAndTimeTheListingGives) {
    ASSERT_TRUE(server_->WriteFile("pub/big.bin", QByteArray(12345, 'x')));
    ListFolder("pub/");
    const QTreeWidgetItem* big = Item("pub/|big.bin");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->text(TreeItems::kSizeColumn), "12,345");
    if (GetParam() == Kind::Pyftpdlib) {
        const QDateTime shown = QDateTime::fromString(big->text(TreeItems::kModifiedColumn),
                                                      "yyyy-MM-dd HH:mm");
        ASSERT_TRUE(shown.isValid()) << big->text(TreeItems::kModifiedColumn).toStdString();
        EXPECT_LT(std::abs(shown.secsTo(QDateTime::currentDateTime())), 600);
    }
    // A folder shows the size its line gives, where it gives one (vsftpd's LIST does).
    if (GetParam() == Kind::Vsftpd) {
        EXPECT_FALSE(Item("pub/|old/")->text(TreeItems::kSizeColumn).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, HostTreeTest, ::testing::Values(Kind::Pyftpdlib, Kind::Vsftpd),
                         [](const auto& info) {
                             return std::string(FtpTestServer::KindName(info.param));
                         });

}  // namespace
