#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "core/queue/QueueModel.h"
#include "core/settings/Ids.h"
#include "core/settings/PasswordScrambler.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SpeedLimits.h"
#include "core/worker/FtpWorkerContext.h"
#include "gui/editor/CFileEditorDlg.h"
#include "gui/editor/EditorPool.h"
#include "gui/execution/QueueRunner.h"
#include "gui/log/LogPane.h"
#include "gui/main/CMainDlg.h"
#include "gui/opener/FileOpener.h"
#include "gui/worker/CFtpWorkerDlg.h"
#include "gui/worker/WorkerPool.h"
#include "support/EventWait.h"
#include "support/FtpTestServer.h"
#include "support/LocalFiles.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedMessenger.h"
#include "support/TempSettings.h"

// Running the queue in the real main window, against real servers: which rows start
// when, what each action runs, Cancel Transfer, "Open" rows, refusals and a bad login.

namespace {

using Kind = FtpTestServer::Kind;

const QString kOpenQuestion = QStringLiteral("Open File (%1) with the Default Local Appliation?");

// Records what would have been opened; starts nothing.
class RecordingOpener : public FileOpener {
public:
    bool OpenWithDefaultApplication(const QString& target) override {
        opened << target;
        contents << ReadLocal(target);
        struct stat info {};
        ::stat(QFile::encodeName(target).constData(), &info);
        modes << (info.st_mode & 0777);
        return true;
    }
    QStringList opened;
    QList<QByteArray> contents;
    QList<unsigned> modes;
};

// A messenger that can run something while a question is open, as a timer tick would.
// Questions with buttons of their own are answered by a button's words ("Skip", or
// "Skip+" to tick "Apply to every file in this run" too).
class HookMessenger : public ScriptedMessenger {
public:
    int Show(const QString& text, MessageButtons buttons, MessageIcon icon) override {
        if (onShow) {
            onShow(text);
        }
        return ScriptedMessenger::Show(text, buttons, icon);
    }
    ChoiceAnswer AskChoice(const QString& text, const QStringList& buttons,
                           const QString& checkBox) override {
        ScriptedMessenger::AskChoice(text, buttons, checkBox);
        if (onShow) {
            onShow(text);
        }
        QString word = choiceWords.isEmpty() ? QString() : choiceWords.takeFirst();
        const bool everyFile = word.endsWith('+');
        word.remove('+');
        return ChoiceAnswer{static_cast<int>(buttons.indexOf(word)), everyFile};
    }
    std::function<void(const QString&)> onShow;
    QStringList choiceWords;
};

class QueueRunTest : public ::testing::TestWithParam<Kind> {
protected:
    static void TearDownTestSuite() { servers_.clear(); }

    void SetUp() override {
        auto& server = servers_[GetParam()];
        if (!server) {
            FtpTestServer::Config config;
            config.kind = GetParam();
            QString whyNot;
            server = FtpTestServer::Start(config, &whyNot);
            if (!server && config.kind == Kind::Vsftpd && ::geteuid() != 0) {
                GTEST_SKIP() << "vsftpd needs root (it logs in through PAM)";
            }
        }
        ASSERT_TRUE(server);
        server_ = server.get();
        folder_ = QStringLiteral("run%1").arg(++folderCount_);
        ASSERT_TRUE(server_->MakeDirectory(folder_));
        Login(server_->Password());
    }

    void Login(const QString& password) {
        SettingsStore& store = settings_.Store();
        store.Write(Settings::LastServer, server_->ServerText());
        store.Write(Settings::LastUser, server_->User());
        store.Write(Settings::LastPass, PasswordScrambler::EncodeForStore(password));
        // pyftpdlib's active-mode data channel can leave a small upload unread when two
        // uploads run at once (the data sits in its socket, the 226 never comes), so the
        // runs against it use passive mode; vsftpd keeps exercising active mode.
        if (GetParam() == Kind::Pyftpdlib) {
            store.Write(Settings::PassiveMode, QStringLiteral("ON"));
        }
    }

    void Open(int members) {
        settings_.Store().Write(Settings::Members, QString::number(members));
        dlg_ = std::make_unique<CMainDlg>(settings_.Store(), messenger_);
        auto opener = std::make_unique<RecordingOpener>();
        opener_ = opener.get();
        dlg_->SetFileOpener(std::move(opener));
        dlg_->show();
        QCoreApplication::processEvents();
        ASSERT_EQ(dlg_->Workers().Count(), members);
    }

    QueueModel& Queue() { return dlg_->Queue(); }
    QString Status(int row) { return Queue().ItemText(row, QueueModel::StatusColumn); }
    QStringList Statuses() {
        QStringList all;
        for (int row = 0; row < Queue().ItemCount(); ++row) {
            all << Status(row);
        }
        return all;
    }
    bool WorkersIdle() const {
        for (int i = 0; i < dlg_->Workers().Count(); ++i) {
            if (dlg_->Workers().Worker(i)->IsBusy()) {
                return false;
            }
        }
        return true;
    }
    // The run has ended: the timer stopped and every worker is idle.
    bool WaitRunEnded() {
        return WaitUntil([this] { return !dlg_->Runner().IsRunning() && WorkersIdle(); });
    }
    QString Host(const QString& name) const { return folder_ + "/" + name; }
    QString Local(const QString& name) const { return local_.filePath(name); }

