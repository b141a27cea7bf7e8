#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>

#include "core/ftp/FtpConnection.h"
#include "core/ftp/PassiveServers.h"
#include "core/host/HostNames.h"
#include "core/settings/Ids.h"
#include "core/settings/PasswordScrambler.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SyncEvent.h"
#include "core/worker/FtpWorkerContext.h"
#include "core/worker/WorkerHandlers.h"
#include "gui/base/MainControls.h"
#include "gui/base/TreeItems.h"
#include "gui/main/CMainDlg.h"
#include "gui/worker/CFtpWorkerDlg.h"
#include "support/EventWait.h"
#include "support/FtpTestServer.h"
#include "support/HangGuard.h"
#include "support/LocalFiles.h"
#include "support/ScriptedMessenger.h"
#include "support/TempSettings.h"

// The worker window against real servers: every starter, its marks and texts, the
// watchdog, cancel and destruction while busy.

namespace {

using Kind = FtpTestServer::Kind;
using Fault = FtpTestServer::Fault;

// The text window of an open-host-file operation, keeping every text it was given.
class RecordingText : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString plainText READ plainText WRITE setPlainText)
public:
    QString plainText() const { return texts.isEmpty() ? QString() : texts.back(); }
    void setPlainText(const QString& text) { texts << text; }
    QStringList texts;
};

// "text:image" of each child, in tree order.
QStringList Children(const QTreeWidgetItem* item) {
    QStringList children;
    for (int i = 0; i < item->childCount(); ++i) {
        children << QStringLiteral("%1:%2")
                        .arg(item->child(i)->text(0))
                        .arg(TreeItems::Image(item->child(i)));
    }
    return children;
}

std::unique_ptr<FtpTestServer> StartServer(const FtpTestServer::Config& config, bool* skip) {
    QString whyNot;
    auto server = FtpTestServer::Start(config, &whyNot);
    *skip = !server && config.kind == Kind::Vsftpd && ::geteuid() != 0;
    if (!server && !*skip) {
        ADD_FAILURE() << FtpTestServer::KindName(config.kind) << ": " << whyNot.toStdString();
    }
    return server;
}

class WorkerWindowTestBase : public ::testing::Test {
protected:
    void UseServer(const FtpTestServer& server, const QString& password) {
        SettingsStore& store = settings_.Store();
        store.Write(Settings::LastServer, server.ServerText());
        store.Write(Settings::LastUser, server.User());
        store.Write(Settings::LastPass, PasswordScrambler::EncodeForStore(password));
    }

    std::unique_ptr<CFtpWorkerDlg> NewWorker() {
        return std::make_unique<CFtpWorkerDlg>(settings_.Store(), messenger_);
    }

    static bool WaitIdle(const CFtpWorkerDlg& worker) {
        return WaitUntil([&worker] { return !worker.IsBusy(); });
    }

    // A queue row with its running status, as the queue execution leaves it.
    int AddRow(const QString& status, const QString& action, const QString& client,
               const QString& host) {
        queue_.setColumnCount(4);
        queue_.addTopLevelItem(new QTreeWidgetItem(QStringList{status, action, client, host}));
        return queue_.topLevelItemCount() - 1;
    }
    QString Status(int row) const { return queue_.topLevelItem(row)->text(0); }

    QString Local(const QString& name) const { return local_.filePath(name); }

    TempSettings settings_;
    ScriptedMessenger messenger_;
    QTemporaryDir local_;
    QTreeWidget queue_;
};

// The same cases against pyftpdlib (login folder "/") and vsftpd (an absolute home).
class WorkerWindowTest : public WorkerWindowTestBase, public ::testing::WithParamInterface<Kind> {
protected:
    static void TearDownTestSuite() { servers_.clear(); }

    void SetUp() override {
        auto& server = servers_[GetParam()];
        if (!server) {
            bool skip = false;
            FtpTestServer::Config config;
            config.kind = GetParam();
            server = StartServer(config, &skip);
            if (skip) {
                GTEST_SKIP() << "vsftpd needs root (it logs in through PAM)";
            }
        }
        ASSERT_TRUE(server);
        server_ = server.get();
        folder_ = QStringLiteral("t%1").arg(++folderCount_);
        ASSERT_TRUE(server_->MakeDirectory(folder_));
        UseServer(*server_, server_->Password());
    }

    QString Host(const QString& name) const { return folder_ + "/" + name; }

    // The test's folder as an item below the tree's root, as the host tree shows it.
    QTreeWidgetItem* AddFolderItem(QTreeWidget& tree) const {
        auto* root = new QTreeWidgetItem(QStringList{"server"});
        tree.addTopLevelItem(root);
        auto* folder = new QTreeWidgetItem(QStringList{folder_ + "/"});
        root->addChild(folder);
        return folder;
    }

    // The server's own listing of a folder, in its order.
    HostListing ServerListing(const QString& folder) const {
        FtpConnection connection(server_->ServerText(), server_->User(), server_->Password());
        HostError error;
        HostListing entries;
        EXPECT_TRUE(connection.Login(&error)) << error.text.toStdString();
        EXPECT_TRUE(connection.List(folder, &entries, &error)) << error.text.toStdString();
        return entries;
    }

    // The main window with members workers, shown and settled.
    std::unique_ptr<CMainDlg> ShownMainWindow(int members) {
        settings_.Store().Write(Settings::Members, QString::number(members));
        auto window = std::make_unique<CMainDlg>(settings_.Store(), messenger_);
        window->show();
        QCoreApplication::processEvents();
        return window;
    }

    static std::map<Kind, std::unique_ptr<FtpTestServer>> servers_;
    static int folderCount_;
    FtpTestServer* server_ = nullptr;
    QString folder_;
};

