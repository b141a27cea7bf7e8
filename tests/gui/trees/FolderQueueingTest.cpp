/*
 * Runs the main window against a real pyftpdlib, vsftpd or SSH server, chosen by the test
 * parameter, and queues whole folders from the host tree, the client tree or a drop. Each test
 * checks the queue rows, the message that counts what was left out, and the files after the queue
 * run. SetUp starts the server first and returns early when it is skipped or failed, then writes a
 * mount table and the login, passive-mode and overwrite settings before OpenConnected opens the
 * window. The Host* helpers reach whichever server is running, so one test body serves all three
 * parameters. WaitIdle, ListClient and RunQueue poll until workers, folder walk or rows settle.
 */
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

#include "core/queue/QueueModel.h"
#include "core/settings/PasswordScrambler.h"
#include "core/sftp/SshKnownHosts.h"
#include "gui/main/MainDlgFixture.h"
#include "gui/trees/TreeCommands.h"
#include "gui/trees/TreeDrops.h"
#include "gui/worker/CFtpWorkerDlg.h"
#include "gui/worker/WorkerPool.h"
#include "support/DragAndDrop.h"
#include "support/EventWait.h"
#include "support/FtpTestServer.h"
#include "support/LocalFiles.h"
#include "support/QStringPrinter.h"
#include "support/SshTestServer.h"
#include "support/TreeChild.h"

// Whole folders queued from either tree through the main window, against real servers of
// each protocol, and the queue run that moves them.

namespace {

// One value per server; INSTANTIATE_TEST_SUITE_P at the end runs each test once for each value.
enum class Server { Pyftpdlib, Vsftpd, Sftp };

// Gives each instance a readable suffix in the test names; the final return covers a value the
// switch does not name.
std::string ServerName(const ::testing::TestParamInfo<Server>& info) {
    switch (info.param) {
        case Server::Pyftpdlib:
            return "pyftpdlib";
        case Server::Vsftpd:
            return "vsftpd";
        case Server::Sftp:
            return "sftp";
    }
    return "unknown";
}

// Joins the main-window fixture with a Server parameter read through GetParam.
class FolderQueueingTest : public MainDlgFixture, public ::testing::WithParamInterface<Server> {
protected:
    void SetUp() override {
        StartServer();
        // GTEST_SKIP and ASSERT only return from StartServer itself, so SetUp must check for them
        // here before touching the temporary folder.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(dir_.isValid());
        // vol/dl is the download target in the host tests; mkpath makes vol along with it.
        ASSERT_TRUE(QDir(dir_.path()).mkpath("vol/dl"));
        // The mount table names only the volume, so it appears among the client tree's places.
        ASSERT_TRUE(WriteLocal(dir_.filePath("mounts"),
                               QStringLiteral("/dev/sdz1 %1 ext4 rw 0 0\n").arg(Vol()).toUtf8()));
        SettingsStore& store = settings_.Store();
        store.Write(Settings::LastServer, serverText_);
        store.Write(Settings::LastUser, user_);
        // The password is stored in the encoded form PasswordScrambler::EncodeForStore gives, not
        // as plain text.
        store.Write(Settings::LastPass, PasswordScrambler::EncodeForStore(password_));
        // Active data connections to pyftpdlib now and then wait out its time-out on this
        // loaded machine; what is tested here does not depend on the mode.
        store.Write(Settings::PassiveMode, QStringLiteral("ON"));
        // A folder sent a second time meets its own files: what is tested here is the
        // rows, not the question about files that exist.
        store.Write(Settings::ExistingTarget, QStringLiteral("Overwrite"));
        // For SFTP the server's known-hosts line is written into the file SshKnownHosts::OwnFile
        // names for this settings store, so the host is already known when the window connects.
        if (ssh_) {
            ASSERT_TRUE(WriteLocal(SshKnownHosts::OwnFile(store.FilePath()),
                                   ssh_->KnownHostsLine() + '\n'));
        }
    }