    static std::map<Kind, std::unique_ptr<FtpTestServer>> servers_;
    static int folderCount_;
    FtpTestServer* server_ = nullptr;
    QString folder_;
    TempSettings settings_;
    HookMessenger messenger_;
    QTemporaryDir local_;
    std::unique_ptr<CMainDlg> dlg_;
    RecordingOpener* opener_ = nullptr;
};

std::map<Kind, std::unique_ptr<FtpTestServer>> QueueRunTest::servers_;
int QueueRunTest::folderCount_ = 0;

}  // namespace

// Two workers, five "Send" rows: rows 0 and 1 start first, the others wait for a free
// worker; all end "Success", the timer stops and the status line shows "...".
TEST_P(QueueRunTest, TwoWorkersRunFiveRowsFromTheTop) {
    Open(2);
    QStringList started;
    QObject::connect(&Queue(), &QAbstractItemModel::dataChanged, [&](const QModelIndex& index) {
        if (Queue().ItemText(index.row(), 0) == "Transfer of Files...") {
            started << QString::number(index.row());
        }
    });
    for (int i = 0; i < 5; ++i) {
        const QString name = QStringLiteral("f%1.txt").arg(i);
        ASSERT_TRUE(WriteLocal(Local(name), QByteArray(1000 + i, char('a' + i))));
        Queue().Add("Send", Local(name), Host(name));
    }
    dlg_->OnCommand(Ids::kQueueTransfer);
    EXPECT_TRUE(dlg_->Runner().IsRunning());
    ASSERT_TRUE(WaitUntil([&] { return started.size() >= 2; }))
        << Statuses().join("|").toStdString() << " " << messenger_.Texts().join("|").toStdString();
    EXPECT_EQ(started.mid(0, 2), (QStringList{"0", "1"}));
    ASSERT_TRUE(WaitRunEnded()) << Statuses().join("|").toStdString() << " running "
                                << dlg_->Runner().IsRunning() << " idle " << WorkersIdle() << " "
                                << messenger_.Texts().join("|").toStdString();
    EXPECT_EQ(Statuses(), QStringList(5, "Success"));
    EXPECT_EQ(started.size(), 5);
    EXPECT_EQ(dlg_->StatusLine()->text(), "...");
    for (int i = 0; i < 5; ++i) {
        const QString name = QStringLiteral("f%1.txt").arg(i);
        EXPECT_EQ(server_->ReadFile(Host(name)), QByteArray(1000 + i, char('a' + i)));
    }
    EXPECT_TRUE(messenger_.Texts().isEmpty()) << messenger_.Texts().join("|").toStdString();
}

// Each action runs its own operation; an action Ostrel does not know stays "Pending" and
// keeps the run going.
TEST_P(QueueRunTest, EachActionRunsItsOperation) {
    ASSERT_TRUE(server_->MakeDirectory(Host("old")));
    ASSERT_TRUE(server_->WriteFile(Host("old.txt"), "x"));
    ASSERT_TRUE(server_->WriteFile(Host("a.txt"), "a"));
    ASSERT_TRUE(server_->WriteFile(Host("get.txt"), "got"));
    Open(3);
    Queue().Add("Delete", "", Host("old/"));
    Queue().Add("Delete", "", Host("old.txt"));
    Queue().Add("Rename", Host("a.txt"), Host("b.txt"));
    Queue().Add("NewHostDir", "", Host("new"));
    Queue().Add("Copy", Local("x"), Host("x"));
    Queue().Add("Get", Local("get.txt"), Host("get.txt"));
    dlg_->OnCommand(Ids::kQueueTransfer);
    ASSERT_TRUE(WaitUntil([&] { return Status(5) == "Success" && WorkersIdle(); }));
    dlg_->Runner().Tick();
    EXPECT_EQ(Statuses(),
              (QStringList{"Success", "Success", "Success", "Success", "Pending", "Success"}));
    EXPECT_TRUE(server_->Exists(Host("new")));
    EXPECT_TRUE(dlg_->Runner().IsRunning());
    EXPECT_FALSE(server_->Exists(Host("old")));
    EXPECT_FALSE(server_->Exists(Host("old.txt")));
    EXPECT_TRUE(server_->Exists(Host("b.txt")));
    EXPECT_TRUE(server_->Exists(Host("new")));
    EXPECT_EQ(ReadLocal(Local("get.txt")), QByteArray("got"));
    dlg_->OnCommand(Ids::kQueueCancelTransfer);
    EXPECT_FALSE(dlg_->Runner().IsRunning());
}