std::map<Kind, std::unique_ptr<FtpTestServer>> WorkerWindowTest::servers_;
int WorkerWindowTest::folderCount_ = 0;

}  // namespace

// The road of a Connect: the first worker logs in, then lists the login folder into the
// host root (folders first, each group in the server's order, with their images) while
// the second logs in; the second waits for the first login, so at first only the first
// worker's button shows it busy, and in the end both are idle and logged in.
TEST_P(WorkerWindowTest, ConnectListsTheLoginFolderIntoTheHostTree) {
    for (const char* name : {"REPORT.TXT", "page.html", "README"}) {
        ASSERT_TRUE(server_->WriteFile(QString::fromLatin1(name), "x"));
    }
    const auto window = ShownMainWindow(2);
    CMainDlg& dlg = *window;
    ASSERT_EQ(dlg.Workers().Count(), 2);

    dlg.ShowConnected();
    QTimer* updateTimer = dlg.findChild<QTimer*>(QString::number(Ids::kUpdateTimer));
    ASSERT_NE(updateTimer, nullptr);
    QMetaObject::invokeMethod(updateTimer, "timeout");
    EXPECT_NE(ButtonPicture(dlg.Workers().Button(0)), Ids::kIconWorkerIdle);
    EXPECT_EQ(ButtonPicture(dlg.Workers().Button(1)), Ids::kIconWorkerIdle);
    ASSERT_TRUE(WaitUntil([&dlg] {
        return !dlg.Workers().Worker(0)->IsBusy() && !dlg.Workers().Worker(1)->IsBusy();
    }));
    QMetaObject::invokeMethod(updateTimer, "timeout");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ButtonPicture(dlg.Workers().Button(i)), Ids::kIconWorkerIdle) << i;
        EXPECT_TRUE(dlg.Workers().Worker(i)->Context().connected) << i;
    }
    EXPECT_TRUE(messenger_.Texts().isEmpty()) << messenger_.Texts().join("|").toStdString();

    QStringList folders;
    QStringList files;
    for (const HostEntry& entry : ServerListing(QString())) {
        if (entry.isDirectory) {
            folders << entry.name + "/:2";
        } else {
            files << entry.name + ":" + QString::number(ImageForFileName(entry.name));
        }
    }
    const QTreeWidgetItem* root = dlg.HostTree()->topLevelItem(0);
    const QStringList children = Children(root);
    EXPECT_EQ(children, folders + files);
    EXPECT_TRUE(children.contains(folder_ + "/:2"));
    EXPECT_TRUE(children.contains("REPORT.TXT:7"));
    EXPECT_TRUE(children.contains("page.html:8"));
    EXPECT_TRUE(children.contains("README:3"));
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(root->child(0)->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(root->child(0)->icon(0).isNull());
}

// With a single worker there is no other to hand the listing to: the one that logged in
// lists the login folder.
TEST_P(WorkerWindowTest, ConnectWithOneWorkerListsTheLoginFolder) {
    ASSERT_TRUE(server_->WriteFile(QStringLiteral("alone.txt"), "x"));
    const auto window = ShownMainWindow(1);
    CMainDlg& dlg = *window;
    ASSERT_EQ(dlg.Workers().Count(), 1);

    dlg.ShowConnected();
    const QTreeWidgetItem* root = dlg.HostTree()->topLevelItem(0);
    ASSERT_TRUE(WaitUntil([&] {
        return !dlg.Workers().Worker(0)->IsBusy() && root->childCount() > 0;
    })) << "the login folder was never listed";
    EXPECT_TRUE(Children(root).contains("alone.txt:7"));
    EXPECT_TRUE(dlg.Workers().Worker(0)->Context().connected);
}

// A listing's batches can reach the window faster than it makes their items; here the
// window is kept busy until the worker has sent them all, and the listing still arrives
// whole, each entry once. (That the calls leave the event loop room between passes is
// PostedCallsTest's.)
TEST_P(WorkerWindowTest, ALargeListingSentAheadOfTheWindowArrivesWhole) {
    constexpr int kEntries = 10000;
    for (int i = 0; i < kEntries; ++i) {
        ASSERT_TRUE(server_->WriteFile(Host(QStringLiteral("f%1").arg(i)), {}));
    }
    QTreeWidget tree;
    QTreeWidgetItem* folder = AddFolderItem(tree);
    auto worker = NewWorker();
    worker->StartHostSearch(&tree, folder);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (worker->Context().operation != Ids::kOpFinished) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the listing never ended";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(WaitIdle(*worker));
    ASSERT_EQ(folder->childCount(), kEntries);
    QSet<QString> names;
    for (int i = 0; i < kEntries; ++i) {
        names.insert(folder->child(i)->text(0));
    }
    EXPECT_EQ(names.size(), kEntries);
    EXPECT_TRUE(names.contains(QStringLiteral("f0")) && names.contains(QStringLiteral("f9999")));
}