    // Fills serverText_, user_ and password_ from the one server it starts and leaves the other
    // server pointer null, which the Host* helpers rely on.
    void StartServer() {
        QString whyNot;
        if (GetParam() == Server::Sftp) {
            ssh_ = SshTestServer::Start({}, &whyNot);
            // A failed sshd start counts as a skip only when not running as root; as root it fails
            // the test.
            if (!ssh_ && ::geteuid() != 0) {
                GTEST_SKIP() << "sshd needs root: " << whyNot.toStdString();
            }
            ASSERT_TRUE(ssh_) << whyNot.toStdString();
            serverText_ = ssh_->ServerText();
            user_ = ssh_->User();
            password_ = ssh_->Password();
            return;
        }
        FtpTestServer::Config config;
        config.kind = GetParam() == Server::Vsftpd ? FtpTestServer::Kind::Vsftpd
                                                   : FtpTestServer::Kind::Pyftpdlib;
        // Only pyftpdlib logs its commands, which the first test reads back with TakeCommands.
        config.logCommands = GetParam() == Server::Pyftpdlib;
        ftp_ = FtpTestServer::Start(config, &whyNot);
        // Same rule as for sshd: vsftpd failing without root is a skip, with root a failure.
        if (!ftp_ && config.kind == FtpTestServer::Kind::Vsftpd && ::geteuid() != 0) {
            GTEST_SKIP() << "vsftpd needs root (it logs in through PAM)";
        }
        ASSERT_TRUE(ftp_) << whyNot.toStdString();
        serverText_ = ftp_->ServerText();
        user_ = ftp_->User();
        password_ = ftp_->Password();
    }

    // The server's files, whichever server it is.
    bool HostFolder(const QString& path) const {
        // ftp_ is set exactly when an FTP server runs and ssh_ otherwise, so each helper picks the
        // live one.
        return ftp_ ? ftp_->MakeDirectory(path) : ssh_->MakeDirectory(path);
    }
    bool HostFile(const QString& path, const QByteArray& data) const {
        return ftp_ ? ftp_->WriteFile(path, data) : ssh_->WriteFile(path, data);
    }
    bool HostLink(const QString& path, const QString& target) const {
        return ftp_ ? ftp_->MakeSymlink(path, target) : ssh_->MakeSymlink(path, target);
    }
    QByteArray HostRead(const QString& path) const {
        return ftp_ ? ftp_->ReadFile(path) : ssh_->ReadFile(path);
    }

    // The window, connected, with the client tree showing vol/ and the host tree its root.
    void OpenConnected() {
        Open("3");
        ClientTree& client = dlg_->Trees().Client();
        // The mount table and home are set before the refresh command so the reloaded places
        // include the volume.
        client.SetMountTable(dir_.filePath("mounts"));
        client.SetHomePath(Vol());
        dlg_->OnCommand(Ids::kClientRefresh);
        // The volume item is found by its full path plus a trailing slash, the text the client
        // tree gives a place.
        volume_ = ChildWithText(dlg_->ClientTree()->topLevelItem(0), Vol() + "/");
        ASSERT_NE(volume_, nullptr);
        ListClient(volume_);
        // Connecting lists the host root in the background, so the wait follows before the root is
        // checked.
        dlg_->ShowConnected();
        WaitIdle();
        // A host root with no children means the login or listing went wrong; the messenger's
        // texts are printed to tell why.
        ASSERT_GT(HostRoot()->childCount(), 0) << messenger_.Texts().join("|").toStdString();
        // Cleared so each test sees only the messages its own queuing produces.
        messenger_.Clear();
    }

    // Idle means no worker is busy and the folder walk that queues whole folders has ended.
    void WaitIdle() {
        ASSERT_TRUE(WaitUntil([this] {
            for (int i = 0; i < dlg_->Workers().Count(); ++i) {
                if (dlg_->Workers().Worker(i)->IsBusy()) {
                    return false;
                }
            }
            return !dlg_->Trees().Folders().IsBusy();
        })) << "the workers or a walk never finished";
    }

