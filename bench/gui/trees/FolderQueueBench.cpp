// Whole folders, in the real main window (offscreen) against a loopback server.
//
//   queue:  a folder of 20,000 files in 500 folders, checked and queued with Get (the
//           workers list the host folders) and with Send (the local folder is read in
//           steps): the time from the command until every row is in the queue, and the
//           longest the window went without answering meanwhile (a 10 ms heartbeat).
//   mirror: a tree of 5,000 files of 4 KiB in 200 folders, 4 levels deep, fetched and
//           sent whole, beside `lftp mirror -P10` and `mirror -R -P10` (10 connections
//           each side), passive and active. Each way starts afresh, logins included: the
//           clock runs from Connect (for lftp, from its start) until the last file is
//           whole; Ostrel's user checks the folder and presses Get (or Send) as soon as
//           the host tree shows it, and Transfer as soon as the rows are queued. Every
//           file of every run is compared with its source before a figure prints.
//
// Run: folder_queue_bench [queue|mirror] [--server pyftpdlib|vsftpd] [--rounds N] [--passive]
// (vsftpd, the default, needs root: it logs in system accounts. --passive leaves out the
// active-mode runs, which pyftpdlib cannot serve ten at a time.)

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

#include "core/queue/QueueModel.h"
#include "core/settings/Ids.h"
#include "core/settings/PasswordScrambler.h"
#include "core/settings/SettingsKeys.h"
#include "gui/main/CMainDlg.h"
#include "gui/trees/TreeCommands.h"
#include "gui/worker/CFtpWorkerDlg.h"
#include "gui/worker/WorkerPool.h"
#include "support/BenchServer.h"
#include "support/BenchStats.h"
#include "support/EventLoopWait.h"
#include "support/FtpTestServer.h"
#include "support/Heartbeat.h"
#include "support/Lftp.h"
#include "support/LocalFiles.h"
#include "support/Offscreen.h"
#include "support/ScriptedMessenger.h"
#include "support/TempSettings.h"
#include "support/TreeChild.h"

namespace {

constexpr int kWorkers = 10;
constexpr int kMirrorFileBytes = 4096;

QByteArray Content(const QString& path, int bytes) {
    QByteArray data(bytes, Qt::Uninitialized);
    const size_t seed = qHash(path);
    for (int b = 0; b < bytes; ++b) {
        data[b] = static_cast<char>((seed + static_cast<size_t>(b) * 7) & 0xff);
    }
    return data;
}

// The relative paths of a tree's files.
struct Tree {
    QStringList folders;  // parents before children
    QStringList files;
};

// 20,000 files in 500 folders, one level below the top.
Tree WideTree() {
    Tree tree;
    for (int f = 0; f < 500; ++f) {
        const QString folder = QStringLiteral("d%1").arg(f, 3, 10, QLatin1Char('0'));
        tree.folders << folder;
        for (int i = 0; i < 40; ++i) {
            tree.files << folder + QStringLiteral("/f%1.txt").arg(i, 2, 10, QLatin1Char('0'));
        }
    }
    return tree;
}

// 5,000 files in 200 folders, 4 levels deep: 5 folders, 3 in each, 4 in each of those,
// 2 in each of those; 25 files in every folder.
Tree DeepTree() {
    Tree tree;
    const int widths[] = {5, 3, 4, 2};
    std::function<void(const QString&, int)> grow = [&](const QString& parent, int level) {
        if (level == 4) {
            return;
        }
        for (int i = 0; i < widths[level]; ++i) {
            const QString folder = parent + QStringLiteral("l%1_%2").arg(level).arg(i);
            tree.folders << folder;
            for (int f = 0; f < 25; ++f) {
                tree.files << folder + QStringLiteral("/f%1.bin").arg(f, 2, 10, QLatin1Char('0'));
            }
            grow(folder + QLatin1Char('/'), level + 1);
        }
    };
    grow(QString(), 0);
    return tree;
}

bool Build(const QString& root, const Tree& tree, int bytes,
           const std::function<bool(const QString&)>& makeFolder,
           const std::function<bool(const QString&, const QByteArray&)>& write) {
    if (!makeFolder(root)) {
        return false;
    }
    for (const QString& folder : tree.folders) {
        if (!makeFolder(root + QLatin1Char('/') + folder)) {
            return false;
        }
    }
    for (const QString& file : tree.files) {
        if (!write(root + QLatin1Char('/') + file, Content(file, bytes))) {
            return false;
        }
    }
    return true;
}

bool SameTree(const QString& folder, const Tree& tree, int bytes) {
    for (const QString& file : tree.files) {
        if (ReadLocal(folder + QLatin1Char('/') + file) != Content(file, bytes)) {
            std::fprintf(stderr, "%s/%s differs or is missing\n", qPrintable(folder),
                         qPrintable(file));
            return false;
        }
    }
    return true;
}

void Pump(const std::function<bool()>& done) {
    WaitInEventLoop(done, 600000);
}

// A fresh main window with settings of its own, the client tree showing local, connected
// once Connect has listed the host root.
struct Window {
    TempSettings settings;
    ScriptedMessenger messenger;
    std::unique_ptr<CMainDlg> dlg;
    QTreeWidgetItem* local = nullptr;