// A folder item is listed by its path below the root, two levels deep too; a file item
// is only expanded.
TEST_P(WorkerWindowTest, ListsASubfolderByItsItem) {
    ASSERT_TRUE(server_->MakeDirectory(Host("inner")));
    ASSERT_TRUE(server_->WriteFile(Host("inner/deep.mp3"), "x"));
    ASSERT_TRUE(server_->WriteFile(Host("notes.txt"), "x"));
    ASSERT_TRUE(server_->WriteFile(Host("letter.doc"), "x"));
    QTreeWidget tree;
    QTreeWidgetItem* folder = AddFolderItem(tree);
    folder->addChild(new QTreeWidgetItem(QStringList{"stale.txt"}));
    auto worker = NewWorker();

    worker->StartHostSearch(&tree, folder);
    EXPECT_TRUE(worker->IsBusy());
    ASSERT_TRUE(WaitIdle(*worker));
    QStringList expectedFiles;
    for (const HostEntry& entry : ServerListing(folder_)) {
        if (!entry.isDirectory) {
            expectedFiles << entry.name + ":" + (entry.name.endsWith(".txt") ? "7" : "11");
        }
    }
    EXPECT_EQ(Children(folder), QStringList{"inner/:2"} + expectedFiles);
    EXPECT_TRUE(folder->isExpanded());

    QTreeWidgetItem* inner = folder->child(0);
    worker->StartHostSearch(&tree, inner);
    ASSERT_TRUE(WaitIdle(*worker));
    EXPECT_EQ(Children(inner), QStringList{"deep.mp3:14"});

    QTreeWidgetItem* file = inner->child(0);
    worker->StartHostSearch(&tree, file);
    ASSERT_TRUE(WaitIdle(*worker));
    EXPECT_EQ(file->childCount(), 0);
    EXPECT_TRUE(messenger_.Texts().isEmpty());

    // A folder the server will not list stays empty, and the window's status says why
    // until its next operation; no message box. (vsftpd lists a missing folder as an
    // empty one: nothing failed.)
    auto* gone = new QTreeWidgetItem(QStringList{"gone " + folder_ + "/"});
    folder->parent()->addChild(gone);
    worker->StartHostSearch(&tree, gone);
    ASSERT_TRUE(WaitIdle(*worker));
    EXPECT_EQ(gone->childCount(), 0);
    worker->show();
    const QString status =
        worker->findChild<QPlainTextEdit*>(QString::number(Ids::kWorkerStatus))->toPlainText();
    if (GetParam() == Kind::Pyftpdlib) {
        EXPECT_TRUE(status.startsWith("The folder /gone " + folder_ + "/ could not be listed: "))
            << status.toStdString();
    } else {
        EXPECT_EQ(status, QString());
    }
    EXPECT_TRUE(messenger_.Texts().isEmpty());
    worker->hide();
}

// A get and a put mark their rows "Success"; a download replaces the local file; a
// missing host file marks "Failed" and shows nothing; "get" in lower case uploads.
TEST_P(WorkerWindowTest, TransfersMarkTheirQueueRows) {
    const QByteArray hostData(300 * 1024, 'h');
    ASSERT_TRUE(server_->WriteFile(Host("down.bin"), hostData));
    ASSERT_TRUE(WriteLocal(Local("down.bin"), "old local"));
    ASSERT_TRUE(WriteLocal(Local("up.bin"), "sent up"));
    // Worker 3 works with its window shown, as its "BUTTON3" setting asks.
    settings_.Store().WriteString("Settings", "BUTTON3", "ON");
    auto worker = NewWorker();
    worker->SetWorkerIndex(3);
    const struct {
        const char* action;
        const char* local;
        const char* host;
        const char* mark;
    } cases[] = {
        {"Get", "down.bin", "down.bin", "Success"},
        {"Send", "up.bin", "up.bin", "Success"},
        {"Get", "missing.bin", "missing.bin", "Failed"},
        {"get", "up.bin", "lower.bin", "Success"},
    };
    for (const auto& c : cases) {
        const int row = AddRow("Transfer of Files...", c.action, Local(c.local), Host(c.host));
        worker->StartQueueTransfer(c.action, Local(c.local), Host(c.host), row, &queue_);
        ASSERT_TRUE(worker->IsBusy()) << c.host;
        EXPECT_TRUE(worker->isVisible());
        // The status was set while the window was hidden; shown, the window has it.
        EXPECT_EQ(
            worker->findChild<QPlainTextEdit*>(QString::number(Ids::kWorkerStatus))->toPlainText(),
            "Transfering " + Local(c.local) + " x " + Host(c.host) + "...");
        ASSERT_TRUE(WaitIdle(*worker));
        EXPECT_FALSE(worker->isVisible());
        EXPECT_EQ(Status(row), QString::fromLatin1(c.mark)) << c.action << " " << c.host;
    }
    EXPECT_EQ(ReadLocal(Local("down.bin")), hostData);
    EXPECT_EQ(server_->ReadFile(Host("up.bin")), "sent up");
    EXPECT_EQ(server_->ReadFile(Host("lower.bin")), "sent up");
    EXPECT_FALSE(QFile::exists(Local("missing.bin")));
    EXPECT_TRUE(messenger_.Texts().isEmpty()) << messenger_.Texts().join("|").toStdString();

    // An empty name starts nothing.
    worker->StartQueueTransfer("Get", Local("x"), QString(), 0, &queue_);
    EXPECT_FALSE(worker->IsBusy());
}

