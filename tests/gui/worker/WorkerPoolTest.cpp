#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/ftp/CertificateTrust.h"
#include "core/settings/Ids.h"
#include "core/settings/PasswordScrambler.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SyncEvent.h"
#include "core/worker/FtpWorkerContext.h"
#include "gui/main/CMainDlg.h"
#include "gui/worker/CFtpWorkerDlg.h"
#include "support/EventWait.h"
#include "support/FtpTestServer.h"
#include "support/HangGuard.h"
#include "support/LocalFiles.h"
#include "support/ScriptedMessenger.h"
#include "support/TempSettings.h"

// Busy workers when the main window releases its pool (Edit) or goes away (Exit).

namespace {

using Fault = FtpTestServer::Fault;

// Answers questions on the user-interface thread, the way message boxes are shown: a
// worker thread that asks blocks until that thread gets round to it. onAsk runs there,
// just before the answer.
class UiThreadMessenger : public Messenger {
public:
    int Show(const QString& text, MessageButtons, MessageIcon) override {
        if (QThread::currentThread() != qApp->thread()) {
            asked.Set();
            int answer = kResultNo;
            QMetaObject::invokeMethod(
                qApp, [&] { answer = Answer(text); }, Qt::BlockingQueuedConnection);
            return answer;
        }
        return Answer(text);
    }
    int Answer(const QString& text) {
        texts << text;
        if (onAsk) {
            onAsk();
        }
        return kResultYes;
    }
    std::function<void()> onAsk;
    SyncEvent asked{SyncEvent::Mode::ManualReset};
    QStringList texts;  // user-interface thread only
};

class WorkerPoolTest : public ::testing::Test {
protected:
    void StartServer(const FtpTestServer::Config& config) {
        QString whyNot;
        server_ = FtpTestServer::Start(config, &whyNot);
        ASSERT_TRUE(server_) << whyNot.toStdString();
        SettingsStore& store = settings_.Store();
        store.Write(Settings::LastServer, server_->ServerText());
        store.Write(Settings::LastUser, server_->User());
        store.Write(Settings::LastPass, PasswordScrambler::EncodeForStore(server_->Password()));
    }

    // A shown main window with members workers; Edit's session editor answers Cancel, so
    // the window releases its workers and builds them again.
    std::unique_ptr<CMainDlg> OpenWindow(Messenger& messenger, int members) {
        settings_.Store().Write(Settings::Members, QString::number(members));
        auto dlg = std::make_unique<CMainDlg>(settings_.Store(), messenger);
        dlg->show();
        QCoreApplication::processEvents();
        dlg->SetSessionEditor([] { return static_cast<int>(Ids::kIdCancel); });
        return dlg;
    }

    int AddRow(const QString& action, const QString& client, const QString& host) {
        queue_.setColumnCount(4);
        queue_.addTopLevelItem(
            new QTreeWidgetItem(QStringList{"Transfer of Files...", action, client, host}));
        return queue_.topLevelItemCount() - 1;
    }
    QString Status(int row) const { return queue_.topLevelItem(row)->text(0); }

    std::unique_ptr<FtpTestServer> server_;
    TempSettings settings_;
    QTemporaryDir local_;
    QTreeWidget queue_;  // the queue the workers mark; it outlives the window
};

}  // namespace