    void ListClient(QTreeWidgetItem* item) {
        dlg_->ClientTree()->setCurrentItem(item);
        dlg_->Trees().Client().ListClientFolder();
        ASSERT_TRUE(WaitUntil([this] { return !dlg_->Trees().Client().IsListing(); }));
    }

    // Runs the queue and waits until no row is pending or running.
    void RunQueue() {
        // The transfer command starts the run over every pending row.
        dlg_->OnCommand(Ids::kQueueTransfer);
        const QueueModel& queue = dlg_->Queue();
        ASSERT_TRUE(WaitUntil([&queue] {
            for (int row = 0; row < queue.ItemCount(); ++row) {
                const QString status = queue.ItemText(row, QueueModel::StatusColumn);
                // Only "Success" and "Failed" end the wait; any other status keeps it polling, and
                // a timeout prints every row and status.
                if (status != "Success" && status != "Failed") {
                    return false;
                }
            }
            return true;
        })) << Rows().join("\n").toStdString()
            << "\nstatuses: " << Statuses().join(", ").toStdString();
        // Waiting for idle after the rows settle keeps any worker or walk from still being active
        // when the test reads files or queues again.
        WaitIdle();
        // Every row must end in "Success"; a failure prints the row and its tooltip.
        for (int row = 0; row < queue.ItemCount(); ++row) {
            EXPECT_EQ(queue.ItemText(row, QueueModel::StatusColumn), "Success")
                << Rows()[row].toStdString() << ": " << queue.ToolTip(row).toStdString();
        }
    }

    QStringList Statuses() const {
        QStringList statuses;
        for (int row = 0; row < dlg_->Queue().ItemCount(); ++row) {
            statuses << dlg_->Queue().ItemText(row, QueueModel::StatusColumn);
        }
        return statuses;
    }

    QTreeWidgetItem* HostRoot() const { return dlg_->HostTree()->topLevelItem(0); }
    QString Vol() const { return dir_.filePath("vol"); }

    // action|client|host of each row, the temporary folder written as "~".
    QStringList Rows() const {
        // Columns 1, 2 and 3 give action, client path and host path, as in
        // "Get|~/vol/dl/tree/a.txt|tree/a.txt"; replacing dir_.path() with "~" keeps the expected
        // strings free of the temporary folder's name.
        QStringList rows;
        const QueueModel& queue = dlg_->Queue();
        for (int row = 0; row < queue.ItemCount(); ++row) {
            rows << QStringList{queue.ItemText(row, 1), queue.ItemText(row, 2),
                                queue.ItemText(row, 3)}
                        .join('|')
                        .replace(dir_.path(), "~");
        }
        return rows;
    }