// A local name the system cannot take fails before anything is asked of the server (the
// host file does not even exist: its refusal would only be the row's mark), and the
// message keeps to the length every message keeps to, with the system's reason in it.
TEST_P(WorkerWindowTest, ALocalNameTooLongFailsBeforeTheTransfer) {
    auto worker = NewWorker();
    const QString local = Local(QString(10000, QLatin1Char('n')));
    const int row = AddRow("Transfer of Files...", "Get", local, Host("missing.bin"));
    worker->StartQueueTransfer("Get", local, Host("missing.bin"), row, &queue_);
    ASSERT_TRUE(WaitIdle(*worker));
    EXPECT_EQ(Status(row), "Failed");
    ASSERT_EQ(messenger_.Texts().size(), 1) << messenger_.Texts().join("|").toStdString();
    const QString text = messenger_.Texts()[0];
    EXPECT_TRUE(text.startsWith("Open file operation failed.\r\n\r\nCode:  36\r\n\r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("File name too long")) << text.toStdString();
    EXPECT_LT(text.size(), 320);
}

// The text target sees the previews at 2000, 4000, 10000 and 20000 characters, each
// followed by "...", then the whole text; a missing file leaves it untouched and is
// reported.
TEST_P(WorkerWindowTest, ReadsAHostTextWithItsPreviews) {
    auto text = [](int length) {
        QByteArray data(length, Qt::Uninitialized);
        for (int i = 0; i < length; ++i) {
            data[i] = static_cast<char>('a' + i % 26);
        }
        return data;
    };
    const struct {
        const char* name;
        int length;
        QList<int> previews;
    } cases[] = {
        {"small.txt", 1999, {}},
        {"exact.txt", 4000, {2000, 4000}},
        {"large.txt", 25000, {2000, 4000, 10000, 20000}},
        {"empty.txt", 0, {}},
    };
    auto worker = NewWorker();
    for (const auto& c : cases) {
        const QByteArray data = text(c.length);
        ASSERT_TRUE(server_->WriteFile(Host(c.name), data));
        RecordingText target;
        worker->StartOpenHostFile(Host(c.name), &target, -1);
        ASSERT_TRUE(WaitIdle(*worker));
        QStringList expected;
        for (int preview : c.previews) {
            expected << QString::fromLatin1(data.left(preview)) + "...";
        }
        expected << QString::fromLatin1(data);
        EXPECT_EQ(target.texts, expected) << c.name;
    }
    RecordingText target;
    worker->StartOpenHostFile(Host("missing.txt"), &target, -1);
    ASSERT_TRUE(WaitIdle(*worker));
    EXPECT_TRUE(target.texts.isEmpty());
    // An open has no queue row to show its failure in: the box says it.
    ASSERT_EQ(messenger_.Texts().size(), 1) << messenger_.Texts().join("|").toStdString();
    EXPECT_TRUE(messenger_.Texts()[0].startsWith("Status Update:\r\n\r\nCode:  "))
        << messenger_.Texts()[0].toStdString();
}

// Remove, remove directory, rename and create directory: their marks, and their path
// rules (a removed name beginning with "/" still lies below the login folder).
TEST_P(WorkerWindowTest, HostFileOperationsMarkRowsAndFollowThePathRules) {
    for (const char* name : {"notes.txt", "abs.txt", "old.txt", "full/keep.txt"}) {
        if (QString::fromLatin1(name).startsWith("full/")) {
            ASSERT_TRUE(server_->MakeDirectory(Host("full")));
        }
        ASSERT_TRUE(server_->WriteFile(Host(QString::fromLatin1(name)), "x"));
    }
    ASSERT_TRUE(server_->MakeDirectory(Host("empty")));
    auto worker = NewWorker();
    auto run = [&](const std::function<void(int row)>& start, const char* status) {
        const int row = AddRow(status, QString(), QString(), QString());
        start(row);
        EXPECT_TRUE(WaitIdle(*worker));
        return Status(row);
    };
    CFtpWorkerDlg* w = worker.get();
    auto remove = [&](const QString& name) {
        return run([&](int row) { w->StartRemoveHostFile(name, row, &queue_); }, "Remove File...");
    };
    auto removeDirectory = [&](const QString& name) {
        return run([&](int row) { w->StartRemoveHostDirectory(name, row, &queue_); },
                   "Remove Directory...");
    };
    auto rename = [&](const QString& from, const QString& to) {
        return run([&](int row) { w->StartRenameHostFile(from, to, row, &queue_); },
                   "Rename File...");
    };

    EXPECT_EQ(remove(Host("notes.txt")), "Success");
    EXPECT_FALSE(server_->Exists(Host("notes.txt")));
    EXPECT_EQ(remove("/" + Host("abs.txt")), "Success");
    EXPECT_FALSE(server_->Exists(Host("abs.txt")));
    EXPECT_EQ(remove(Host("missing.txt")), "Failed");

    EXPECT_EQ(removeDirectory(Host("full/")), "Failed");
    EXPECT_TRUE(server_->Exists(Host("full/keep.txt")));
    EXPECT_EQ(removeDirectory(Host("empty/")), "Success");
    EXPECT_FALSE(server_->Exists(Host("empty")));

    EXPECT_EQ(rename(Host("old.txt"), Host("new.txt")), "Success");
    EXPECT_TRUE(server_->Exists(Host("new.txt")));
    EXPECT_FALSE(server_->Exists(Host("old.txt")));
    EXPECT_EQ(rename(Host("new.txt"), QString()), "Rename File...");
    EXPECT_EQ(rename(Host("gone.txt"), Host("other.txt")), "Failed");

    worker->StartNewHostDirectory(Host("made"));
    ASSERT_TRUE(WaitIdle(*worker));
    EXPECT_TRUE(server_->Exists(Host("made")));
    worker->StartNewHostDirectory(Host("made"));
    ASSERT_TRUE(WaitIdle(*worker));
    EXPECT_TRUE(messenger_.Texts().isEmpty()) << messenger_.Texts().join("|").toStdString();
}

// Every name the tree shows can be fetched, renamed and removed: blanks, "#", "%", "?",
// a leading "-", trailing blanks, letters beyond ASCII and bytes that are not UTF-8. A
// name with a control character, and a file whose name ends in "\\" (it would read as a
// folder), are not shown.
TEST_P(WorkerWindowTest, EveryNameTheTreeShowsCanBeFetchedRenamedAndRemoved) {
    const QStringList shown = {
        "two  blanks.txt",           "#hash", "100%", "what?", "-lead", "trail  ",
        QStringLiteral("Grüße 日本")};
    for (const QString& name : shown + QStringList{"tab\there", "back\\"}) {
        ASSERT_TRUE(server_->WriteFile(Host(name), name.toUtf8())) << name.toStdString();
    }
    ASSERT_TRUE(server_->MakeDirectory(Host("dir\\")));
    const QByteArray latin1 = QFile::encodeName(server_->LocalPath(folder_)) + "/caf\xe9";
    {
        const int fd = ::open(latin1.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "latin", 5), 5);
        ::close(fd);
    }
    QTreeWidget tree;
    QTreeWidgetItem* folder = AddFolderItem(tree);
    auto worker = NewWorker();
    worker->StartHostSearch(&tree, folder);
    ASSERT_TRUE(WaitIdle(*worker));

    QStringList names;
    for (int i = 0; i < folder->childCount(); ++i) {
        names << folder->child(i)->text(0);
    }
    const QString rawName = QStringLiteral("caf") + QChar(0xdce9);
    QStringList expected = shown + QStringList{rawName};
    expected.sort();
    QStringList files = names.mid(1);
    files.sort();
    EXPECT_EQ(names.value(0), "dir\\/");
    EXPECT_EQ(files, expected);

    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QString local;
        QString why;
        ASSERT_TRUE(LocalPathForHostName(local_.path(), name, &local, &why)) << why.toStdString();
        const int row = AddRow("Transfer of Files...", "Get", local, Host(name));
        worker->StartQueueTransfer("Get", local, Host(name), row, &queue_);
        ASSERT_TRUE(WaitIdle(*worker));
        EXPECT_EQ(Status(row), "Success") << queue_.topLevelItem(row)->toolTip(0).toStdString();
        EXPECT_EQ(ReadLocal(local), name == rawName ? QByteArray("latin") : name.toUtf8());

        const int renamed = AddRow("Rename File...", "Rename", Host(name), Host(name + "2"));
        worker->StartRenameHostFile(Host(name), Host(name + "2"), renamed, &queue_);
        ASSERT_TRUE(WaitIdle(*worker));
        EXPECT_EQ(Status(renamed), "Success")
            << queue_.topLevelItem(renamed)->toolTip(0).toStdString();

        const int removed = AddRow("Remove File...", "Delete", QString(), Host(name + "2"));
        worker->StartRemoveHostFile(Host(name + "2"), removed, &queue_);
        ASSERT_TRUE(WaitIdle(*worker));
        EXPECT_EQ(Status(removed), "Success")
            << queue_.topLevelItem(removed)->toolTip(0).toStdString();
    }
    QStringList left;
    for (const HostEntry& entry : ServerListing(folder_)) {
        left << entry.name;
    }
    left.sort();
    EXPECT_EQ(left, QStringList({"back\\", "dir\\"})) << "what was not shown is still there";
    EXPECT_TRUE(messenger_.Texts().isEmpty()) << messenger_.Texts().join("|").toStdString();
}