// While Edit waits for a busy worker, events flow: the update timer and a resize run then.
// They must find no pool rather than an emptied button list beside workers being destroyed.
TEST_F(WorkerPoolTest, TimerAndLayoutWhileWorkersStopSeeNoHalfReleasedPool) {
    ASSERT_NO_FATAL_FAILURE(StartServer({}));
    // Enough folders for the search to ask its question, from the worker thread.
    for (int i = 0; i < 1100; ++i) {
        ASSERT_TRUE(server_->MakeDirectory(QStringLiteral("d%1").arg(i)));
    }
    UiThreadMessenger messenger;
    auto dlg = OpenWindow(messenger, 3);
    QTimer* updateTimer = dlg->findChild<QTimer*>(QString::number(Ids::kUpdateTimer));
    ASSERT_NE(updateTimer, nullptr);
    int workersSeen = -1;
    messenger.onAsk = [&] {
        QMetaObject::invokeMethod(updateTimer, "timeout");
        dlg->resize(dlg->width() + 10, dlg->height() + 10);
        workersSeen = dlg->Workers().Count();
    };
    dlg->ShowDisconnected();  // the host tree's root
    dlg->Workers().Worker(0)->StartHostSearch(dlg->HostTree(), nullptr);
    // The worker thread now waits for this thread, which next releases the pool.
    ASSERT_TRUE(messenger.asked.WaitFor(std::chrono::seconds(60)));
    {
        HangGuard guard("Edit with a worker asking a question");
        dlg->OnCommand(Ids::kEditSession);
    }
    EXPECT_EQ(messenger.texts.size(), 1);
    EXPECT_EQ(workersSeen, 0);
    EXPECT_EQ(dlg->Workers().Count(), 3) << "the cancelled edit builds the workers again";
}

// Edit and Exit cancel what the workers run; each row cut short ends "Canceled", while a
// row that had finished keeps its mark, even though the window that was told is gone.
TEST_F(WorkerPoolTest, EditAndExitLeaveRowsCutShortCanceled) {
    FtpTestServer::Config config;
    config.fault = Fault::StallData;
    ASSERT_NO_FATAL_FAILURE(StartServer(config));
    ASSERT_TRUE(server_->WriteFile("big.bin", QByteArray(4 * 1024 * 1024, 'b')));
    ASSERT_TRUE(server_->WriteFile("small.txt", "small"));
    ScriptedMessenger messenger;
    auto dlg = OpenWindow(messenger, 2);
    const QString big = local_.filePath("big.bin");
    const QString small = local_.filePath("small.txt");

    const int done = AddRow("Get", small, "small.txt");
    dlg->Workers().Worker(1)->StartQueueTransfer("Get", small, "small.txt", done, &queue_);
    ASSERT_TRUE(WaitUntil([&] { return !dlg->Workers().Worker(1)->IsBusy(); }));
    ASSERT_EQ(Status(done), "Success");

    const int edited = AddRow("Get", big, "big.bin");
    dlg->Workers().Worker(0)->StartQueueTransfer("Get", big, "big.bin", edited, &queue_);
    ASSERT_TRUE(server_->WaitForEvent("stalled"));
    {
        HangGuard guard("Edit with a stalled download");
        dlg->OnCommand(Ids::kEditSession);
    }
    EXPECT_EQ(Status(edited), "Canceled");
    EXPECT_EQ(Status(done), "Success");

    const int exited = AddRow("Get", big, "big.bin");
    dlg->Workers().Worker(1)->StartQueueTransfer("Get", big, "big.bin", exited, &queue_);
    ASSERT_TRUE(server_->WaitForEvent("stalled"));
    messenger.Script({kResultYes});
    dlg->OnCommand(Ids::kExit);
    EXPECT_EQ(messenger.Texts(), QStringList{"Exit Ostrel now?"});
    {
        HangGuard guard("Destroying the window after Exit");
        dlg.reset();
    }
    EXPECT_EQ(Status(exited), "Canceled");
    EXPECT_FALSE(QFile::exists(big));
}