    // Once StartServer succeeds exactly one of ftp_ and ssh_ is set.
    std::unique_ptr<FtpTestServer> ftp_;
    std::unique_ptr<SshTestServer> ssh_;
    QString serverText_;
    QString user_;
    QString password_;
    QTemporaryDir dir_;
    // Set by OpenConnected to the volume's item in the client tree.
    QTreeWidgetItem* volume_ = nullptr;
};

TEST_P(FolderQueueingTest, AHostFolderIsFetchedWholeLinksToFoldersSkippedAndCounted) {
    ASSERT_TRUE(HostFolder("tree/sub/deep") && HostFolder("tree/empty"));
    ASSERT_TRUE(HostFile("tree/a.txt", "alpha") && HostFile("tree/sub/b.txt", "beta") &&
                HostFile("tree/sub/deep/c.txt", "gamma"));
    // A link back up the tree (a walk that followed it would never end) and a link to a
    // file, which is fetched as the file.
    ASSERT_TRUE(HostLink("tree/sub/up", "..") && HostLink("tree/alias.txt", "a.txt"));
    OpenConnected();

    // Host queuing targets the client tree's current folder, dl/, and keeps the host folder's
    // name, so tree/a.txt lands at vol/dl/tree/a.txt.
    dlg_->ClientTree()->setCurrentItem(ChildWithText(volume_, "dl/"));
    dlg_->HostTree()->setCurrentItem(ChildWithText(HostRoot(), "tree/"));
    dlg_->OnCommand(Ids::kHostQueue);
    WaitIdle();
    QStringList rows = Rows();
    // Sorted so the check does not depend on the order in which the walk adds rows.
    rows.sort();
    // The empty folder tree/empty gets no row, and only the up link is counted in the message.
    EXPECT_EQ(rows, QStringList({"Get|~/vol/dl/tree/a.txt|tree/a.txt",
                                 "Get|~/vol/dl/tree/alias.txt|tree/alias.txt",
                                 "Get|~/vol/dl/tree/sub/b.txt|tree/sub/b.txt",
                                 "Get|~/vol/dl/tree/sub/deep/c.txt|tree/sub/deep/c.txt"}));
    EXPECT_EQ(messenger_.Texts(),
              QStringList({"These were not queued:\r\n\r\n1 link to a folder (not followed)"}));

    // The run makes the local folders each file needs. pyftpdlib names no size when a
    // download begins: the sizes the walk listed stand in for SIZE.
    if (GetParam() == Server::Pyftpdlib) {
        // Drops the commands logged so far so the counts below cover the queue run alone.
        ftp_->TakeCommands();
    }
    RunQueue();
    if (GetParam() == Server::Pyftpdlib) {
        const QStringList commands = ftp_->TakeCommands();
        // One RETR per row, four in all, and no SIZE command at all.
        EXPECT_EQ(commands.count("RETR"), 4);
        EXPECT_EQ(commands.count("SIZE"), 0) << commands.join(' ').toStdString();
    }
    // alias.txt arrives holding a.txt's content, fetched through the link.
    for (const auto& [local, data] : {std::pair{"tree/a.txt", "alpha"},
                                      {"tree/alias.txt", "alpha"},
                                      {"tree/sub/b.txt", "beta"},
                                      {"tree/sub/deep/c.txt", "gamma"}}) {
        EXPECT_EQ(ReadLocal(dir_.filePath("vol/dl/") + local), QByteArray(data)) << local;
    }
}

TEST_P(FolderQueueingTest, ALocalFolderIsSentWholeTwiceWithoutNewRows) {
    ASSERT_TRUE(QDir(Vol()).mkpath("send/in/deeper"));
    ASSERT_TRUE(WriteLocal(Vol() + "/send/x.txt", "ex") &&
                WriteLocal(Vol() + "/send/in/y.txt", "why") &&
                WriteLocal(Vol() + "/send/in/deeper/z.txt", "zed"));
    // loop points back at send itself and pipe is a special file; both get no row and one count
    // each in the message.
    ASSERT_TRUE(QFile::link(Vol() + "/send", Vol() + "/send/in/loop"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Vol() + "/send/pipe").constData(), 0600), 0);
    ASSERT_TRUE(HostFolder("up"));
    OpenConnected();
    ListClient(ChildWithText(volume_, "send/"));

    const auto queueSend = [this] {
        dlg_->HostTree()->setCurrentItem(ChildWithText(HostRoot(), "up/"));
        dlg_->ClientTree()->setCurrentItem(ChildWithText(volume_, "send/"));
        dlg_->OnCommand(Ids::kClientQueue);
        WaitIdle();
    };
    queueSend();
    // Rows keep their queued order here: each folder's NewHostDir row comes before any Send into
    // it, and NewHostDir rows carry no client path.
    const QStringList expected = {"NewHostDir||up/send/",
                                  "NewHostDir||up/send/in/",
                                  "Send|~/vol/send/x.txt|up/send/x.txt",
                                  "NewHostDir||up/send/in/deeper/",
                                  "Send|~/vol/send/in/y.txt|up/send/in/y.txt",
                                  "Send|~/vol/send/in/deeper/z.txt|up/send/in/deeper/z.txt"};
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(messenger_.Texts(),
              QStringList({"These were not queued:\r\n\r\n1 link to a folder (not followed)\r\n"
                           "1 special file (a pipe, socket, device or broken link)"}));
    RunQueue();
    EXPECT_EQ(HostRead("up/send/x.txt"), "ex");
    EXPECT_EQ(HostRead("up/send/in/y.txt"), "why");
    EXPECT_EQ(HostRead("up/send/in/deeper/z.txt"), "zed");