// A refused RETR, STOR or DELE keeps the server's reply as the row's tooltip, so the
// queue can say why the row failed; a row that then succeeds loses it.
TEST_P(WorkerWindowTest, ARefusedCommandLeavesTheServersReplyOnItsRow) {
    ASSERT_TRUE(WriteLocal(Local("up.bin"), "data"));
    auto worker = NewWorker();
    CFtpWorkerDlg* w = worker.get();
    const struct {
        const char* what;
        std::function<void(int row)> start;
    } cases[] = {
        {"RETR",
         [&](int row) { w->StartQueueTransfer("Get", Local("x"), Host("gone"), row, &queue_); }},
        {"STOR",
         [&](int row) {
             w->StartQueueTransfer("Send", Local("up.bin"), Host("no/such/up.bin"), row, &queue_);
         }},
        {"DELE", [&](int row) { w->StartRemoveHostFile(Host("gone"), row, &queue_); }},
    };
    for (const auto& c : cases) {
        const int row = AddRow("Running", QString(), QString(), QString());
        c.start(row);
        ASSERT_TRUE(WaitIdle(*worker));
        EXPECT_EQ(Status(row), "Failed") << c.what;
        const QString reason = queue_.topLevelItem(row)->toolTip(0);
        EXPECT_TRUE(reason.startsWith("55")) << c.what << ": " << reason.toStdString();
        EXPECT_GT(reason.size(), 4) << c.what << ": the server's words follow the code";
    }
    ASSERT_TRUE(server_->WriteFile(Host("gone"), "back"));
    worker->StartRemoveHostFile(Host("gone"), 2, &queue_);
    ASSERT_TRUE(WaitIdle(*worker));
    EXPECT_EQ(Status(2), "Success");
    EXPECT_TRUE(queue_.topLevelItem(2)->toolTip(0).isEmpty());
}

// A refused login is reported with the server's code and text; the operation does not
// run and its row does not stay in its running state.
TEST_P(WorkerWindowTest, RefusedLoginIsReportedAndTheOperationDoesNotRun) {
    UseServer(*server_, server_->Password() + "wrong");
    ASSERT_TRUE(WriteLocal(Local("up.bin"), "data"));
    auto worker = NewWorker();
    const int row = AddRow("Transfer of Files...", "Send", Local("up.bin"), Host("up.bin"));
    worker->StartQueueTransfer("Send", Local("up.bin"), Host("up.bin"), row, &queue_);
    EXPECT_TRUE(worker->IsBusy());
    ASSERT_TRUE(WaitIdle(*worker));

    const auto shown = messenger_.Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith("Status Update:\r\n\r\nCode:  530\r\n\r\n"))
        << shown[0].text.toStdString();
    EXPECT_EQ(shown[0].icon, MessageIcon::Exclamation);
    EXPECT_FALSE(shown[0].text.contains(server_->Password()));
    EXPECT_EQ(Status(row), "Failed");
    EXPECT_FALSE(server_->Exists(Host("up.bin")));
    EXPECT_FALSE(worker->Context().connected);
    EXPECT_TRUE(worker->Context().server.isEmpty()) << "a closed context is reset";
}

