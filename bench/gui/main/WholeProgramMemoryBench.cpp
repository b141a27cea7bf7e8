// The resident memory of the whole program at work: the main window (offscreen) with ten
// workers logged in to a loopback server, a host folder of 20,000 files listed into the
// host tree, and its 20,000 files queued as "Get" rows through Toggle Select and the
// Queue command, as a user does it. Prints the resident set after each step and its
// peak; the goal is under 100 MiB at the end.
//
// Run: build/bench/gui/main/whole_program_memory_bench [--server pyftpdlib|vsftpd]
// (vsftpd, the default, needs root: it logs in system accounts.)

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>

#include "core/queue/QueueModel.h"
#include "core/settings/Ids.h"
#include "core/settings/PasswordScrambler.h"
#include "core/settings/SettingsKeys.h"
#include "core/worker/FtpWorkerContext.h"
#include "gui/main/CMainDlg.h"
#include "gui/trees/TreeCommands.h"
#include "gui/worker/CFtpWorkerDlg.h"
#include "gui/worker/WorkerPool.h"
#include "support/BenchServer.h"
#include "support/BenchStats.h"
#include "support/EventLoopWait.h"
#include "support/Offscreen.h"
#include "support/ScriptedMessenger.h"
#include "support/TempSettings.h"

namespace {

constexpr int kFiles = 20000;
constexpr int kWorkers = 10;

void PrintResident(const char* step) {
    std::printf("%-44s resident %6.1f MiB\n", step, ProcessStatusKiB("VmRSS:") / 1024.0);
    std::fflush(stdout);
}

bool WaitFor(const std::function<bool()>& done, int capMs = 300000) {
    return WaitInEventLoop(done, capMs);
}

bool WorkersIdle(const CMainDlg& dlg) {
    for (int i = 0; i < dlg.Workers().Count(); ++i) {
        if (dlg.Workers().Worker(i)->IsBusy()) {
            return false;
        }
    }
    return true;
}

QTreeWidgetItem* ChildNamed(QTreeWidgetItem* parent, const QString& text) {
    for (int i = 0; parent != nullptr && i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == text) {
            return parent->child(i);
        }
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    UseOffscreenUnlessChosen();
    QApplication app(argc, argv);
    FtpTestServer::Config config;
    config.kind = FtpTestServer::Kind::Vsftpd;
    if (argc > 2 && QLatin1String(argv[1]) == QLatin1String("--server") &&
        QLatin1String(argv[2]) == QLatin1String("pyftpdlib")) {
        config.kind = FtpTestServer::Kind::Pyftpdlib;
    }
    auto server = StartBenchServer(config);
    if (!server) {
        return 1;
    }
    if (!server->MakeDirectory(QStringLiteral("big"))) {
        return 1;
    }
    for (int i = 0; i < kFiles; ++i) {
        if (!server->WriteFile(QStringLiteral("big/file%1.txt").arg(i, 5, 10, QLatin1Char('0')),
                               QByteArray())) {
            std::fprintf(stderr, "cannot fill the server's folder\n");
            return 1;
        }
    }
    PrintResident("before the window");

    TempSettings settings;
    SettingsStore& store = settings.Store();
    store.Write(Settings::Members, QString::number(kWorkers));
    store.Write(Settings::LastServer, server->ServerText());
    store.Write(Settings::LastUser, server->User());
    store.Write(Settings::LastPass, PasswordScrambler::EncodeForStore(server->Password()));
    store.Write(Settings::PassiveMode, QStringLiteral("ON"));
    ScriptedMessenger messenger;  // every cycle question answered Yes
    QTemporaryDir local;
    CMainDlg dlg(store, messenger);
    dlg.show();
    QCoreApplication::processEvents();
    // The client target: a folder of its own, as the queueing benchmark chooses it.
    QFile table(local.filePath(QStringLiteral("mounts")));
    if (!table.open(QIODevice::WriteOnly)) {
        return 1;
    }
    table.write(QStringLiteral("/dev/bench %1 ext4 rw 0 0\n").arg(local.path()).toUtf8());
    table.close();
    dlg.Trees().Client().SetMountTable(table.fileName());
    dlg.OnCommand(Ids::kClientRefresh);
    QTreeWidgetItem* computer = dlg.ClientTree()->topLevelItem(0);
    dlg.ClientTree()->setCurrentItem(ChildNamed(computer, local.path() + QLatin1Char('/')));
    PrintResident("window shown");

    // Connect: one worker logs in, then the others, and the root is listed.
    dlg.ShowConnected();
    if (!WaitFor([&] {
            for (int i = 0; i < dlg.Workers().Count(); ++i) {
                const CFtpWorkerDlg* worker = dlg.Workers().Worker(i);
                if (worker->IsBusy() || !worker->Context().connected) {
                    return false;
                }
            }
            return true;
        })) {
        std::fprintf(stderr, "the workers did not log in\n");
        return 1;
    }
    PrintResident("ten workers logged in");

    QTreeWidgetItem* big = ChildNamed(dlg.HostTree()->topLevelItem(0), QStringLiteral("big/"));
    if (big == nullptr) {
        std::fprintf(stderr, "no big/ in the host tree: %s\n",
                     qPrintable(messenger.Texts().join('|')));
        return 1;
    }
    dlg.HostTree()->setCurrentItem(big);
    dlg.OnCommand(Ids::kHostRefresh);
    if (!WaitFor([&] { return WorkersIdle(dlg) && big->childCount() == kFiles; })) {
        std::fprintf(stderr, "listed %d of %d\n", big->childCount(), kFiles);
        return 1;
    }
    PrintResident("20,000 host files listed");

    dlg.HostTree()->setCurrentItem(big);
    dlg.OnCommand(Ids::kHostToggleSelect);
    dlg.OnCommand(Ids::kHostQueue);
    WaitFor([] { return false; }, 500);  // the window settles
    if (dlg.Queue().ItemCount() != kFiles) {
        std::fprintf(stderr, "queued %d of %d rows: %s\n", dlg.Queue().ItemCount(), kFiles,
                     qPrintable(messenger.Texts().join('|')));
        return 1;
    }
    PrintResident("20,000 rows queued");
    const double residentMiB = ProcessStatusKiB("VmRSS:") / 1024.0;
    std::printf("%s, %d workers: resident %.1f MiB (goal < 100), peak %.1f MiB\n",
                FtpTestServer::KindName(config.kind), kWorkers, residentMiB,
                ProcessStatusKiB("VmHWM:") / 1024.0);
    return 0;
}