    // Queued again, the rows go back to "Pending" instead of coming twice, and the
    // folders that are there now do not fail the run.
    ASSERT_TRUE(WriteLocal(Vol() + "/send/in/y.txt", "why not"));
    // y.txt now holds new content; queuing send again must reuse the six rows, not add more.
    queueSend();
    EXPECT_EQ(Rows(), expected);
    RunQueue();
    // The second run overwrites y.txt on the host, as the ExistingTarget setting in SetUp asks.
    EXPECT_EQ(HostRead("up/send/in/y.txt"), "why not");
}

// Folders dragged between the trees go whole, as checked folders do: a host folder
// dropped on a client folder, a file manager's folder dropped on a host folder.
TEST_P(FolderQueueingTest, DroppedFoldersGoWholeBothWays) {
    ASSERT_TRUE(HostFolder("tree/sub/deep") && HostFolder("up"));
    ASSERT_TRUE(HostFile("tree/a.txt", "alpha") && HostFile("tree/sub/deep/c.txt", "gamma"));
    ASSERT_TRUE(HostLink("tree/sub/back", ".."));
    ASSERT_TRUE(QDir(Vol()).mkpath("send/in/deeper"));
    ASSERT_TRUE(WriteLocal(Vol() + "/send/x.txt", "ex") &&
                WriteLocal(Vol() + "/send/in/deeper/z.txt", "zed"));
    OpenConnected();
    QTreeWidget* client = dlg_->ClientTree();
    QTreeWidget* host = dlg_->HostTree();
    client->expandAll();
    host->expandAll();

    // HostDragData builds the mime data a drag of the host folder tree/ carries; the unique_ptr
    // owns it.
    std::unique_ptr<QMimeData> hostFolder(
        TreeDrops::HostDragData(ChildWithText(HostRoot(), "tree/")));
    // Dropped on the centre of dl/, the host folder is fetched into that folder.
    const QPoint onDl = client->visualItemRect(ChildWithText(volume_, "dl/")).center();
    EXPECT_TRUE(DragAndDrop(client->viewport(), onDl, hostFolder.get()));
    WaitIdle();
    QStringList rows = Rows();
    rows.sort();
    EXPECT_EQ(rows, QStringList({"Get|~/vol/dl/tree/a.txt|tree/a.txt",
                                 "Get|~/vol/dl/tree/sub/deep/c.txt|tree/sub/deep/c.txt"}));
    EXPECT_EQ(messenger_.Texts(),
              QStringList({"These were not queued:\r\n\r\n1 link to a folder (not followed)"}));

    QMimeData localFolder;
    // A local folder arrives as a file URL in the mime data, the form a file manager's drag takes.
    localFolder.setUrls({QUrl::fromLocalFile(Vol() + "/send")});
    const QPoint onUp = host->visualItemRect(ChildWithText(HostRoot(), "up/")).center();
    EXPECT_TRUE(DragAndDrop(host->viewport(), onUp, &localFolder));
    WaitIdle();
    // mid(2) skips the two Get rows from the first drop, which stay in the queue ahead of the new
    // ones.
    EXPECT_EQ(Rows().mid(2),
              QStringList({"NewHostDir||up/send/", "NewHostDir||up/send/in/",
                           "Send|~/vol/send/x.txt|up/send/x.txt", "NewHostDir||up/send/in/deeper/",
                           "Send|~/vol/send/in/deeper/z.txt|up/send/in/deeper/z.txt"}));

    // One run moves both directions: the Get rows into dl and the Send rows to up.
    RunQueue();
    EXPECT_EQ(ReadLocal(Vol() + "/dl/tree/a.txt"), "alpha");
    EXPECT_EQ(ReadLocal(Vol() + "/dl/tree/sub/deep/c.txt"), "gamma");
    EXPECT_EQ(HostRead("up/send/x.txt"), "ex");
    EXPECT_EQ(HostRead("up/send/in/deeper/z.txt"), "zed");
}