// Behind NAT every active data connection fails. The first worker to find out records
// the server in the settings file at once; the other workers, already logged in, and
// every later connection start passive, so the server sees active mode from one only.
TEST(PassiveLearningTest, OneWorkerLearnsPassiveModeForThePoolAndLaterConnections) {
    FtpTestServer::Config config;
    config.fault = Fault::RefuseActive;
    bool skip = false;
    auto server = StartServer(config, &skip);
    ASSERT_TRUE(server);
    ASSERT_TRUE(server->MakeDirectory("folder"));
    TempSettings settings;
    SettingsStore& store = settings.Store();
    store.Write(Settings::LastServer, server->ServerText());
    store.Write(Settings::LastUser, server->User());
    store.Write(Settings::LastPass, PasswordScrambler::EncodeForStore(server->Password()));
    ScriptedMessenger messenger;
    std::vector<std::unique_ptr<CFtpWorkerDlg>> pool;
    for (int i = 0; i < 3; ++i) {
        pool.push_back(std::make_unique<CFtpWorkerDlg>(store, messenger));
        pool.back()->StartConnect();
    }
    for (const auto& worker : pool) {
        ASSERT_TRUE(WaitUntil([&worker] { return !worker->IsBusy(); }));
        ASSERT_TRUE(worker->Context().connected);
    }
    auto list = [](CFtpWorkerDlg& worker) {
        QTreeWidget tree;
        tree.addTopLevelItem(new QTreeWidgetItem(QStringList{"server"}));
        worker.StartHostSearch(&tree, nullptr);
        EXPECT_TRUE(WaitUntil([&worker] { return !worker.IsBusy(); }));
        return Children(tree.topLevelItem(0));
    };

    EXPECT_EQ(list(*pool[0]), QStringList{"folder/:2"});
    EXPECT_GT(server->TakeEvents("refused-active"), 0);
    EXPECT_TRUE(PassiveServers::IsKnown(SettingsStore(settings.Path()), server->ServerText()))
        << "recorded in the file as soon as it was learned";

    EXPECT_EQ(list(*pool[1]), QStringList{"folder/:2"});
    EXPECT_EQ(list(*pool[2]), QStringList{"folder/:2"});
    SettingsStore later(settings.Path());
    CFtpWorkerDlg laterWorker(later, messenger);
    EXPECT_EQ(list(laterWorker), QStringList{"folder/:2"});
    EXPECT_EQ(server->TakeEvents("refused-active"), 0) << "active mode was tried again";
    EXPECT_TRUE(messenger.Texts().isEmpty()) << messenger.Texts().join("|").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, WorkerWindowTest,
                         ::testing::Values(Kind::Pyftpdlib, Kind::Vsftpd), [](const auto& info) {
                             return std::string(FtpTestServer::KindName(info.param));
                         });

namespace {

// A worker kept busy by a pyftpdlib server that stops sending a download after 64 KiB
// and keeps the connection open, over a local file that is already there.
class StalledDownloadTest : public WorkerWindowTestBase {
protected:
    void SetUp() override {
        FtpTestServer::Config config;
        config.fault = Fault::StallData;
        bool skip = false;
        server_ = StartServer(config, &skip);
        ASSERT_TRUE(server_);
        UseServer(*server_, server_->Password());
        ASSERT_TRUE(server_->WriteFile("big.bin", QByteArray(4 * 1024 * 1024, 'n')));
        ASSERT_TRUE(WriteLocal(Local("big.bin"), "the old local file"));
        // Answered ahead: the wait below runs no event loop that could carry a question.
        settings_.Store().Write(Settings::ExistingTarget, "Overwrite");
        worker_ = NewWorker();
        row_ = AddRow("Transfer of Files...", "Get", Local("big.bin"), "big.bin");
        worker_->StartQueueTransfer("Get", Local("big.bin"), "big.bin", row_, &queue_);
        ASSERT_TRUE(server_->WaitForEvent("stalled"));
        ASSERT_TRUE(worker_->IsBusy());
    }

    // The watchdog ticks from here on only when the test fires them.
    void StopRealTimers() {
        for (QTimer* timer : {Timer(Ids::kUpdateTimer), Timer(Ids::kIconTimer)}) {
            timer->stop();
        }
    }
    QTimer* Timer(int id) const {
        for (QTimer* timer : worker_->findChildren<QTimer*>()) {
            if (timer->objectName() == QString::number(id)) {
                return timer;
            }
        }
        return nullptr;
    }
    QString ElapsedLine() const {
        return worker_->findChild<QLabel*>(QString::number(Ids::kWorkerElapsed))->text();
    }
    void Tick(int times) {
        for (int i = 0; i < times; ++i) {
            worker_->OnTimer(Ids::kUpdateTimer);
        }
    }
    void ExpectCancelled() {
        ASSERT_TRUE(WaitIdle(*worker_));
        EXPECT_EQ(Status(row_), "Failed");
        EXPECT_EQ(ReadLocal(Local("big.bin")), "the old local file");
        EXPECT_EQ(QDir(local_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"big.bin"})
            << "the partial download is discarded";
    }

    std::unique_ptr<FtpTestServer> server_;
    std::unique_ptr<CFtpWorkerDlg> worker_;
    int row_ = -1;
};

const QString kTimeoutQuestion = QStringLiteral(
    "Transfer time has reached the timeout limit of '%1' minutes.  The file remains "
    "currently in transit.\r\n\r\nCancel transfer now?");

}  // namespace