    Window(const FtpTestServer& server, const QString& localFolder, bool passive) {
        SettingsStore& store = settings.Store();
        store.Write(Settings::LastServer, server.ServerText());
        store.Write(Settings::LastUser, server.User());
        store.Write(Settings::LastPass, PasswordScrambler::EncodeForStore(server.Password()));
        store.Write(Settings::Members, QString::number(kWorkers));
        store.Write(Settings::PassiveMode, passive ? QStringLiteral("ON") : QStringLiteral("OFF"));
        QFile mounts(settings.Store().FilePath() + QStringLiteral(".mounts"));
        mounts.open(QIODevice::WriteOnly);
        mounts.write(QStringLiteral("/dev/sdz1 %1 ext4 rw 0 0\n").arg(localFolder).toUtf8());
        mounts.close();
        dlg = std::make_unique<CMainDlg>(store, messenger);
        dlg->show();
        QCoreApplication::processEvents();
        ClientTree& client = dlg->Trees().Client();
        client.SetMountTable(mounts.fileName());
        client.SetHomePath(localFolder);
        dlg->OnCommand(Ids::kClientRefresh);
        local = ChildWithText(dlg->ClientTree()->topLevelItem(0), localFolder + QLatin1Char('/'));
        dlg->ClientTree()->setCurrentItem(local);
        client.ListClientFolder();
        Pump([&client] { return !client.IsListing(); });
    }

    bool Idle() const {
        for (int i = 0; i < dlg->Workers().Count(); ++i) {
            if (dlg->Workers().Worker(i)->IsBusy()) {
                return false;
            }
        }
        return !dlg->Trees().Folders().IsBusy();
    }

    // Connect, and wait until the host tree shows name.
    QTreeWidgetItem* Connect(const QString& name) {
        dlg->ShowConnected();
        QTreeWidgetItem* item = nullptr;
        Pump([&] {
            item = ChildWithText(dlg->HostTree()->topLevelItem(0), name);
            return item != nullptr;
        });
        return item;
    }