// A target that exists, with the setting at "Ask": one question per file, each answer
// does what it says, a target that is not there asks nothing, and only a target that is
// smaller than its source offers "Resume".
TEST_P(QueueRunTest, ATargetThatExistsIsAskedAboutAndEachAnswerKept) {
    const QByteArray whole = QByteArray("the whole new content, ") + QByteArray(70000, 'n');
    for (const char* name : {"skip.txt", "free.txt", "cut.bin", "new.txt"}) {
        ASSERT_TRUE(server_->WriteFile(Host(name), whole));
    }
    ASSERT_TRUE(WriteLocal(Local("skip.txt"), "mine"));
    ASSERT_TRUE(WriteLocal(Local("free.txt"), "mine too"));
    ASSERT_TRUE(WriteLocal(Local("cut.bin"), whole.left(30000)));
    ASSERT_TRUE(WriteLocal(Local("up.txt"), "sent again"));
    ASSERT_TRUE(WriteLocal(Local("longer.txt"), "a longer local file"));
    ASSERT_TRUE(server_->WriteFile(Host("up.txt"), "on the host, and longer than the new one"));
    ASSERT_TRUE(server_->WriteFile(Host("longer.txt"), "a longer"));
    Open(1);  // one worker: the questions come in the rows' order
    Queue().Add("Get", Local("skip.txt"), Host("skip.txt"));
    Queue().Add("Get", Local("free.txt"), Host("free.txt"));
    Queue().Add("Get", Local("cut.bin"), Host("cut.bin"));
    Queue().Add("Get", Local("new.txt"), Host("new.txt"));
    Queue().Add("Send", Local("up.txt"), Host("up.txt"));
    Queue().Add("Send", Local("longer.txt"), Host("longer.txt"));
    messenger_.choiceWords = {"Skip", "Rename", "Resume", "Overwrite", "Resume"};
    dlg_->OnCommand(Ids::kQueueTransfer);
    ASSERT_TRUE(WaitRunEnded()) << Statuses().join("|").toStdString();

    EXPECT_EQ(Statuses(),
              (QStringList{"Skipped", "Success", "Success", "Success", "Success", "Success"}));
    EXPECT_EQ(ReadLocal(Local("skip.txt")), "mine");
    EXPECT_EQ(ReadLocal(Local("free.txt")), "mine too");
    EXPECT_TRUE(ReadLocal(Local("free (2).txt")) == whole);
    EXPECT_TRUE(Queue().ToolTip(1).contains("free (2).txt")) << Queue().ToolTip(1).toStdString();
    EXPECT_TRUE(ReadLocal(Local("cut.bin")) == whole);
    EXPECT_TRUE(ReadLocal(Local("new.txt")) == whole);
    EXPECT_EQ(server_->ReadFile(Host("up.txt")), "sent again");
    EXPECT_EQ(server_->ReadFile(Host("longer.txt")), "a longer local file");

    const auto choices = messenger_.Choices();
    ASSERT_EQ(choices.size(), 5u) << "no question for a target that is not there";
    EXPECT_TRUE(choices[0].text.startsWith("The local file\r\n\r\n" + Local("skip.txt") +
                                           "\r\n\r\nalready exists."))
        << choices[0].text.toStdString();
    EXPECT_TRUE(choices[0].text.contains("There: 4 bytes")) << choices[0].text.toStdString();
    EXPECT_TRUE(choices[0].text.contains(QStringLiteral("New: %1 bytes").arg(whole.size())))
        << choices[0].text.toStdString();
    EXPECT_EQ(choices[0].checkBox, "Apply to every file in this run");
    EXPECT_EQ(choices[0].buttons,
              (QStringList{"Overwrite", "Overwrite If Different", "Resume", "Rename", "Skip"}));
    EXPECT_TRUE(choices[3].text.startsWith("The host file")) << choices[3].text.toStdString();
    EXPECT_EQ(choices[3].buttons,
              (QStringList{"Overwrite", "Overwrite If Different", "Rename", "Skip"}))
        << "a host file larger than the source cannot be resumed";
}

INSTANTIATE_TEST_SUITE_P(Servers, QueueRunTest, ::testing::Values(Kind::Pyftpdlib, Kind::Vsftpd),
                         [](const auto& info) {
                             return std::string(FtpTestServer::KindName(info.param));
                         });

namespace {
using QueueRunPyTest = QueueRunTest;
}