// Cancel (1110) stops a running download: the row is "Failed", the partial file is gone
// and the local file that was there stays as it was.
TEST_F(StalledDownloadTest, CancelStopsADownloadAndKeepsTheOldLocalFile) {
    EXPECT_EQ(worker_->StatusText(), "Transfering " + Local("big.bin") + " x big.bin...");
    EXPECT_FALSE(worker_->isVisible()) << "worker 0 without a BUTTON0 setting works hidden";
    QTest::mouseClick(worker_->findChild<QPushButton*>(QString::number(Ids::kWorkerCancel)),
                      Qt::LeftButton);
    ExpectCancelled();
    EXPECT_TRUE(messenger_.Texts().isEmpty()) << messenger_.Texts().join("|").toStdString();
    EXPECT_EQ(ElapsedLine(), "...");
    EXPECT_EQ(worker_->StatusText(), "");
    EXPECT_TRUE(worker_->Context().connected) << "the connection survives a cancel";
}

// The watchdog counts seconds against the "Timeout" setting (default 2 minutes) and
// asks at the limit; No counts again from zero, Yes cancels the transfer.
TEST_F(StalledDownloadTest, WatchdogAsksAtTheLimitAndYesCancels) {
    StopRealTimers();
    Tick(65);
    EXPECT_EQ(ElapsedLine(), "1:5 - Timeout at 2:00 (m)");
    EXPECT_EQ(worker_->findChild<QProgressBar*>(QString::number(Ids::kWorkerProgress))->value(),
              65);
    messenger_.Script({kResultNo, kResultYes});
    Tick(54);
    EXPECT_TRUE(messenger_.Texts().isEmpty());
    Tick(1);
    ASSERT_EQ(messenger_.Texts(), QStringList{kTimeoutQuestion.arg(2)});
    EXPECT_EQ(messenger_.Messages()[0].icon, MessageIcon::Question);
    EXPECT_EQ(messenger_.Messages()[0].buttons, MessageButtons::YesNo);
    EXPECT_TRUE(Timer(Ids::kUpdateTimer)->isActive()) << "No restarts the watchdog";
    StopRealTimers();
    Tick(1);
    EXPECT_EQ(ElapsedLine(), "0:1 - Timeout at 2:00 (m)");
    Tick(119);
    EXPECT_EQ(messenger_.Texts().size(), 2);
    ExpectCancelled();
}

// Destroying a busy worker ends its transfer and its thread before it returns: the
// thread has discarded its partial download, and the row it was working on reads
// "Canceled" although the thread's own mark was posted to a window on its way out.
TEST_F(StalledDownloadTest, DestroyingABusyWorkerWaitsForItsThread) {
    ASSERT_EQ(Status(row_), "Transfer of Files...");
    {
        HangGuard guard("DestroyWindow of a worker with a stalled download");
        worker_->DestroyWindow();
    }
    EXPECT_FALSE(worker_->IsInServerCall());
    EXPECT_EQ(QDir(local_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"big.bin"})
        << "the partial download is discarded before DestroyWindow returns";
    EXPECT_EQ(ReadLocal(Local("big.bin")), "the old local file");
    EXPECT_EQ(Status(row_), "Canceled");
    worker_.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(Status(row_), "Canceled") << "nothing queued overrides the final mark";
}

namespace {

// Asks on the user-interface thread, the way message boxes are shown: a worker thread
// blocks until that thread has answered. asked is set just before the hand-over.
class UiThreadMessenger : public Messenger {
public:
    int Show(const QString& text, MessageButtons, MessageIcon) override {
        if (QThread::currentThread() != qApp->thread()) {
            asked.Set();
            int answer = 0;
            QMetaObject::invokeMethod(
                qApp, [&] { answer = Answer(text); }, Qt::BlockingQueuedConnection);
            return answer;
        }
        return Answer(text);
    }
    int Answer(const QString& text) {
        texts << text;
        return kResultYes;
    }
    SyncEvent asked{SyncEvent::Mode::ManualReset};
    QStringList texts;  // user-interface thread only
};

// Holds the worker thread inside its first question until the test lets it go.
class GateMessenger : public ScriptedMessenger {
public:
    int Show(const QString& text, MessageButtons buttons, MessageIcon icon) override {
        if (!asked.IsSet()) {
            asked.Set();
            release.Wait();
        }
        return ScriptedMessenger::Show(text, buttons, icon);
    }
    SyncEvent asked{SyncEvent::Mode::ManualReset};
    SyncEvent release{SyncEvent::Mode::ManualReset};
};

class SearchUnderWayTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString whyNot;
        server_ = FtpTestServer::Start({}, &whyNot);
        ASSERT_TRUE(server_) << whyNot.toStdString();
        // Folders, so that the first question comes after 1000 of them were listed.
        for (int i = 0; i < 1500; ++i) {
            ASSERT_TRUE(server_->MakeDirectory(QStringLiteral("d%1").arg(i)));
        }
        SettingsStore& store = settings_.Store();
        store.Write(Settings::LastServer, server_->ServerText());
        store.Write(Settings::LastUser, server_->User());
        store.Write(Settings::LastPass, PasswordScrambler::EncodeForStore(server_->Password()));
        tree_.addTopLevelItem(new QTreeWidgetItem(QStringList{"server"}));
    }

    std::unique_ptr<FtpTestServer> server_;
    TempSettings settings_;
    QTreeWidget tree_;
};

}  // namespace

// The worker thread waits for an answer that only the user-interface thread can give,
// while that thread destroys the worker: the wait keeps events flowing, so both finish.
TEST_F(SearchUnderWayTest, DestroyingAWorkerThatAsksAQuestionDoesNotDeadlock) {
    UiThreadMessenger messenger;
    auto worker = std::make_unique<CFtpWorkerDlg>(settings_.Store(), messenger);
    worker->StartHostSearch(&tree_, nullptr);
    ASSERT_TRUE(messenger.asked.WaitFor(std::chrono::seconds(60)));
    {
        HangGuard guard("DestroyWindow of a worker asking a question");
        worker->DestroyWindow();
    }
    EXPECT_EQ(messenger.texts, QStringList{QString::fromLatin1(kSearchCycleQuestion)});
    worker.reset();
}