// Transfer pressed while the walk has queued nothing yet: a tick that finds no row
// pending does not end the run while the walk goes on, and the rows it adds are fetched
// without a second Transfer.
TEST_P(FolderQueueingTest, ATransferPressedDuringAWalkTakesItsRowsAsTheyCome) {
    ASSERT_TRUE(HostFolder("tree/sub"));
    ASSERT_TRUE(HostFile("tree/a.txt", "alpha") && HostFile("tree/sub/b.txt", "beta"));
    OpenConnected();
    dlg_->ClientTree()->setCurrentItem(ChildWithText(volume_, "dl/"));
    dlg_->HostTree()->setCurrentItem(ChildWithText(HostRoot(), "tree/"));
    dlg_->OnCommand(Ids::kHostQueue);
    // Transfer is pressed right after queuing, before the walk's first listing has added any row.
    dlg_->OnCommand(Ids::kQueueTransfer);
    ASSERT_EQ(dlg_->Queue().ItemCount(), 0) << "the walk's first listing is still on its way";
    // The transfer timer is found by its object name, the number of kXferTimer as text.
    auto* timer = dlg_->findChild<QTimer*>(QString::number(Ids::kXferTimer));
    ASSERT_NE(timer, nullptr);
    // Firing timeout by hand runs one tick while the queue is still empty; the rows the walk adds
    // later must still be fetched without a second Transfer.
    QMetaObject::invokeMethod(timer, "timeout");

    const QueueModel& queue = dlg_->Queue();
    EXPECT_TRUE(WaitUntil([&queue] {
        // At least two rows must exist first, or the empty queue would satisfy the check at once.
        if (queue.ItemCount() < 2) {
            return false;
        }
        for (int row = 0; row < queue.ItemCount(); ++row) {
            if (queue.ItemText(row, QueueModel::StatusColumn) != "Success") {
                return false;
            }
        }
        return true;
    })) << "statuses: "
        << Statuses().join(", ").toStdString();
    EXPECT_EQ(ReadLocal(dir_.filePath("vol/dl/tree/a.txt")), QByteArray("alpha"));
    EXPECT_EQ(ReadLocal(dir_.filePath("vol/dl/tree/sub/b.txt")), QByteArray("beta"));
}

TEST_P(FolderQueueingTest, AWalkStopsAtItsBoundAndSaysSo) {
    ASSERT_TRUE(HostFolder("tree"));
    for (const char* file : {"tree/1", "tree/2", "tree/3", "tree/4"}) {
        ASSERT_TRUE(HostFile(QString::fromLatin1(file), "x"));
    }
    OpenConnected();
    // With four files and a limit of 3, the walk queues three rows and stops, and one message says
    // where.
    dlg_->Trees().Folders().SetEntryLimit(3);
    dlg_->ClientTree()->setCurrentItem(ChildWithText(volume_, "dl/"));
    dlg_->HostTree()->setCurrentItem(ChildWithText(HostRoot(), "tree/"));
    dlg_->OnCommand(Ids::kHostQueue);
    WaitIdle();
    EXPECT_EQ(dlg_->Queue().ItemCount(), 3);
    EXPECT_EQ(messenger_.Texts(),
              QStringList({"The folder holds more than 3 entries; queuing stopped there."}));
}

// ServerName turns each parameter into its suffix, so the instances read as
// Servers/FolderQueueingTest.<test>/pyftpdlib and so on.
INSTANTIATE_TEST_SUITE_P(Servers, FolderQueueingTest,
                         ::testing::Values(Server::Pyftpdlib, Server::Vsftpd, Server::Sftp),
                         ServerName);

}  // namespace