// Cancel Transfer: every status but "Success" becomes "Canceled", the timer stops and
// the row that was pending never starts.
TEST_P(QueueRunPyTest, CancelTransferMarksRowsAndStartsNothingMore) {
    Open(2);
    ASSERT_TRUE(WriteLocal(Local("p.txt"), "p"));
    for (const char* name : {"s", "f", "p", "t"}) {
        Queue().Add("Send", Local("p.txt"), Host(name));
    }
    Queue().SetItemStatus(0, "Success");
    Queue().SetItemStatus(1, "Failed");
    Queue().SetItemStatus(3, "Transfer of Files...");
    dlg_->OnCommand(Ids::kQueueTransfer);
    dlg_->OnCommand(Ids::kQueueCancelTransfer);
    EXPECT_FALSE(dlg_->Runner().IsRunning());
    EXPECT_EQ(Statuses(), (QStringList{"Success", "Canceled", "Canceled", "Canceled"}));
    EXPECT_EQ(dlg_->StatusLine()->text(), "...");
    // The queued start of the run and the host listing that Cancel starts go by.
    ASSERT_TRUE(WaitUntil([&] { return WorkersIdle(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(Statuses(), (QStringList{"Success", "Canceled", "Canceled", "Canceled"}));
    EXPECT_FALSE(server_->Exists(Host("p")));
}

// "Open" with Yes fetches the host file into a private folder and opens that copy, never
// a local file of the host file's name. With No the first free editor shows it; with
// every editor in use the row waits and the question comes again at a later tick, and no
// tick runs while the question is open.
TEST_P(QueueRunPyTest, OpenRowsFetchACopyOrUseAFreeEditor) {
    ASSERT_TRUE(server_->WriteFile(Host("readme.txt"), "read me\n"));
    Open(2);
    Queue().Add("Open", "", Host("readme.txt"));
    messenger_.Script({kResultYes});
    dlg_->OnCommand(Ids::kQueueTransfer);
    ASSERT_TRUE(WaitUntil([&] { return !opener_->opened.isEmpty(); }));
    EXPECT_EQ(Status(0), "Success");
    EXPECT_EQ(messenger_.Texts(), QStringList{kOpenQuestion.arg(Host("readme.txt"))});
    const QString copy = opener_->opened[0];
    EXPECT_EQ(QFileInfo(copy).fileName(), "readme.txt");
    EXPECT_TRUE(copy.startsWith(dlg_->Runner().OpenFolder() + "/"));
    EXPECT_EQ(opener_->contents[0], QByteArray("read me\n"));
    EXPECT_EQ(opener_->modes[0], 0600u);
    struct stat folder {};
    ASSERT_EQ(::stat(QFile::encodeName(dlg_->Runner().OpenFolder()).constData(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    ASSERT_TRUE(WaitRunEnded());

    // Every editor in use: No leaves the row pending; a tick arriving while the question
    // is open does nothing.
    EditorPool& editors = dlg_->Editors();
    ASSERT_TRUE(WriteLocal(Local("busy.txt"), "busy\n"));
    for (int i = 0; i < editors.Count(); ++i) {
        editors.Editor(i)->LoadLocalFile(Local("busy.txt"));
    }
    messenger_.Clear();
    int nestedTicks = 0;
    messenger_.onShow = [&](const QString&) {
        ++nestedTicks;
        dlg_->Runner().Tick();
    };
    Queue().Add("Open", "", Host("readme.txt"));  // back to "Pending"
    messenger_.Script({kResultNo});
    dlg_->OnCommand(Ids::kQueueTransfer);
    ASSERT_TRUE(WaitUntil([&] { return messenger_.Texts().size() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(messenger_.Texts().size(), 1);
    EXPECT_EQ(Status(0), "Pending");
    EXPECT_EQ(nestedTicks, 1);

    // An editor comes free: at the next tick, No opens the file in it.
    messenger_.onShow = nullptr;
    editors.Editor(1)->CloseEditor();
    messenger_.Script({kResultNo});
    dlg_->Runner().Tick();
    EXPECT_EQ(messenger_.Texts().size(), 2);
    EXPECT_EQ(Status(0), "Open File...");
    ASSERT_TRUE(WaitUntil([&] { return editors.Editor(1)->Text() == "read me\n"; }));
    EXPECT_EQ(editors.Editor(1)->HostFileName(), Host("readme.txt"));
    EXPECT_FALSE(editors.Editor(1)->IsModified());
    dlg_->OnCommand(Ids::kQueueCancelTransfer);
}

// Rows that cannot start end "Failed" at once, with the reason as their tooltip; a row
// the server refuses shows the server's reply.
TEST_P(QueueRunPyTest, RowsThatCannotStartFailWithTheirReason) {
    Open(2);
    Queue().Add("Get", "relative.txt", Host("a.txt"));
    Queue().Append("Delete", "", "");
    Queue().Add("Get", Local("missing.txt"), Host("missing.txt"));
    dlg_->OnCommand(Ids::kQueueTransfer);
    ASSERT_TRUE(WaitUntil([&] { return Status(2) == "Failed"; }));
    ASSERT_TRUE(WaitRunEnded());
    EXPECT_EQ(Statuses(), (QStringList{"Failed", "Failed", "Failed"}));
    EXPECT_EQ(Queue().ToolTip(0), "The local file name is not a full path");
    EXPECT_EQ(Queue().ToolTip(1), "The host file name is empty");
    EXPECT_FALSE(Queue().ToolTip(2).isEmpty());
    EXPECT_FALSE(QFile::exists(Local("missing.txt")));
    EXPECT_FALSE(QFile::exists("relative.txt"));
}

// A wrong password: the window never says it is connected, the refusal is said once
// (not once per worker), and a run stops after its first failures, the rows not tried
// staying "Pending". The right password then connects, and the title says so.
TEST_P(QueueRunPyTest, WrongPasswordIsSaidOnceAndNeverShowsConnected) {
    Login("wrong password");
    Open(3);
    const auto idle = [this] {
        for (int i = 0; i < dlg_->Workers().Count(); ++i) {
            if (dlg_->Workers().Worker(i)->IsBusy()) {
                return false;
            }
        }
        return true;
    };
    dlg_->ShowConnected();
    ASSERT_TRUE(WaitUntil([&] { return !messenger_.Texts().isEmpty() && idle(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(messenger_.Texts().size(), 1) << messenger_.Texts().join("|").toStdString();
    EXPECT_TRUE(messenger_.Texts()[0].startsWith("Status Update:\r\n\r\nCode:  530\r\n\r\n"));
    EXPECT_EQ(dlg_->windowTitle(), "Ostrel - [Disconnected]");

    ASSERT_TRUE(WriteLocal(Local("p.txt"), "p"));
    for (int i = 0; i < 8; ++i) {
        Queue().Add("Send", Local("p.txt"), Host(QString::number(i)));
    }
    dlg_->OnCommand(Ids::kQueueTransfer);
    ASSERT_TRUE(WaitRunEnded());
    const QStringList statuses = Statuses();
    EXPECT_GE(statuses.count("Failed"), 1);
    EXPECT_LE(statuses.count("Failed"), 3);
    EXPECT_EQ(statuses.count("Pending"), 8 - statuses.count("Failed"));
    EXPECT_EQ(messenger_.Texts().size(), 1) << messenger_.Texts().join("|").toStdString();
    EXPECT_EQ(Queue().ToolTip(0), "The login failed");

    Login(server_->Password());
    dlg_->OnCommand(Ids::kSessionConnect);
    EXPECT_TRUE(WaitUntil([this] {
        return dlg_->windowTitle() == "Ostrel - [Connected, plain FTP] - " + server_->ServerText();
    })) << dlg_->windowTitle().toStdString();
    EXPECT_EQ(messenger_.Texts().size(), 1);
}

// While a run goes on the status line shows its totals and each worker's bar its file's
// bytes; the run's download limit is split evenly among the workers it keeps busy; the
// Log pane, opened during the run, shows every worker's conversation under its number.
TEST_P(QueueRunPyTest, ProgressTotalsSpeedSharesAndTheLog) {
    settings_.Store().Write(Settings::DownloadLimit, QStringLiteral("400"));
    Open(4);
    constexpr int kFiles = 4;
    const QByteArray base(600 * 1024, 'x');
    for (int i = 0; i < kFiles; ++i) {
        const QString name = QStringLiteral("g%1.bin").arg(i);
        ASSERT_TRUE(server_->WriteFile(Host(name), base + QByteArray::number(i)));
        Queue().Add("Get", Local(name), Host(name));
    }
    dlg_->OnCommand(Ids::kQueueShowLog);
    EXPECT_TRUE(dlg_->LogShown());
    EXPECT_TRUE(dlg_->LogPanel()->isVisible());
    EXPECT_LT(dlg_->QueueList()->geometry().bottom(), dlg_->LogPanel()->geometry().top());
    dlg_->OnCommand(Ids::kQueueTransfer);

    ASSERT_TRUE(WaitUntil([this] {
        for (int i = 0; i < dlg_->Workers().Count(); ++i) {
            if (!dlg_->Workers().Worker(i)->IsBusy()) {
                return false;
            }
        }
        return true;
    })) << Statuses().join("|").toStdString();
    const qint64 share = SpeedLimits::ShareBytesPerSecond(400, kFiles);
    for (int i = 0; i < kFiles; ++i) {
        EXPECT_EQ(dlg_->Workers().Worker(i)->Context().receiveLimit, share) << i;
        EXPECT_EQ(dlg_->Workers().Worker(i)->Context().sendLimit, 0) << i;
    }
    ASSERT_TRUE(WaitUntil([this] {
        const QString text = dlg_->StatusLine()->text();
        return text.startsWith(QStringLiteral("Files 0 of 4, ")) && text.contains(" left");
    })) << dlg_->StatusLine()->text().toStdString();
    auto* bar =
        dlg_->Workers().Worker(0)->findChild<QProgressBar*>(QString::number(Ids::kWorkerProgress));
    ASSERT_TRUE(WaitUntil([bar] { return bar->format().contains(" of 600.0 kB, "); }))
        << bar->format().toStdString();

    ASSERT_TRUE(WaitRunEnded()) << Statuses().join("|").toStdString();
    EXPECT_EQ(Statuses(), QStringList(kFiles, "Success"));
    EXPECT_EQ(dlg_->StatusLine()->text(), QStringLiteral("..."));
    for (int i = 0; i < kFiles; ++i) {
        EXPECT_TRUE(ReadLocal(Local(QStringLiteral("g%1.bin").arg(i))) ==
                    base + QByteArray::number(i));
    }
    const LogRing& ring = dlg_->LogPanel()->Ring();
    QSet<int> numbers;
    for (int i = 0; i < ring.Count(); ++i) {
        numbers.insert(ring.At(i).worker);
        EXPECT_FALSE(ring.At(i).text.contains(server_->Password()));
    }
    EXPECT_EQ(numbers, (QSet<int>{1, 2, 3, 4}));
    ASSERT_TRUE(WaitUntil(
        [this] { return dlg_->LogPanel()->ShownText().contains(QStringLiteral("> RETR ")); }));
    dlg_->OnCommand(Ids::kQueueShowLog);
    EXPECT_FALSE(dlg_->LogPanel()->isVisible());
    EXPECT_TRUE(messenger_.Texts().isEmpty()) << messenger_.Texts().join("|").toStdString();
}

// After Connect every worker is logged in, so a Transfer starts all of them in the same
// pass of the event loop and the run needs no login of its own.
TEST_P(QueueRunPyTest, ConnectReadiesEveryWorkerAndTransferStartsThemAtOnce) {
    Open(4);
    server_->TakeEvents("login");
    dlg_->OnCommand(Ids::kSessionConnect);
    const auto allConnected = [this] {
        for (int i = 0; i < dlg_->Workers().Count(); ++i) {
            if (dlg_->Workers().Worker(i)->IsBusy() ||
                !dlg_->Workers().Worker(i)->Context().connected) {
                return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(WaitUntil(allConnected)) << messenger_.Texts().join("|").toStdString();
    EXPECT_EQ(server_->TakeEvents("login"), 4);

    QStringList started;
    QObject::connect(&Queue(), &QAbstractItemModel::dataChanged, [&](const QModelIndex& index) {
        if (Queue().ItemText(index.row(), 0) == "Transfer of Files...") {
            started << QString::number(index.row());
        }
    });
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("r%1.txt").arg(i);
        ASSERT_TRUE(WriteLocal(Local(name), name.toUtf8()));
        Queue().Add("Send", Local(name), Host(name));
    }
    dlg_->OnCommand(Ids::kQueueTransfer);
    QCoreApplication::processEvents();
    EXPECT_EQ(started, (QStringList{"0", "1", "2", "3"}));
    ASSERT_TRUE(WaitRunEnded());
    EXPECT_EQ(Statuses(), QStringList(6, "Success"));
    EXPECT_EQ(server_->TakeEvents("login"), 0);
    EXPECT_TRUE(messenger_.Texts().isEmpty()) << messenger_.Texts().join("|").toStdString();
}

// A Connect with a wrong password says so once, not once per worker nor again for the
// listing: the other workers log in only after the first login has succeeded.
TEST_P(QueueRunPyTest, ConnectWithAWrongPasswordWarnsOnce) {
    Login("wrong password");
    Open(4);
    server_->TakeEvents("login");
    dlg_->OnCommand(Ids::kSessionConnect);
    ASSERT_TRUE(WaitUntil([this] { return WorkersIdle() && !messenger_.Texts().isEmpty(); }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(WaitUntil([this] { return WorkersIdle(); }));
    EXPECT_EQ(messenger_.Texts().size(), 1) << messenger_.Texts().join("|").toStdString();
    for (int i = 0; i < dlg_->Workers().Count(); ++i) {
        EXPECT_FALSE(dlg_->Workers().Worker(i)->Context().connected);
    }
}

// "Apply to every file in this run": one question answers the rest of the run; the next
// run asks again. The setting answers ahead of time, and asks nothing.
TEST_P(QueueRunPyTest, OneAnswerForTheWholeRunOrTheSettingsAnswer) {
    Open(2);
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        ASSERT_TRUE(server_->WriteFile(Host(name), "from the host"));
        ASSERT_TRUE(WriteLocal(Local(name), "mine"));
        Queue().Add("Get", Local(name), Host(name));
    }
    messenger_.choiceWords = {"Skip+"};
    dlg_->OnCommand(Ids::kQueueTransfer);
    ASSERT_TRUE(WaitRunEnded()) << Statuses().join("|").toStdString();
    EXPECT_EQ(Statuses(), QStringList(3, "Skipped"));
    EXPECT_EQ(messenger_.Choices().size(), 1u);

    Queue().SetItemStatus(0, "Pending");
    messenger_.choiceWords = {"Overwrite"};
    dlg_->OnCommand(Ids::kQueueTransfer);
    ASSERT_TRUE(WaitRunEnded());
    EXPECT_EQ(messenger_.Choices().size(), 2u) << "a new run asks again";
    EXPECT_EQ(ReadLocal(Local("a.txt")), "from the host");

    // The setting: "Rename" asks nothing and keeps both files; "Overwrite If Different"
    // leaves a file of the same size and time alone.
    settings_.Store().Write(Settings::ExistingTarget, "Rename");
    Queue().SetItemStatus(1, "Pending");
    dlg_->OnCommand(Ids::kQueueTransfer);
    ASSERT_TRUE(WaitRunEnded());
    EXPECT_EQ(Status(1), "Success");
    EXPECT_EQ(ReadLocal(Local("b.txt")), "mine");
    EXPECT_EQ(ReadLocal(Local("b (2).txt")), "from the host");

    settings_.Store().Write(Settings::ExistingTarget, "OverwriteIfDifferent");
    ASSERT_TRUE(WriteLocal(Local("c.txt"), "from the HOST"));  // same size
    const QDateTime hostTime = QFileInfo(server_->LocalPath(Host("c.txt"))).lastModified();
    QFile local(Local("c.txt"));
    ASSERT_TRUE(local.open(QIODevice::ReadWrite));
    ASSERT_TRUE(local.setFileTime(hostTime, QFileDevice::FileModificationTime));
    local.close();
    Queue().SetItemStatus(2, "Pending");
    dlg_->OnCommand(Ids::kQueueTransfer);
    ASSERT_TRUE(WaitRunEnded());
    EXPECT_EQ(Status(2), "Skipped");
    EXPECT_EQ(ReadLocal(Local("c.txt")), "from the HOST");
    EXPECT_EQ(messenger_.Choices().size(), 2u);
}

// Cancel Transfer while questions are open or waiting ends every wait: those rows end
// "Canceled" and their targets stay as they were.
TEST_P(QueueRunPyTest, CancelTransferEndsTheWaitForAnAnswer) {
    Open(2);
    for (const char* name : {"a.txt", "b.txt"}) {
        ASSERT_TRUE(server_->WriteFile(Host(name), "from the host"));
        ASSERT_TRUE(WriteLocal(Local(name), "mine"));
        Queue().Add("Get", Local(name), Host(name));
    }
    messenger_.onShow = [&](const QString&) {
        // Both workers wait: one for this question, the other for its turn.
        ASSERT_TRUE(WaitUntil([&] {
            return dlg_->Workers().Worker(0)->AwaitsAnswer() &&
                   dlg_->Workers().Worker(1)->AwaitsAnswer();
        }));
        dlg_->OnCommand(Ids::kQueueCancelTransfer);
    };
    messenger_.choiceWords = {"Overwrite", "Overwrite"};
    dlg_->OnCommand(Ids::kQueueTransfer);
    ASSERT_TRUE(WaitUntil([&] { return WorkersIdle() && messenger_.Choices().size() == 1; }))
        << Statuses().join("|").toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(Statuses(), QStringList(2, "Canceled"));
    EXPECT_EQ(ReadLocal(Local("a.txt")), "mine");
    EXPECT_EQ(ReadLocal(Local("b.txt")), "mine");
    EXPECT_EQ(messenger_.Choices().size(), 1u);
}

// A download cut again and again until its retries run out ends "Failed" and keeps what
// arrived in its temporary file beside the target: the row's next run goes on from there
// (REST at the kept size). The file goes with its row, with the window, and at once when
// the run is cancelled; the target is never touched.
TEST_P(QueueRunPyTest, ACutDownloadKeepsItsPartWithItsRowUntilTheRowGoes) {
    FtpTestServer::Config config;
    config.fault = FtpTestServer::Fault::DropData;
    config.afterBytes = 256 * 1024;
    QString whyNot;
    const auto cutting = FtpTestServer::Start(config, &whyNot);
    ASSERT_TRUE(cutting) << whyNot.toStdString();
    server_ = cutting.get();
    Login(server_->Password());
    QByteArray data(4 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < data.size(); ++i) {
        data[i] = char((i * 7919) >> 3);
    }
    ASSERT_TRUE(server_->WriteFile("a.bin", data));
    ASSERT_TRUE(server_->WriteFile("b.bin", data));
    const auto partials = [&](const QString& name) {
        return QDir(local_.path())
            .entryList({"." + name + ".ostrel-*"}, QDir::Files | QDir::Hidden | QDir::System);
    };
    Open(2);
    Queue().Add("Get", Local("a.bin"), "a.bin");
    Queue().Add("Get", Local("b.bin"), "b.bin");
    dlg_->OnCommand(Ids::kQueueTransfer);
    ASSERT_TRUE(WaitRunEnded()) << Statuses().join("|").toStdString();
    EXPECT_EQ(Statuses(), (QStringList{"Failed", "Failed"}));
    ASSERT_EQ(partials("a.bin").size(), 1);
    ASSERT_EQ(partials("b.bin").size(), 1);
    EXPECT_FALSE(QFileInfo::exists(Local("a.bin")));
    const QString kept = local_.filePath(partials("a.bin").front());
    const QByteArray first = ReadLocal(kept);
    ASSERT_GT(first.size(), 0);
    EXPECT_TRUE(first == data.left(first.size()));

    // Sent back to "Pending", the row goes on from its part.
    const QString rest = QStringLiteral("rest %1").arg(first.size());
    server_->TakeEvents(rest);
    Queue().ResetStatus({0});
    dlg_->OnCommand(Ids::kQueueTransfer);
    ASSERT_TRUE(WaitUntil([&] { return server_->TakeEvents(rest) > 0; }))
        << "the next run asks for the bytes after the part it keeps";
    ASSERT_TRUE(WaitRunEnded()) << Statuses().join("|").toStdString();
    EXPECT_EQ(Status(0), "Failed");
    ASSERT_EQ(partials("a.bin"), QStringList{QFileInfo(kept).fileName()});
    const QByteArray second = ReadLocal(kept);
    EXPECT_GT(second.size(), first.size());
    EXPECT_TRUE(second == data.left(second.size()));

    Queue().Remove({0});
    EXPECT_TRUE(partials("a.bin").isEmpty()) << "removed with its row";
    EXPECT_EQ(partials("b.bin").size(), 1);
    dlg_.reset();
    EXPECT_TRUE(partials("b.bin").isEmpty()) << "removed when Ostrel ends";

    // A cancelled download keeps nothing.
    Open(1);
    Queue().Add("Get", Local("a.bin"), "a.bin");
    server_->TakeEvents("dropped");
    dlg_->OnCommand(Ids::kQueueTransfer);
    ASSERT_TRUE(WaitUntil([&] { return server_->TakeEvents("dropped") > 0; }));
    dlg_->Workers().Worker(0)->OnCommand(Ids::kWorkerCancel);
    ASSERT_TRUE(WaitUntil([&] { return WorkersIdle(); }));
    EXPECT_NE(Status(0), "Success");
    EXPECT_TRUE(partials("a.bin").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Local("a.bin")));
    dlg_.reset();  // while its server is still there
}

// A busy worker is handed the next rows to go on to while its file still moves. Rows it
// has not begun come back: to a worker that has nothing to do, and at Cancel Transfer,
// after which they never run.
TEST_P(QueueRunPyTest, RowsHandedAheadComeBackWhenNotBegun) {
    // Slow first files: three and twenty seconds at the limit.
    settings_.Store().Write(Settings::DownloadLimit, QStringLiteral("100"));
    ASSERT_TRUE(server_->WriteFile(Host("a.bin"), QByteArray(300 * 1024, 'a')));
    ASSERT_TRUE(server_->WriteFile(Host("b.bin"), QByteArray(2 * 1024 * 1024, 'b')));
    const auto addRows = [&](const QString& prefix) {
        Queue().Add("Get", Local(prefix + ".bin"), Host(prefix + ".bin"));
        for (int i = 1; i <= 6; ++i) {
            const QString name = prefix + QString::number(i);
            ASSERT_TRUE(WriteLocal(Local(name), name.toUtf8()));
            Queue().Add("Send", Local(name), Host(name));
        }
    };

    // One worker: the rows behind the slow file wait with it, and Cancel Transfer takes
    // them back before the worker goes on to them.
    Open(1);
    addRows("a");
    dlg_->OnCommand(Ids::kQueueTransfer);
    ASSERT_TRUE(WaitUntil([&] { return Status(0) == "Transfer of Files..."; }));
    QCoreApplication::processEvents();
    dlg_->OnCommand(Ids::kQueueCancelTransfer);
    ASSERT_TRUE(WaitUntil([&] { return WorkersIdle(); })) << Statuses().join("|").toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(Status(0), "Success");
    EXPECT_TRUE(ReadLocal(Local("a.bin")) == QByteArray(300 * 1024, 'a'));
    for (int row = 1; row <= 6; ++row) {
        EXPECT_EQ(Status(row), "Canceled") << row;
        EXPECT_FALSE(server_->Exists(Host("a" + QString::number(row)))) << row;
    }

    // Two workers: the other one ends every small file, those handed to the busy worker
    // among them, while the slow file still moves.
    Open(2);
    addRows("b");
    dlg_->OnCommand(Ids::kQueueTransfer);
    ASSERT_TRUE(WaitUntil([&] { return Statuses().mid(1) == QStringList(6, "Success"); }))
        << Statuses().join("|").toStdString();
    EXPECT_EQ(Status(0), "Transfer of Files...");
    for (int row = 1; row <= 6; ++row) {
        const QString name = "b" + QString::number(row);
        EXPECT_EQ(server_->ReadFile(Host(name)), name.toUtf8());
    }
    dlg_->Workers().Worker(0)->OnCommand(Ids::kWorkerCancel);
    ASSERT_TRUE(WaitUntil([&] { return WorkersIdle(); })) << Statuses().join("|").toStdString();
}

// The rows handed to a busy worker pass a folder still to be made, but never what goes
// into it.
TEST_P(QueueRunPyTest, RowsHandedAheadWaitForTheirFolder) {
    Open(1);
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
        ASSERT_TRUE(WriteLocal(Local(name), name));
    }
    Queue().Add("Send", Local("a.txt"), Host("a.txt"));
    Queue().Add("NewHostDir", "", Host("new"));
    Queue().Add("Send", Local("b.txt"), Host("new/b.txt"));
    Queue().Add("Send", Local("c.txt"), Host("c.txt"));
    Queue().Add("NewHostDir", "", Host("new/inner"));
    Queue().Add("Send", Local("d.txt"), Host("new/inner/d.txt"));
    dlg_->OnCommand(Ids::kQueueTransfer);
    ASSERT_TRUE(WaitRunEnded()) << Statuses().join("|").toStdString();
    EXPECT_EQ(Statuses(), QStringList(6, "Success"));
    EXPECT_EQ(server_->ReadFile(Host("new/b.txt")), "b.txt");
    EXPECT_EQ(server_->ReadFile(Host("new/inner/d.txt")), "d.txt");
    EXPECT_EQ(server_->ReadFile(Host("c.txt")), "c.txt");
}

INSTANTIATE_TEST_SUITE_P(Pyftpdlib, QueueRunPyTest, ::testing::Values(Kind::Pyftpdlib),
                         [](const auto& info) {
                             return std::string(FtpTestServer::KindName(info.param));
                         });
