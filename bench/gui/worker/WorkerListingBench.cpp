// A 20,000-entry folder listed into a host tree through a worker (every cycle question
// answered Yes), side by side with lftp's `cls -1` on the same folder of the
// same pyftpdlib server on loopback. Prints the median times, their ratio and the
// longest time the user-interface thread went without running a 10 ms heartbeat.
//
// Run: build/bench/gui/worker/worker_listing_bench [runs] [pyftpdlib|vsftpd|sftp]
// (vsftpd and sshd need root: they log in system accounts.) With sftp the server is
// OpenSSH's sshd, and the peer OpenSSH's `sftp -b` with `ls -1`, logging in with the same
// password.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/settings/PasswordScrambler.h"
#include "core/settings/SettingsKeys.h"
#include "core/sftp/SshKnownHosts.h"
#include "gui/worker/CFtpWorkerDlg.h"
#include "support/BenchServer.h"
#include "support/BenchStats.h"
#include "support/FtpTestServer.h"
#include "support/Heartbeat.h"
#include "support/Lftp.h"
#include "support/Offscreen.h"
#include "support/ScriptedMessenger.h"
#include "support/SshTestServer.h"
#include "support/TempSettings.h"

namespace {

constexpr int kFolders = 1000;
constexpr int kFiles = 19000;

const char* const kExtensions[] = {".txt", ".html", ".jpg", ".doc", ".mp3", ".bin", ""};

struct WorkerRun {
    double milliseconds = 0;
    double longestGapMs = 0;
    int items = 0;
};

// One listing by a fresh worker (its login included, as lftp's is).
WorkerRun ListThroughWorker(SettingsStore& store, Messenger& messenger) {
    QTreeWidget tree;
    tree.resize(800, 600);
    tree.show();
    auto* root = new QTreeWidgetItem(QStringList{QStringLiteral("server")});
    tree.addTopLevelItem(root);
    CFtpWorkerDlg worker(store, messenger);

    WorkerRun run;
    QEventLoop loop;
    Heartbeat heartbeat;
    heartbeat.OnBeat([&] {
        if (!worker.IsBusy()) {
            loop.quit();
        }
    });
    heartbeat.Start();
    worker.StartHostSearch(&tree, root);
    loop.exec();
    run.milliseconds = heartbeat.ElapsedMs();
    heartbeat.Stop();
    run.longestGapMs = heartbeat.LongestGapMs();
    run.items = root->childCount();
    worker.DestroyWindow();
    return run;
}

// The same commands as `lftp -e "cls -1; quit"`, read from a private script file so that
// the password never appears on a command line.
double ListWithLftp(const FtpTestServer& server, const QString& scriptPath, int* lines) {
    QByteArray output;
    const double milliseconds = RunLftpScript(
        scriptPath,
        QStringLiteral("open -u %1,%2 -p %3 %4\ncls -1\nquit\n")
            .arg(server.User(), server.Password(), QString::number(server.Port()), server.Host()),
        QProcessEnvironment::systemEnvironment(), &output);
    *lines = static_cast<int>(output.count('\n'));
    return milliseconds;
}

// OpenSSH's `sftp -b` with `ls -1`, the password handed to sshpass through its
// environment, never a command line.
double ListWithSftp(const SshTestServer& server, const QString& folder, int* lines) {
    const QString batch = folder + QStringLiteral("/sftp-batch");
    QFile script(batch);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return -1;
    }
    script.write("ls -1\n");
    script.close();
    const QString knownHosts = folder + QStringLiteral("/sftp-known-hosts");
    QFile known(knownHosts);
    if (!known.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return -1;
    }
    known.write(server.KnownHostsLine() + '\n');
    known.close();
    QProcess sftp;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SSHPASS"), server.Password());
    sftp.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    sftp.start(QStringLiteral("sshpass"),
               // -b turns BatchMode on, and ssh keeps the first value it is given: the
               // options go first, so that the password may be asked.
               {QStringLiteral("-e"), QStringLiteral("sftp"), QStringLiteral("-q"),
                QStringLiteral("-o"), QStringLiteral("BatchMode=no"), QStringLiteral("-o"),
                QStringLiteral("PubkeyAuthentication=no"), QStringLiteral("-b"), batch,
                QStringLiteral("-o"), QStringLiteral("UserKnownHostsFile=") + knownHosts,
                QStringLiteral("-P"), QString::number(server.Port()),
                server.User() + QStringLiteral("@127.0.0.1")});
    if (!sftp.waitForFinished(120000) || sftp.exitCode() != 0) {
        std::fprintf(stderr, "sftp failed: %s\n", sftp.readAllStandardError().constData());
        return -1;
    }
    const double milliseconds = clock.nsecsElapsed() / 1e6;
    // Every entry is a line; the batch's echo of "ls -1" is one more.
    *lines = static_cast<int>(sftp.readAllStandardOutput().count('\n')) - 1;
    return milliseconds;
}

