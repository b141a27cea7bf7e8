/*
 * Runs FtpWorker, the worker thread with its handlers, without any window. Each test fills the
 * worker's context (operation, target id, paths and names), calls Start and blocks on a
 * RecordingSink until OperationFinished arrives, then checks what reached the sink and the
 * ScriptedMessenger. FtpWorkerTest shares one FTP test server across the suite, built once with a
 * big folder of 500 folders and 2000 files, and writes its login into each test's fresh settings;
 * it covers the two-pass tree search and its question, a refused listing, staged transfers that
 * chain on the thread, and how progress and the log are batched. SftpWorkerTest runs the same
 * handlers against an SSH test server, where only the stored server text differs, and covers every
 * row kind, host-key trust and key passphrases asked through the messenger.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "core/ftp/FtpConnection.h"
#include "core/settings/Ids.h"
#include "core/settings/PasswordScrambler.h"
#include "core/settings/SettingsKeys.h"
#include "core/sftp/SshKnownHosts.h"
#include "core/worker/FtpWorker.h"
#include "core/worker/WorkerHandlers.h"
#include "core/worker/WorkerSink.h"
#include "support/FtpTestServer.h"
#include "support/LocalFiles.h"
#include "support/ScriptedMessenger.h"
#include "support/SshTestServer.h"
#include "support/TempSettings.h"

#include <QTemporaryDir>

#include <unistd.h>

// The worker thread and its handlers without any window: what a search hands to its
// sink, against a real server.

namespace {

// Records what the handlers report, from the worker thread.
class RecordingSink : public WorkerSink {
public:
    // Progress range and position are not checked, so they are ignored.
    void SetProgressRange(int, int) override {}
    void SetProgressPosition(int) override {}
    // Each Note appends a short tag, so a test can compare the order of calls as one list.
    void ClearHostItem(quint64) override { Note("clear"); }
    // batches_ counts calls rather than entries, so tests can check entries arrive in groups.
    void AppendHostItems(quint64, const QList<HostTreeEntry>& entries) override {
        std::lock_guard lock(mutex_);
        ++batches_;
        items_.append(entries);
    }
    void ExpandHostItem(quint64) override { Note("expand"); }
    void ShowStatus(quint64, const QString& text) override { Note("status " + text); }
    void MarkQueueRow(quint64, int row, bool success, const QString&) override {
        // Gives notes such as "mark 11 Success"; the message text is not recorded.
        Note(QStringLiteral("mark %1 %2").arg(row).arg(success ? "Success" : "Failed"));
    }
    void SetTargetText(quint64, const QString& text) override { Note("text " + text); }
    void ReportFileProgress(quint64, const FileProgress& progress) override {
        std::lock_guard lock(mutex_);
        progress_.push_back(progress);
    }
    void AppendLog(const LogLines& lines) override {
        std::lock_guard lock(mutex_);
        ++logBatches_;
        log_.append(lines);
    }
    // File bytes are noted under the same "text " tag as SetTargetText, so the editor check finds
    // the content either way.
    void SetTargetFile(quint64, const QByteArray& bytes) override {
        Note("text " + QString::fromUtf8(bytes));
    }
    // An empty partialLeft leaves a trailing blank, as in "chained 1 2 ".
    void TransferChained(quint64 finished, quint64 next, const QString& partialLeft) override {
        Note(QStringLiteral("chained %1 %2 %3").arg(finished).arg(next).arg(partialLeft));
    }
    // finished_ is set under the lock before notifying, so WaitFinished's predicate sees it even
    // if the wait starts after the call.
    void OperationFinished(quint64 target) override {
        std::lock_guard lock(mutex_);
        finished_ = true;
        finishedTarget_ = target;
        cv_.notify_all();
    }

    // Returns false if 120 seconds pass without OperationFinished.
    bool WaitFinished() {
        std::unique_lock lock(mutex_);
        // The cap only guards against a hang.
        return cv_.wait_for(lock, std::chrono::seconds(120), [this] { return finished_; });
    }
    // Each getter copies under the lock, since the worker thread may still be writing.
    QList<HostTreeEntry> Items() const {
        std::lock_guard lock(mutex_);
        return items_;
    }
    quint64 FinishedTarget() const {
        std::lock_guard lock(mutex_);
        return finishedTarget_;
    }
    int Batches() const {
        std::lock_guard lock(mutex_);
        return batches_;
    }
    QStringList Notes() const {
        std::lock_guard lock(mutex_);
        return notes_;
    }
    std::vector<FileProgress> Progress() const {
        std::lock_guard lock(mutex_);
        return progress_;
    }
    LogLines Log() const {
        std::lock_guard lock(mutex_);
        return log_;
    }
    int LogBatches() const {
        std::lock_guard lock(mutex_);
        return logBatches_;
    }

private:
    // Called from the worker thread, so it takes the lock like every other writer.
    void Note(const QString& note) {
        std::lock_guard lock(mutex_);
        notes_ << note;
    }

    // mutable so the const getters can lock it.
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    QList<HostTreeEntry> items_;
    QStringList notes_;
    int batches_ = 0;
    bool finished_ = false;
    quint64 finishedTarget_ = 0;
    std::vector<FileProgress> progress_;
    LogLines log_;
    int logBatches_ = 0;
};

class FtpWorkerTest : public ::testing::Test {
protected:
    // The server is built once for the whole suite, because filling big takes 2500 creations; the
    // unique_ptr is released into a static raw pointer that TearDownTestSuite deletes.
    static void SetUpTestSuite() {
        QString whyNot;
        server_ = FtpTestServer::Start({}, &whyNot).release();
        ASSERT_NE(server_, nullptr) << whyNot.toStdString();
        // 500 folders and 2000 files: 2500 entries, walked twice.
        ASSERT_TRUE(server_->MakeDirectory("big"));
        for (int i = 0; i < 500; ++i) {
            ASSERT_TRUE(server_->MakeDirectory(QStringLiteral("big/dir%1").arg(i)));
        }
        // Files are written empty; only their names matter for the search.
        for (int i = 0; i < 2000; ++i) {
            ASSERT_TRUE(server_->WriteFile(QStringLiteral("big/file%1.txt").arg(i), {}));
        }
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    // Every test gets a fresh settings store, so the login is written again each time.
    void SetUp() override {
        ASSERT_NE(server_, nullptr);
        SettingsStore& store = settings_.Store();
        store.Write(Settings::LastServer, server_->ServerText());
        store.Write(Settings::LastUser, server_->User());
        store.Write(Settings::LastPass, PasswordScrambler::EncodeForStore(server_->Password()));
    }

    // The server's own listing of big, in its order.
    static HostListing ServerListing() {
        // A separate connection gives the server's own order of big's entries, which the expected
        // lists are built from.
        FtpConnection connection(server_->ServerText(), server_->User(), server_->Password());
        HostError error;
        HostListing entries;
        EXPECT_TRUE(connection.Login(&error));
        EXPECT_TRUE(connection.List(QStringLiteral("big"), &entries, &error));
        return entries;
    }

    // Searches a folder (big/ unless told) as the window would start it.
    void SearchBig(const QString& folder = QStringLiteral("big/")) {
        // The worker lives only for this call; it is destroyed after WaitFinished has seen the
        // operation end.
        FtpWorker worker(settings_.Store(), messenger_, sink_);
        FtpWorkerContext& context = worker.Context();
        context.hostTree = true;
        context.hostItem = true;
        context.hostItemIsFolder = true;
        // BuildHostPath turns the folder text into the path the host tree item would hold.
        context.hostItemPath = BuildHostPath({folder});
        context.targetId = 7;
        context.operation = Ids::kOpTreeHost;
        worker.Start();
        ASSERT_TRUE(sink_.WaitFinished());
        // Once finished the worker leaves kOpFinished in the operation and is no longer inside a
        // server call.
        EXPECT_EQ(context.operation, Ids::kOpFinished);
        EXPECT_FALSE(context.inServerCall);
    }

    static FtpTestServer* server_;
    TempSettings settings_;
    ScriptedMessenger messenger_;
    RecordingSink sink_;
};

FtpTestServer* FtpWorkerTest::server_ = nullptr;

// Every message shown must be the search-cycle question with Yes and No buttons and the question
// icon; the count is returned.
int CountQuestions(const ScriptedMessenger& messenger) {
    int questions = 0;
    for (const auto& shown : messenger.Messages()) {
        EXPECT_EQ(shown.text, QString::fromLatin1(kSearchCycleQuestion));
        EXPECT_EQ(shown.buttons, MessageButtons::YesNo);
        EXPECT_EQ(shown.icon, MessageIcon::Question);
        ++questions;
    }
    return questions;
}

}  // namespace

// Both passes walk one listing of 5000 counts: the question comes once, at the
// thousandth, and a Yes lets the rest run; every entry arrives, folders first, each group
// in the server's order, in batches rather than one by one.
TEST_F(FtpWorkerTest, SearchWalksOneListingTwiceAndAsksOnce) {
    SearchBig();
    EXPECT_EQ(CountQuestions(messenger_), 1);

    // Expected order: the listing's folders, each with '/', then its files, both in the server's
    // order.
    QStringList expected;
    const HostListing listing = ServerListing();
    ASSERT_EQ(listing.size(), 2500u);
    for (const HostEntry& entry : listing) {
        if (entry.isDirectory) {
            expected << entry.name + "/";
        }
    }
    for (const HostEntry& entry : listing) {
        if (!entry.isDirectory) {
            expected << entry.name;
        }
    }
    QStringList texts;
    for (const HostTreeEntry& item : sink_.Items()) {
        texts << item.text;
        // Folders carry image 2 and files image 7.
        EXPECT_EQ(item.image, item.text.endsWith('/') ? 2 : 7) << item.text.toStdString();
    }
    EXPECT_EQ(texts, expected);
    // 2500 entries in fewer than 20 calls means they arrive in groups.
    EXPECT_LT(sink_.Batches(), 20);
    // The tree item is cleared once before the entries and expanded once after.
    EXPECT_EQ(sink_.Notes(), QStringList({"clear", "expand"}));
}

// No ends a pass after the current entry; the counter is not reset, so the file pass
// asks again after its first entry.
TEST_F(FtpWorkerTest, SearchAnsweredNoEndsEachPass) {
    // Two No answers are scripted, one for each pass.
    messenger_.Script({kResultNo, kResultNo});
    SearchBig();
    EXPECT_EQ(CountQuestions(messenger_), 2);

    const HostListing listing = ServerListing();
    QStringList expected;
    // The folder pass stops at the thousandth entry, so only the folders among the first 1000
    // listed are shown.
    for (size_t i = 0; i < 1000; ++i) {
        if (listing[i].isDirectory) {
            expected << listing[i].name + "/";
        }
    }
    // The file pass asks after its first entry, which is listing[0]; it is shown only when it is a
    // file.
    if (!listing[0].isDirectory) {
        expected << listing[0].name;
    }
    QStringList texts;
    for (const HostTreeEntry& item : sink_.Items()) {
        texts << item.text;
    }
    EXPECT_EQ(texts, expected);
}

// A folder the server will not list shows no entries, and the worker's status says why
// rather than leaving an empty folder unexplained.
TEST_F(FtpWorkerTest, AListingTheServerRefusesSaysSoInTheStatus) {
    // The folder does not exist on the server.
    SearchBig(QStringLiteral("no such folder/"));
    EXPECT_TRUE(sink_.Items().isEmpty());
    const QStringList notes = sink_.Notes();
    // Exactly three notes: the clear, a status with the server's reason after the fixed prefix,
    // and the expand.
    ASSERT_EQ(notes.size(), 3) << notes.join("|").toStdString();
    EXPECT_EQ(notes[0], "clear");
    const QString said = "status The folder /no such folder/ could not be listed: ";
    EXPECT_TRUE(notes[1].startsWith(said) && notes[1].size() > said.size())
        << notes[1].toStdString();
    EXPECT_EQ(notes[2], "expand");
}

// A file's progress reaches the sink at most four times a second and whole at the end,
// with a speed; the conversation, login included, arrives in batches rather than one call
// per line, and never with the password.
// Transfers staged behind a queued transfer run one after the other on the thread
// alone, each reported as it hands over to the next; a failed login goes on to none of
// them, and they can be taken back.
TEST_F(FtpWorkerTest, StagedTransfersFollowWithoutTheOwner) {
    QTemporaryDir local;
    for (int i = 1; i <= 3; ++i) {
        // File i holds 100 times i bytes of the digit i, so each fetched file can be checked byte
        // for byte.
        ASSERT_TRUE(server_->WriteFile(QStringLiteral("staged%1.txt").arg(i),
                                       QByteArray(100 * i, char('0' + i))));
    }
    // Each staged Get has target id i and queue row 10 plus i, which the notes below show.
    const auto stagedGet = [&](int i) {
        FtpWorker::StagedTransfer next;
        next.targetId = quint64(i);
        next.action = QStringLiteral("Get");
        next.localPath = local.filePath(QStringLiteral("staged%1.txt").arg(i));
        next.hostName = QStringLiteral("staged%1.txt").arg(i);
        next.queueRow = 10 + i;
        return next;
    };
    // The first transfer goes straight into the context and the other two are staged before Start,
    // as the owner would queue them.
    const auto begin = [&](FtpWorker& worker) {
        const FtpWorker::StagedTransfer first = stagedGet(1);
        FtpWorkerContext& context = worker.Context();
        context.action = first.action;
        context.localPath = first.localPath;
        context.hostName = first.hostName;
        context.queueRow = first.queueRow;
        context.targetId = first.targetId;
        context.operation = Ids::kOpFileTransfer;
        worker.Stage(stagedGet(2));
        worker.Stage(stagedGet(3));
        worker.Start();
    };
    {
        FtpWorker worker(settings_.Store(), messenger_, sink_);
        // The first transfer and both staged ones run on the worker thread with no further calls
        // from the test.
        begin(worker);
        ASSERT_TRUE(sink_.WaitFinished());
        // Each row is marked, then handed over to the next with nothing left partial;
        // OperationFinished carries the last target, 3.
        EXPECT_EQ(sink_.Notes(), (QStringList{"mark 11 Success", "chained 1 2 ", "mark 12 Success",
                                              "chained 2 3 ", "mark 13 Success"}));
        EXPECT_EQ(sink_.FinishedTarget(), 3u);
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(ReadLocal(local.filePath(QStringLiteral("staged%1.txt").arg(i))),
                      QByteArray(100 * i, char('0' + i)));
        }
        // Nothing is left staged once all three ran.
        EXPECT_EQ(worker.Unstage(), 0);
    }
    // A fresh sink, because the first one already has its finished flag set.
    RecordingSink refused;
    // The stored password is wrong, so the login fails.
    settings_.Store().Write(Settings::LastPass, PasswordScrambler::EncodeForStore("wrong"));
    FtpWorker worker(settings_.Store(), messenger_, refused);
    begin(worker);
    ASSERT_TRUE(refused.WaitFinished());
    // Only the first row is marked Failed and finishes its own target; the two staged transfers
    // never start and Unstage hands both back.
    EXPECT_EQ(refused.Notes(), QStringList{"mark 11 Failed"});
    EXPECT_EQ(refused.FinishedTarget(), 1u);
    EXPECT_EQ(worker.Unstage(), 2);
}

TEST_F(FtpWorkerTest, ProgressAndTheConversationArriveInMeasure) {
    // A 3 MiB file, fetched with receiveLimit at 1024 * 1024.
    const QByteArray data(3 * 1024 * 1024, 'p');
    ASSERT_TRUE(server_->WriteFile(QStringLiteral("progress.bin"), data));
    QTemporaryDir local;
    FtpWorker worker(settings_.Store(), messenger_, sink_);
    FtpWorkerContext& context = worker.Context();
    context.action = QStringLiteral("Get");
    context.localPath = local.filePath(QStringLiteral("progress.bin"));
    context.hostName = QStringLiteral("progress.bin");
    context.receiveLimit = 1024 * 1024;  // about three seconds of reports
    context.targetId = 9;
    context.operation = Ids::kOpFileTransfer;
    QElapsedTimer clock;
    clock.start();
    worker.Start();
    ASSERT_TRUE(sink_.WaitFinished());
    // Elapsed seconds are rounded up by one: for example 3.4 seconds gives 4, so at most 4 * 4 + 2
    // = 18 reports pass.
    const qint64 seconds = clock.elapsed() / 1000 + 1;

    const std::vector<FileProgress> progress = sink_.Progress();
    ASSERT_GE(progress.size(), 2U);
    EXPECT_LE(static_cast<qint64>(progress.size()), 4 * seconds + 2);
    // The last report is the whole file, with a positive speed and no time left.
    EXPECT_EQ(progress.back().done, data.size());
    EXPECT_EQ(progress.back().total, data.size());
    EXPECT_GT(progress.back().bytesPerSecond, 0);
    EXPECT_EQ(progress.back().secondsLeft, 0);

    const LogLines log = sink_.Log();
    QStringList sent;
    for (const LogLine& line : log) {
        // No log line carries the password; the PASS command is logged masked.
        EXPECT_FALSE(line.text.contains(server_->Password()));
        if (line.kind == LogLine::Kind::Sent) {
            sent << line.text;
        }
    }
    EXPECT_TRUE(sent.contains(QStringLiteral("PASS ****"))) << sent.join('\n').toStdString();
    EXPECT_FALSE(sent.filter(QStringLiteral("RETR ")).isEmpty());
    // More than two lines per batch on average, so the log is not sent line by line.
    EXPECT_LT(sink_.LogBatches() * 2, log.size());
}

// The same handlers against an SFTP server: the server text alone chooses the protocol.
class SftpWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString whyNot;
        server_ = SshTestServer::Start({}, &whyNot);
        // The SSH test server may fail to start without root; the test is skipped then, but for
        // root a failure is fatal.
        if (!server_ && ::geteuid() != 0) {
            GTEST_SKIP() << "sshd needs root: " << whyNot.toStdString();
        }
        ASSERT_TRUE(server_) << whyNot.toStdString();
        SettingsStore& store = settings_.Store();
        store.Write(Settings::LastServer, server_->ServerText());
        store.Write(Settings::LastUser, server_->User());
        store.Write(Settings::LastPass, PasswordScrambler::EncodeForStore(server_->Password()));
    }
    void TrustAlways() {
        // Writes the server's known-hosts line into the file SshKnownHosts::OwnFile gives for the
        // settings path, so the key is trusted without a question.
        ASSERT_TRUE(WriteLocal(SshKnownHosts::OwnFile(settings_.Store().FilePath()),
                               server_->KnownHostsLine() + '\n'));
    }

    // Runs one operation on a fresh worker, as the window would start it.
    void Run(int operation, const std::function<void(FtpWorkerContext&)>& fill) {
        // Each run gets its own sink and worker; notes and items are copied out before both are
        // destroyed.
        RecordingSink sink;
        FtpWorker worker(settings_.Store(), messenger_, sink);
        FtpWorkerContext& context = worker.Context();
        context.targetId = 3;
        // Queue row 0 makes every mark note read "mark 0 ...".
        context.queueRow = 0;
        fill(context);
        // The operation is set after fill, so fill cannot change it.
        context.operation = operation;
        worker.Start();
        ASSERT_TRUE(sink.WaitFinished());
        notes_ = sink.Notes();
        items_ = sink.Items();
    }

    std::unique_ptr<SshTestServer> server_;
    TempSettings settings_;
    ScriptedMessenger messenger_;
    QTemporaryDir local_;
    QStringList notes_;
    QList<HostTreeEntry> items_;
};

TEST_F(SftpWorkerTest, EveryRowKindAndTheEditor) {
    TrustAlways();
    const QString source = local_.filePath(QStringLiteral("send.txt"));
    ASSERT_TRUE(WriteLocal(source, "sent by a worker\n"));
    Run(Ids::kOpFileTransfer, [&](FtpWorkerContext& c) {
        c.action = QStringLiteral("Send");
        c.localPath = source;
        c.hostName = QStringLiteral("sent.txt");
    });
    // A Send marks its row successful and the server holds the same bytes.
    EXPECT_EQ(notes_, QStringList{QStringLiteral("mark 0 Success")});
    EXPECT_EQ(server_->ReadFile(QStringLiteral("sent.txt")), "sent by a worker\n");

    const QString fetched = local_.filePath(QStringLiteral("fetched.txt"));
    Run(Ids::kOpFileTransfer, [&](FtpWorkerContext& c) {
        c.action = QStringLiteral("Get");
        c.localPath = fetched;
        c.hostName = QStringLiteral("sent.txt");
    });
    EXPECT_EQ(notes_, QStringList{QStringLiteral("mark 0 Success")});
    EXPECT_EQ(ReadLocal(fetched), "sent by a worker\n");

    // Opening the file hands its bytes to the sink, noted under "text ".
    Run(Ids::kOpOpenFile, [&](FtpWorkerContext& c) { c.sourceName = QStringLiteral("sent.txt"); });
    EXPECT_TRUE(notes_.contains(QStringLiteral("text sent by a worker\n")))
        << notes_.join('|').toStdString();

    Run(Ids::kOpRenameHostFile, [&](FtpWorkerContext& c) {
        c.sourceName = QStringLiteral("sent.txt");
        c.hostName = QStringLiteral("renamed.txt");
    });
    EXPECT_TRUE(server_->Exists(QStringLiteral("renamed.txt")));
    Run(Ids::kOpNewHostDirectory,
        [&](FtpWorkerContext& c) { c.hostName = QStringLiteral("made"); });
    EXPECT_TRUE(QFileInfo(server_->LocalPath(QStringLiteral("made"))).isDir());

    // No host path is given, so the root is listed: the folder first, then the file.
    Run(Ids::kOpTreeHost, [&](FtpWorkerContext& c) {
        c.hostTree = true;
        c.hostItem = true;
        c.hostItemIsFolder = true;
    });
    QStringList names;
    for (const HostTreeEntry& item : items_) {
        names << item.text;
    }
    EXPECT_EQ(names, QStringList({QStringLiteral("made/"), QStringLiteral("renamed.txt")}));

    Run(Ids::kOpRemoveHostFile,
        [&](FtpWorkerContext& c) { c.hostName = QStringLiteral("renamed.txt"); });
    EXPECT_FALSE(server_->Exists(QStringLiteral("renamed.txt")));
    Run(Ids::kOpRemoveHostDirectory,
        [&](FtpWorkerContext& c) { c.hostName = QStringLiteral("made"); });
    EXPECT_FALSE(server_->Exists(QStringLiteral("made")));
    // The whole sequence shows no message and asks no trust question, since the key was trusted
    // beforehand.
    EXPECT_TRUE(messenger_.Texts().isEmpty()) << messenger_.Texts().join('|').toStdString();
    EXPECT_TRUE(messenger_.TrustQuestions().isEmpty());
}

// A worker meeting an unknown key asks through the messenger; refused, the row fails
// with the reason and no login is sent.
TEST_F(SftpWorkerTest, UnknownHostKeyIsAQuestionThroughTheMessenger) {
    // TrustAlways is not called, so the server's key is unknown.
    Run(Ids::kOpFileTransfer, [&](FtpWorkerContext& c) {
        c.action = QStringLiteral("Get");
        c.localPath = local_.filePath(QStringLiteral("x"));
        c.hostName = QStringLiteral("x");
    });
    // One trust question, naming the key's fingerprint; it is refused, and the row's reason says
    // the key is not trusted.
    ASSERT_EQ(messenger_.TrustQuestions().size(), 1);
    EXPECT_TRUE(messenger_.TrustQuestions().front().contains(server_->Fingerprint()));
    ASSERT_EQ(messenger_.Texts().size(), 1);
    EXPECT_TRUE(messenger_.Texts().front().contains(QStringLiteral("not trusted")))
        << messenger_.Texts().front().toStdString();
    // The server log has no failed password attempt, so no login was sent after the refusal.
    EXPECT_FALSE(server_->Log().contains("Failed password"));
}

// A locked key in ~/.ssh: its passphrase is a question through the messenger, asked again
// when wrong; declined, the key is skipped and, with no password, the login fails.
TEST_F(SftpWorkerTest, KeyPassphraseIsAskedThroughTheMessenger) {
    TrustAlways();
    // No stored password, so the key is the only way to log in.
    settings_.Store().Write(Settings::LastPass, QString());
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldAgent = qgetenv("SSH_AUTH_SOCK");
    // HOME points at a temporary folder holding the locked key, and SSH_AUTH_SOCK is unset so no
    // agent offers keys.
    qputenv("HOME", QFile::encodeName(home.path()));
    qunsetenv("SSH_AUTH_SOCK");
    const QString keyFile = home.filePath(QStringLiteral(".ssh/id_ecdsa"));
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral(".ssh"))));
    ASSERT_TRUE(QFile::copy(server_->LockedKey(), keyFile));
    ASSERT_TRUE(QFile::copy(server_->LockedKey() + QStringLiteral(".pub"),
                            keyFile + QStringLiteral(".pub")));
    ASSERT_TRUE(server_->WriteFile(QStringLiteral("k.txt"), "by key\n"));

    const QString fetched = local_.filePath(QStringLiteral("k.txt"));
    const auto get = [&] {
        Run(Ids::kOpFileTransfer, [&](FtpWorkerContext& c) {
            c.action = QStringLiteral("Get");
            c.localPath = fetched;
            c.hostName = QStringLiteral("k.txt");
        });
    };
    // The first passphrase is wrong and the second right, so the same question is asked twice
    // before the fetch succeeds.
    messenger_.ScriptSecret({QStringLiteral("not it"), SshTestServer::LockedKeyPassphrase()});
    get();
    EXPECT_EQ(notes_, QStringList{QStringLiteral("mark 0 Success")})
        << messenger_.Texts().join('|').toStdString();
    EXPECT_EQ(ReadLocal(fetched), "by key\n");
    const QString question = QStringLiteral("Enter the passphrase for the key %1:").arg(keyFile);
    EXPECT_EQ(messenger_.SecretPrompts(), QStringList({question, question}));

    // Nothing scripted: the user gives no passphrase.
    get();
    // No scripted passphrase: the key is skipped after one more prompt, three in all, and with no
    // password the row does not succeed.
    EXPECT_NE(notes_, QStringList{QStringLiteral("mark 0 Success")});
    EXPECT_EQ(messenger_.SecretPrompts().size(), 3);

    qputenv("HOME", oldHome);
    // SSH_AUTH_SOCK is put back only if it held a value before.
    if (!oldAgent.isEmpty()) {
        qputenv("SSH_AUTH_SOCK", oldAgent);
    }
}
