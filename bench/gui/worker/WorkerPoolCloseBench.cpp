// Edit with N connected workers (default 50): how long the main window takes to release
// its pool, and the longest time its user-interface thread went without running a 10 ms
// heartbeat meanwhile, against a pyftpdlib server on loopback that answers QUIT and
// against one that never does (what a dead network looks like). No other client has a
// pool to compare with; the figure to compare is the QUIT wait of one connection (2 s).
//
// Run: build/bench/gui/worker/worker_pool_close_bench [workers] [runs]

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/settings/Ids.h"
#include "core/settings/PasswordScrambler.h"
#include "core/settings/SettingsKeys.h"
#include "core/worker/FtpWorkerContext.h"
#include "gui/main/CMainDlg.h"
#include "gui/worker/CFtpWorkerDlg.h"
#include "support/BenchServer.h"
#include "support/EventLoopWait.h"
#include "support/FtpTestServer.h"
#include "support/Heartbeat.h"
#include "support/Offscreen.h"
#include "support/ScriptedMessenger.h"
#include "support/TempSettings.h"

namespace {

struct Release {
    double milliseconds = -1;
    double longestGapMs = 0;
};

// Connects every worker of a fresh window, then presses Edit (whose editor answers Cancel)
// and times the release of the pool.
Release EditWithConnectedWorkers(SettingsStore& store, int workers) {
    ScriptedMessenger messenger;
    store.Write(Settings::Members, QString::number(workers));
    CMainDlg dlg(store, messenger);
    dlg.show();
    QCoreApplication::processEvents();
    for (int i = 0; i < workers; ++i) {
        dlg.Workers().Worker(i)->StartConnect();
    }
    const bool connected = WaitInEventLoop(
        [&] {
            for (int i = 0; i < workers; ++i) {
                const CFtpWorkerDlg* worker = dlg.Workers().Worker(i);
                if (worker->IsBusy() || !worker->Context().connected) {
                    return false;
                }
            }
            return true;
        },
        120000);
    if (!connected || !messenger.Texts().isEmpty()) {
        std::fprintf(stderr, "the workers did not all connect: %s\n",
                     qPrintable(messenger.Texts().join(QLatin1Char('|'))));
        return {};
    }

    Release release;
    Heartbeat heartbeat;
    dlg.SetSessionEditor([&] {
        release.milliseconds = heartbeat.ElapsedMs();
        heartbeat.Note();
        heartbeat.Stop();
        release.longestGapMs = heartbeat.LongestGapMs();
        return static_cast<int>(Ids::kIdCancel);
    });
    heartbeat.Start();
    dlg.OnCommand(Ids::kEditSession);
    return release;
}

}  // namespace

int main(int argc, char** argv) {
    UseOffscreenUnlessChosen();
    QApplication app(argc, argv);
    const int workers = argc > 1 ? std::clamp(atoi(argv[1]), 1, 50) : 50;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    for (const auto fault : {FtpTestServer::Fault::None, FtpTestServer::Fault::IgnoreQuit}) {
        FtpTestServer::Config config;
        config.fault = fault;
        auto server = StartBenchServer(config);
        if (!server) {
            return 1;
        }
        TempSettings settings;
        settings.Store().Write(Settings::LastServer, server->ServerText());
        settings.Store().Write(Settings::LastUser, server->User());
        settings.Store().Write(Settings::LastPass,
                               PasswordScrambler::EncodeForStore(server->Password()));
        const char* name =
            fault == FtpTestServer::Fault::None ? "answers QUIT" : "never answers QUIT";
        for (int run = 0; run < runs; ++run) {
            const Release release = EditWithConnectedWorkers(settings.Store(), workers);
            if (release.milliseconds < 0) {
                return 1;
            }
            // Every connection must have been closed: the server saw each one leave.
            for (int i = 0; i < workers; ++i) {
                if (!server->WaitForEvent(QStringLiteral("disconnected"), 30000)) {
                    std::fprintf(stderr, "only %d of %d connections were closed\n", i, workers);
                    return 1;
                }
            }
            std::printf(
                "server %s, %d workers, run %d: release %.0f ms, longest gap between "
                "%d ms heartbeats %.1f ms\n",
                name, workers, run, release.milliseconds, Heartbeat::kDefaultIntervalMs,
                release.longestGapMs);
        }
    }
    return 0;
}