int SftpMain(int runs) {
    QString whyNot;
    auto server = SshTestServer::Start({}, &whyNot);
    if (!server) {
        std::fprintf(stderr, "sshd cannot run here: %s\n", qPrintable(whyNot));
        return 1;
    }
    for (int i = 0; i < kFolders; ++i) {
        server->MakeDirectory(QStringLiteral("folder%1").arg(i, 5, 10, QLatin1Char('0')));
    }
    for (int i = 0; i < kFiles; ++i) {
        server->WriteFile(QStringLiteral("file%1%2")
                              .arg(i, 5, 10, QLatin1Char('0'))
                              .arg(QLatin1String(kExtensions[i % std::size(kExtensions)])),
                          {});
    }
    TempSettings settings;
    settings.Store().Write(Settings::LastServer, server->ServerText());
    settings.Store().Write(Settings::LastUser, server->User());
    settings.Store().Write(Settings::LastPass,
                           PasswordScrambler::EncodeForStore(server->Password()));
    // The server's key, trusted always before the run.
    QFile own(SshKnownHosts::OwnFile(settings.Store().FilePath()));
    if (!own.open(QIODevice::WriteOnly) || own.write(server->KnownHostsLine() + '\n') < 0) {
        return 1;
    }
    own.close();
    ScriptedMessenger messenger;

    std::vector<double> workerTimes;
    std::vector<double> sftpTimes;
    double longestGap = 0;
    for (int i = 0; i < runs; ++i) {
        messenger.Clear();
        const WorkerRun run = ListThroughWorker(settings.Store(), messenger);
        int lines = 0;
        const double sftp = ListWithSftp(*server, settings.DirPath(), &lines);
        if (run.items != kFolders + kFiles || lines != kFolders + kFiles || sftp < 0) {
            std::fprintf(stderr, "run %d: worker listed %d, sftp %d entries\n", i, run.items,
                         lines);
            return 1;
        }
        std::printf("run %d: worker %.0f ms (longest gap %.1f ms), sftp %.0f ms\n", i,
                    run.milliseconds, run.longestGapMs, sftp);
        workerTimes.push_back(run.milliseconds);
        sftpTimes.push_back(sftp);
        longestGap = std::max(longestGap, run.longestGapMs);
    }
    const double worker = Median(workerTimes);
    const double sftp = Median(sftpTimes);
    std::printf("\nsshd, %d entries, median of %d runs\n", kFolders + kFiles, runs);
    std::printf("worker into host tree: %8.0f ms\n", worker);
    std::printf("sftp -b ls -1:         %8.0f ms\n", sftp);
    std::printf("ratio worker / sftp:   %8.2f (goal <= 1)\n", worker / sftp);
    std::printf("longest UI-thread gap between %d ms heartbeats: %.1f ms (goal < 50)\n",
                Heartbeat::kDefaultIntervalMs, longestGap);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    UseOffscreenUnlessChosen();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    if (argc > 2 && QLatin1String(argv[2]) == QLatin1String("sftp")) {
        return SftpMain(runs);
    }

    FtpTestServer::Config config;
    if (argc > 2 && QLatin1String(argv[2]) == QLatin1String("vsftpd")) {
        config.kind = FtpTestServer::Kind::Vsftpd;
    }
    auto server = StartBenchServer(config);
    if (!server) {
        return 1;
    }
    for (int i = 0; i < kFolders; ++i) {
        server->MakeDirectory(QStringLiteral("folder%1").arg(i, 5, 10, QLatin1Char('0')));
    }
    for (int i = 0; i < kFiles; ++i) {
        server->WriteFile(QStringLiteral("file%1%2")
                              .arg(i, 5, 10, QLatin1Char('0'))
                              .arg(QLatin1String(kExtensions[i % std::size(kExtensions)])),
                          {});
    }

    TempSettings settings;
    settings.Store().Write(Settings::LastServer, server->ServerText());
    settings.Store().Write(Settings::LastUser, server->User());
    settings.Store().Write(Settings::LastPass,
                           PasswordScrambler::EncodeForStore(server->Password()));
    ScriptedMessenger messenger;  // every cycle question answered Yes

    std::vector<double> workerTimes;
    std::vector<double> lftpTimes;
    double longestGap = 0;
    for (int i = 0; i < runs; ++i) {
        messenger.Clear();
        const WorkerRun run = ListThroughWorker(settings.Store(), messenger);
        int lines = 0;
        const double lftp = ListWithLftp(*server, settings.DirPath() + "/lftp-script", &lines);
        if (run.items != kFolders + kFiles || lines != kFolders + kFiles || lftp < 0) {
            std::fprintf(stderr, "run %d: worker listed %d, lftp %d entries\n", i, run.items,
                         lines);
            return 1;
        }
        std::printf("run %d: worker %.0f ms (%d questions, longest gap %.1f ms), lftp %.0f ms\n", i,
                    run.milliseconds, static_cast<int>(messenger.Messages().size()),
                    run.longestGapMs, lftp);
        workerTimes.push_back(run.milliseconds);
        lftpTimes.push_back(lftp);
        longestGap = std::max(longestGap, run.longestGapMs);
    }
    const double worker = Median(workerTimes);
    const double lftp = Median(lftpTimes);
    std::printf("\n%s, %d entries, median of %d runs\n", FtpTestServer::KindName(config.kind),
                kFolders + kFiles, runs);
    std::printf("worker into host tree: %8.0f ms\n", worker);
    std::printf("lftp cls -1:           %8.0f ms\n", lftp);
    std::printf("ratio worker / lftp:   %8.2f (goal <= 0.5)\n", worker / lftp);
    std::printf("longest UI-thread gap between %d ms heartbeats: %.1f ms (goal < 50)\n",
                Heartbeat::kDefaultIntervalMs, longestGap);
    return 0;
}