    // Transfer, until every row has ended; false when one failed, or when rows were left
    // unfinished (each is named, so a stall says where it is).
    bool Run() {
        QueueModel& queue = dlg->Queue();
        dlg->OnCommand(Ids::kQueueTransfer);
        int success = 0;
        bool failed = false;
        // The rows are counted again only when a status changed.
        bool changed = true;
        const auto watch = QObject::connect(&queue, &QAbstractItemModel::dataChanged,
                                            [&changed] { changed = true; });
        Pump([&] {
            if (!std::exchange(changed, false)) {
                return false;
            }
            success = 0;
            for (int row = 0; row < queue.ItemCount(); ++row) {
                const QString status = queue.ItemText(row, QueueModel::StatusColumn);
                if (status == QLatin1String("Failed")) {
                    failed = true;
                    return true;
                }
                success += status == QLatin1String("Success");
            }
            return success == queue.ItemCount();
        });
        QObject::disconnect(watch);
        if (success == queue.ItemCount()) {
            return true;
        }
        int named = 0;
        for (int row = 0; row < queue.ItemCount() && named < 10; ++row) {
            const QString status = queue.ItemText(row, QueueModel::StatusColumn);
            if (status != QLatin1String("Success")) {
                std::fprintf(stderr, "%s: %s %s %s\n", failed ? "failed" : "never ended",
                             qPrintable(status),
                             qPrintable(queue.ItemText(row, QueueModel::ActionColumn)),
                             qPrintable(queue.ItemText(row, QueueModel::HostNameColumn)));
                ++named;
            }
        }
        return false;
    }
};

int Queue(const FtpTestServer& server, const QString& work) {
    const Tree tree = WideTree();
    const auto hostFolder = [&server](const QString& path) { return server.MakeDirectory(path); };
    const auto hostWrite = [&server](const QString& path, const QByteArray& data) {
        return server.WriteFile(path, data);
    };
    const auto localFolder = [](const QString& path) { return QDir().mkpath(path); };
    if (!Build(QStringLiteral("wide"), tree, 16, hostFolder, hostWrite) ||
        !QDir().mkpath(work + QStringLiteral("/local/dl")) ||
        !Build(work + QStringLiteral("/local/wide"), tree, 16, localFolder, WriteLocal)) {
        std::fprintf(stderr, "could not make the trees\n");
        return 1;
    }
    const int rowsGet = static_cast<int>(tree.files.size());
    const int rowsSend = static_cast<int>(tree.files.size() + tree.folders.size() + 1);
    for (const bool get : {true, false}) {
        Window window(server, work + QStringLiteral("/local"), true);
        QTreeWidgetItem* host = window.Connect(QStringLiteral("wide/"));
        Pump([&window] { return window.Idle(); });
        CMainDlg& dlg = *window.dlg;
        // The window settles (its first paint, the workers' logins) as it has by the time
        // a user has checked a folder.
        QElapsedTimer settle;
        settle.start();
        Pump([&settle] { return settle.elapsed() > 300; });
        if (get) {
            dlg.ClientTree()->setCurrentItem(ChildWithText(window.local, QStringLiteral("dl/")));
            dlg.HostTree()->setCurrentItem(host);
        } else {
            dlg.HostTree()->setCurrentItem(dlg.HostTree()->topLevelItem(0));
            dlg.ClientTree()->setCurrentItem(ChildWithText(window.local, QStringLiteral("wide/")));
        }
        Heartbeat heartbeat;
        heartbeat.Start();
        const double cpuBefore = ThreadCpuMs();
        dlg.OnCommand(get ? Ids::kHostQueue : Ids::kClientQueue);
        heartbeat.Note();
        const int expected = get ? rowsGet : rowsSend;
        Pump([&] { return !dlg.Trees().Folders().IsBusy(); });
        const double ms = heartbeat.ElapsedMs();
        heartbeat.Stop();
        const int rows = dlg.Queue().ItemCount();
        std::printf(
            "%s: %d rows of %d queued in %.0f ms (goal 2,000), longest UI gap %.1f ms "
            "(goal 100), UI thread CPU %.0f ms\n",
            get ? "Get  (host walk) " : "Send (local walk)", rows, expected, ms,
            heartbeat.LongestGapMs(), ThreadCpuMs() - cpuBefore);
        if (rows != expected) {
            std::fprintf(stderr, "rows missing; messages: %s\n",
                         qPrintable(window.messenger.Texts().join(" | ")));
            return 1;
        }
    }
    return 0;
}

int Mirror(const FtpTestServer& server, const QString& work, int rounds, bool passiveOnly) {
    const Tree tree = DeepTree();
    const auto hostFolder = [&server](const QString& path) { return server.MakeDirectory(path); };
    const auto hostWrite = [&server](const QString& path, const QByteArray& data) {
        return server.WriteFile(path, data);
    };
    const auto localFolder = [](const QString& path) { return QDir().mkpath(path); };
    if (!Build(QStringLiteral("deep"), tree, kMirrorFileBytes, hostFolder, hostWrite) ||
        !Build(work + QStringLiteral("/src/deep"), tree, kMirrorFileBytes, localFolder,
               WriteLocal)) {
        std::fprintf(stderr, "could not make the trees\n");
        return 1;
    }
    std::printf("%d files of %d bytes in %d folders, %d connections each side, %d round(s)\n",
                static_cast<int>(tree.files.size()), kMirrorFileBytes,
                static_cast<int>(tree.folders.size()), kWorkers, rounds);
    int run = 0;
    for (const bool passive : {true, false}) {
        if (!passive && passiveOnly) {
            break;
        }
        std::vector<double> getRatios;
        std::vector<double> sendRatios;
        for (int round = 0; round < rounds; ++round) {
            const QString tag = QString::number(++run);
            // Get: Ostrel, then lftp, each into a folder of its own.
            const QString ostrelGet = work + QStringLiteral("/get-o") + tag;
            const QString lftpGet = work + QStringLiteral("/get-l") + tag;
            QDir().mkpath(ostrelGet);
            QDir().mkpath(lftpGet);
            SettleBeforeRun();
            double ostrelGetMs = 0;
            {
                QElapsedTimer clock;
                clock.start();
                Window window(server, ostrelGet, passive);
                window.dlg->ClientTree()->setCurrentItem(window.local);
                clock.restart();  // the window and its client tree are not the transfer's
                QTreeWidgetItem* host = window.Connect(QStringLiteral("deep/"));
                window.dlg->HostTree()->setCurrentItem(host);
                window.dlg->ClientTree()->setCurrentItem(window.local);
                window.dlg->OnCommand(Ids::kHostQueue);
                Pump([&window] { return !window.dlg->Trees().Folders().IsBusy(); });
                if (!window.Run()) {
                    std::fprintf(stderr, "a Get row failed\n");
                    return 1;
                }
                ostrelGetMs = clock.nsecsElapsed() / 1e6;
            }
            SettleBeforeRun();
            const double lftpGetMs =
                RunLftp(server, work + QStringLiteral("/script"), passive,
                        QStringLiteral("mirror -P%1 deep %2/deep").arg(kWorkers).arg(lftpGet));
            if (lftpGetMs < 0 ||
                !SameTree(ostrelGet + QStringLiteral("/deep"), tree, kMirrorFileBytes) ||
                !SameTree(lftpGet + QStringLiteral("/deep"), tree, kMirrorFileBytes)) {
                return 1;
            }
            // Send: each into a host folder of its own.
            const QString ostrelSend = QStringLiteral("up-o") + tag;
            const QString lftpSend = QStringLiteral("up-l") + tag;
            server.MakeDirectory(ostrelSend);
            server.MakeDirectory(lftpSend);
            SettleBeforeRun();
            double ostrelSendMs = 0;
            {
                Window window(server, work + QStringLiteral("/src"), passive);
                QElapsedTimer clock;
                clock.start();
                QTreeWidgetItem* host = window.Connect(ostrelSend + QLatin1Char('/'));
                window.dlg->HostTree()->setCurrentItem(host);
                window.dlg->ClientTree()->setCurrentItem(
                    ChildWithText(window.local, QStringLiteral("deep/")));
                window.dlg->OnCommand(Ids::kClientQueue);
                Pump([&window] { return !window.dlg->Trees().Folders().IsBusy(); });
                if (!window.Run()) {
                    std::fprintf(stderr, "a Send row failed\n");
                    return 1;
                }
                ostrelSendMs = clock.nsecsElapsed() / 1e6;
            }
            SettleBeforeRun();
            const double lftpSendMs = RunLftp(server, work + QStringLiteral("/script"), passive,
                                              QStringLiteral("mirror -R -P%1 %2/src/deep %3/deep")
                                                  .arg(kWorkers)
                                                  .arg(work, lftpSend));
            if (lftpSendMs < 0 ||
                !SameTree(server.LocalPath(ostrelSend + QStringLiteral("/deep")), tree,
                          kMirrorFileBytes) ||
                !SameTree(server.LocalPath(lftpSend + QStringLiteral("/deep")), tree,
                          kMirrorFileBytes)) {
                return 1;
            }
            getRatios.push_back(ostrelGetMs / lftpGetMs);
            sendRatios.push_back(ostrelSendMs / lftpSendMs);
            std::printf(
                "%s round %d: Get Ostrel %.0f ms, lftp mirror -P%d %.0f ms (%.2f); "
                "Send Ostrel %.0f ms, lftp mirror -R -P%d %.0f ms (%.2f)\n",
                passive ? "passive" : "active ", round + 1, ostrelGetMs, kWorkers, lftpGetMs,
                getRatios.back(), ostrelSendMs, kWorkers, lftpSendMs, sendRatios.back());
            std::fflush(stdout);
        }
        std::printf(
            "%s: median ratio to lftp mirror: Get %.2f, Send %.2f (goal <= 1.0; all "
            "files compared)\n",
            passive ? "passive" : "active ", Median(getRatios), Median(sendRatios));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    UseOffscreenUnlessChosen();
    QApplication app(argc, argv);
    QString mode = QStringLiteral("queue");
    int rounds = 1;
    bool passiveOnly = false;
    FtpTestServer::Config config;
    config.kind = FtpTestServer::Kind::Vsftpd;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--rounds") && i + 1 < argc) {
            rounds = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
        } else if (arg == QLatin1String("--passive")) {
            passiveOnly = true;
        } else if (arg == QLatin1String("--server") && i + 1 < argc) {
            config.kind = QLatin1String(argv[++i]) == QLatin1String("pyftpdlib")
                              ? FtpTestServer::Kind::Pyftpdlib
                              : FtpTestServer::Kind::Vsftpd;
        } else {
            mode = arg;
        }
    }
    auto server = StartBenchServer(config);
    if (!server) {
        return 1;
    }
    QTemporaryDir work;
    std::printf("server: %s\n", FtpTestServer::KindName(config.kind));
    return mode == QLatin1String("mirror") ? Mirror(*server, work.path(), rounds, passiveOnly)
                                           : Queue(*server, work.path());
}