// Fifty connected workers on a server that never answers QUIT: Edit closes their
// connections side by side, each on its own thread, and the window keeps running its
// timers meanwhile. A heartbeat sees every QUIT sent while the release is still waiting
// for the answers; closing on the user-interface thread, one connection after the other,
// would let it see at most all but one.
TEST_F(WorkerPoolTest, EditClosesFiftyConnectionsSideBySideWhileTheWindowResponds) {
    constexpr int kWorkers = 50;
    FtpTestServer::Config config;
    config.fault = Fault::IgnoreQuit;
    ASSERT_NO_FATAL_FAILURE(StartServer(config));
    ScriptedMessenger messenger;
    auto dlg = OpenWindow(messenger, kWorkers);
    ASSERT_EQ(dlg->Workers().Count(), kWorkers);
    for (int i = 0; i < kWorkers; ++i) {
        dlg->Workers().Worker(i)->StartConnect();
    }
    ASSERT_TRUE(WaitUntil([&] {
        for (int i = 0; i < kWorkers; ++i) {
            const CFtpWorkerDlg* worker = dlg->Workers().Worker(i);
            if (worker->IsBusy() || !worker->Context().connected) {
                return false;
            }
        }
        return true;
    }));
    ASSERT_TRUE(messenger.Texts().isEmpty()) << messenger.Texts().join("|").toStdString();

    bool releasing = false;
    int quitsSeen = 0;
    int mostQuitsSeenWhileReleasing = 0;
    int beats = 0;
    qint64 longestGapMs = 0;
    QElapsedTimer sinceBeat;
    QTimer heartbeat;
    heartbeat.setInterval(20);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        if (!releasing) {
            return;
        }
        ++beats;
        longestGapMs = std::max(longestGapMs, sinceBeat.restart());
        quitsSeen += server_->TakeEvents("quit-ignored");
        mostQuitsSeenWhileReleasing = std::max(mostQuitsSeenWhileReleasing, quitsSeen);
    });
    heartbeat.start();
    // Edit releases the workers before it opens the session editor.
    dlg->SetSessionEditor([&] {
        releasing = false;
        return static_cast<int>(Ids::kIdCancel);
    });
    QElapsedTimer clock;
    clock.start();
    sinceBeat.start();
    releasing = true;
    {
        HangGuard guard("Edit with fifty connections to a server that never answers QUIT");
        dlg->OnCommand(Ids::kEditSession);
    }
    const qint64 releaseMs = clock.elapsed();
    heartbeat.stop();
    quitsSeen += server_->TakeEvents("quit-ignored");
    EXPECT_EQ(quitsSeen, kWorkers) << "every connection says goodbye";
    EXPECT_EQ(mostQuitsSeenWhileReleasing, kWorkers);
    // Figures only, not a limit: the machine may be busy.
    std::printf("Edit with %d connected workers: %lld ms, %d heartbeats, longest gap %lld ms\n",
                kWorkers, static_cast<long long>(releaseMs), beats,
                static_cast<long long>(longestGapMs));
}

// Whether the connection is protected shows in the title and in the worker's window, and
// plain FTP says so.
TEST_F(WorkerPoolTest, TheTitleAndTheWorkerWindowShowWhetherTheConnectionIsProtected) {
    const struct {
        FtpTestServer::Tls tls;
        const char* title;
        const char* worker;
    } cases[] = {
        {FtpTestServer::Tls::None, "Ostrel - [Connected, plain FTP] - %1",
         "Ostrel - plain FTP, not protected"},
        {FtpTestServer::Tls::Required, "Ostrel - [Connected, TLS] - %1", "Ostrel - TLS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        FtpTestServer::Config config;
        config.tls = c.tls;
        ASSERT_NO_FATAL_FAILURE(StartServer(config));
        if (c.tls != FtpTestServer::Tls::None) {
            settings_.Store().WriteString(
                Settings::kTrustedCertificatesSection,
                CertificateTrust::Key(server_->Host(), server_->Port()),
                QString::fromLatin1(server_->CertificateDigest().toHex()));
        }
        ScriptedMessenger messenger;
        auto dlg = OpenWindow(messenger, 2);
        dlg->ShowConnected();
        const QString title = QString::fromLatin1(c.title).arg(server_->ServerText());
        ASSERT_TRUE(WaitUntil([&] { return dlg->windowTitle() == title; }))
            << dlg->windowTitle().toStdString() << " | "
            << messenger.Texts().join("|").toStdString();
        ASSERT_TRUE(WaitUntil([&] { return !dlg->Workers().Worker(0)->IsBusy(); }));
        EXPECT_EQ(dlg->Workers().Worker(0)->windowTitle(), c.worker);
    }
}