// A search whose tree was rebuilt meanwhile (a disconnect, a new connect) drops what it
// still lists instead of writing into deleted items.
TEST_F(SearchUnderWayTest, TreeRebuiltUnderARunningSearchIsNotWrittenTo) {
    GateMessenger messenger;
    CFtpWorkerDlg worker(settings_.Store(), messenger);
    // Opens the gate however the test ends, before the worker waits for its thread.
    struct Opener {
        GateMessenger& messenger;
        ~Opener() { messenger.release.Set(); }
    } opener{messenger};
    worker.StartHostSearch(&tree_, tree_.topLevelItem(0));
    ASSERT_TRUE(messenger.asked.WaitFor(std::chrono::seconds(60)));
    // What was listed before the question reaches the tree first.
    ASSERT_TRUE(WaitUntil([this] { return tree_.topLevelItem(0)->childCount() == 1000; }));

    tree_.clear();
    auto* root = new QTreeWidgetItem(QStringList{"server again"});
    tree_.addTopLevelItem(root);
    messenger.release.Set();
    ASSERT_TRUE(WaitUntil([&worker] { return !worker.IsBusy(); }));
    EXPECT_EQ(tree_.topLevelItemCount(), 1);
    EXPECT_EQ(root->childCount(), 0);
    EXPECT_FALSE(root->isExpanded());
}

namespace {

// A server that takes connections (the kernel completes them) and never says a word.
class SilentServer {
public:
    SilentServer() {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (socket_ >= 0 && ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            ::listen(socket_, 8) == 0 &&
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }
    ~SilentServer() {
        if (socket_ >= 0) {
            ::close(socket_);
        }
    }
    int Port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};

}  // namespace

// A server that never answers holds up neither the window (the login runs on the worker
// thread) nor a Cancel or the worker's end, and the cancelled login reports nothing.
TEST(DeadServerTest, ALoginThatHangsCanBeCancelledAndDoesNotHoldUpTheEnd) {
    SilentServer silent;
    ASSERT_NE(silent.Port(), 0);
    TempSettings settings;
    settings.Store().Write(Settings::LastServer, QStringLiteral("127.0.0.1:%1").arg(silent.Port()));
    settings.Store().Write(Settings::LastUser, "user");
    ScriptedMessenger messenger;
    auto worker = std::make_unique<CFtpWorkerDlg>(settings.Store(), messenger);

    worker->StartConnect();
    EXPECT_TRUE(worker->IsBusy());
    ASSERT_TRUE(WaitUntil([&] { return worker->IsInServerCall(); }));
    worker->OnCommand(Ids::kWorkerCancel);
    ASSERT_TRUE(WaitUntil([&] { return !worker->IsBusy(); }));
    EXPECT_FALSE(worker->Context().connected);

    worker->StartHostSearch(nullptr, nullptr);
    EXPECT_FALSE(worker->IsBusy()) << "a search without a tree starts nothing";
    QTreeWidget tree;
    tree.addTopLevelItem(new QTreeWidgetItem(QStringList{"server"}));
    worker->StartHostSearch(&tree, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return worker->IsInServerCall(); }));
    {
        // Far below the login's own time-outs (30 s and more): only the cancel ends it.
        HangGuard guard("DestroyWindow of a worker logging in to a silent server",
                        std::chrono::seconds(10));
        worker->DestroyWindow();
    }
    worker.reset();
    EXPECT_TRUE(messenger.Texts().isEmpty()) << messenger.Texts().join("|").toStdString();
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 0);
}

// "Timeout" is read within the session editor's minutes: one that is no number is the
// worker's default of 2, 0 and 1 are 2, and a huge one is 7200, whose seconds still fit
// the progress range.
TEST(DeadServerTest, TimeoutIsReadWithinTheEditorsRange) {
    SilentServer silent;
    ASSERT_NE(silent.Port(), 0);
    TempSettings settings;
    settings.Store().Write(Settings::LastServer, QStringLiteral("127.0.0.1:%1").arg(silent.Port()));
    ScriptedMessenger messenger;
    const struct {
        const char* stored;
        int minutes;
    } cases[] = {{"none", 2}, {"0", 2}, {"1", 2}, {"99999999", 7200}, {"30", 30}};
    for (const auto& c : cases) {
        settings.Store().Write(Settings::TimeoutInWorker, c.stored);
        CFtpWorkerDlg worker(settings.Store(), messenger);
        worker.StartTransfer("Get", QDir::temp().filePath("ostrel-never-written"), "file");
        ASSERT_TRUE(worker.IsBusy()) << c.stored;
        worker.OnTimer(Ids::kUpdateTimer);
        EXPECT_EQ(worker.findChild<QLabel*>(QString::number(Ids::kWorkerElapsed))->text(),
                  QStringLiteral("0:1 - Timeout at %1:00 (m)").arg(c.minutes))
            << c.stored;
        EXPECT_EQ(worker.findChild<QProgressBar*>(QString::number(Ids::kWorkerProgress))->maximum(),
                  c.minutes * 60)
            << c.stored;
        EXPECT_TRUE(messenger.Texts().isEmpty()) << c.stored << ": no question at the first tick";
        worker.OnCommand(Ids::kWorkerCancel);
        ASSERT_TRUE(WaitUntil([&worker] { return !worker.IsBusy(); }));
    }
}

#include "FtpWorkerDlgTest.moc"
