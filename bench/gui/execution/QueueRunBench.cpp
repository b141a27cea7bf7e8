// The queue run in the real main window (offscreen), against a loopback server:
//
//   many  2,000 files of 4 KiB as "Get" rows run by 10 workers, beside
//         `lftp -e "mirror -P10 ..."` of the same folder; then the same files as "Send"
//         rows beside `mirror -R -P10`. Same data-connection mode for both.
//   big   one 1 GiB "Get" row through the queue, beside the FTP layer's own download of
//         the same file (FtpConnection::GetFile, as the FTP benchmark measures it).
//   rows  a queue of 20,000 rows run by 10 workers (removals of names the server does not
//         have, so every row is a real server round trip); reports the longest time the
//         user-interface thread went without running a 10 ms heartbeat.
//   limit 50 MiB in four files as "Get" rows run by 4 workers under a download limit of
//         2,000 kB/s (2,048,000 bytes a second for the run, split among the four), beside
//         `lftp` mirroring the same folder with 4 connections under the same total limit.
//
// --log opens the Log pane before the run, so that its figures can be set beside a run
// with the pane hidden (the default).
//
// Every downloaded or uploaded file is compared with its source before a figure prints.
//
// Run: queue_run_bench [many|big|rows|limit] [--passive] [--log] [--server pyftpdlib|vsftpd]
// (vsftpd, the default, needs root: it logs in system accounts.)

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/ftp/FtpConnection.h"
#include "core/queue/QueueModel.h"
#include "core/settings/Ids.h"
#include "core/settings/PasswordScrambler.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SpeedLimits.h"
#include "gui/execution/QueueRunner.h"
#include "gui/main/CMainDlg.h"
#include "gui/worker/CFtpWorkerDlg.h"
#include "gui/worker/WorkerPool.h"
#include "support/BenchServer.h"
#include "support/FtpTestServer.h"
#include "support/Heartbeat.h"
#include "support/LocalFiles.h"
#include "support/Offscreen.h"
#include "support/ScriptedMessenger.h"
#include "support/TempSettings.h"

namespace {

constexpr int kFiles = 2000;
constexpr int kFileBytes = 4096;
constexpr int kWorkers = 10;

QByteArray Content(int i) {
    QByteArray data(kFileBytes, Qt::Uninitialized);
    for (int b = 0; b < kFileBytes; ++b) {
        data[b] = static_cast<char>((i * 31 + b * 7) & 0xff);
    }
    return data;
}

QString Name(int i) {
    return QStringLiteral("f%1.bin").arg(i, 5, 10, QLatin1Char('0'));
}

struct RunResult {
    double milliseconds = 0;
    double longestGapMs = 0;
    double longestGapAtMs = 0;  // when it ended, from the press of Transfer
    int success = 0;
    int failed = 0;
};

// Presses Transfer and waits, events flowing, until every row has its final status.
RunResult RunQueue(CMainDlg& dlg, int rows) {
    QueueModel& queue = dlg.Queue();
    // The window settles first (its first paint, the list's layout of the new rows), as
    // it has by the time a user presses Transfer.
    QElapsedTimer warmUp;
    warmUp.start();
    while (warmUp.elapsed() < 300) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    RunResult result;
    QEventLoop loop;
    Heartbeat heartbeat;
    // A row's status and its tooltip each announce a change: count each row once.
    QSet<QueueModel::RowId> ended;
    const auto connection = QObject::connect(
        &queue, &QAbstractItemModel::dataChanged, &loop, [&](const QModelIndex& index) {
            const QString status = queue.ItemText(index.row(), QueueModel::StatusColumn);
            const bool success = status == QLatin1String("Success");
            if (!success && status != QLatin1String("Failed")) {
                return;
            }
            if (ended.contains(queue.IdOfRow(index.row()))) {
                return;
            }
            ended.insert(queue.IdOfRow(index.row()));
            result.success += success;
            result.failed += !success;
            if (result.success + result.failed >= rows) {
                loop.quit();
            }
        });
    heartbeat.Start();
    dlg.OnCommand(Ids::kQueueTransfer);
    loop.exec();
    result.milliseconds = heartbeat.ElapsedMs();
    heartbeat.Stop();
    result.longestGapMs = heartbeat.LongestGapMs();
    result.longestGapAtMs = heartbeat.LongestGapEndMs();
    QObject::disconnect(connection);
    dlg.OnCommand(Ids::kQueueCancelTransfer);
    // Wait for the listing Cancel starts, so the next run begins with idle workers.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 60000) {
        bool busy = false;
        for (int i = 0; i < dlg.Workers().Count(); ++i) {
            busy = busy || dlg.Workers().Worker(i)->IsBusy();
        }
        if (!busy) {
            break;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    dlg.Queue().Clear();
    return result;
}

// lftp with the commands in a private script file, so no password is on a command line.
double RunLftp(const FtpTestServer& server, const QString& scriptPath, bool passive,
               const QString& command) {
    QFile script(scriptPath);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !script.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        return -1;
    }
    script.write(QStringLiteral("set ftp:passive-mode %1\nset net:max-retries 1\n"
                                "open -u %2,%3 -p %4 %5\n%6\nquit\n")
                     .arg(passive ? "on" : "off", server.User(), server.Password(),
                          QString::number(server.Port()), server.Host(), command)
                     .toUtf8());
    script.close();
    QProcess lftp;
    QElapsedTimer clock;
    clock.start();
    lftp.start(QStringLiteral("lftp"), {QStringLiteral("-f"), scriptPath});
    if (!lftp.waitForFinished(600000) || lftp.exitCode() != 0) {
        std::fprintf(stderr, "lftp failed: %s\n", lftp.readAllStandardError().constData());
        return -1;
    }
    return clock.nsecsElapsed() / 1e6;
}

bool SameFiles(const QString& folder, const std::function<QByteArray(int)>& expected) {
    for (int i = 0; i < kFiles; ++i) {
        if (ReadLocal(folder + QLatin1Char('/') + Name(i)) != expected(i)) {
            std::fprintf(stderr, "%s/%s differs\n", qPrintable(folder), qPrintable(Name(i)));
            return false;
        }
    }
    return true;
}

int Many(CMainDlg& dlg, const FtpTestServer& server, const QString& work, bool passive) {
    server.MakeDirectory(QStringLiteral("src"));
    for (int i = 0; i < kFiles; ++i) {
        server.WriteFile(QStringLiteral("src/") + Name(i), Content(i));
    }
    const QString script = work + QStringLiteral("/lftp-script");
    // Get: the queue, then lftp, each into a fresh folder.
    QDir(work).mkpath(QStringLiteral("get-ostrel"));
    std::vector<QueueItem> rows;
    for (int i = 0; i < kFiles; ++i) {
        rows.push_back(QueueItem{QStringLiteral("Pending"), QStringLiteral("Get"),
                                 work + QStringLiteral("/get-ostrel/") + Name(i),
                                 QStringLiteral("src/") + Name(i)});
    }
    dlg.Queue().AddItems(rows);
    const RunResult get = RunQueue(dlg, kFiles);
    const double lftpGet =
        RunLftp(server, script, passive, QStringLiteral("mirror -P10 src %1/get-lftp").arg(work));
    if (get.success != kFiles || lftpGet < 0 || !SameFiles(work + "/get-ostrel", Content) ||
        !SameFiles(work + "/get-lftp", Content)) {
        std::fprintf(stderr, "Get: %d of %d rows succeeded\n", get.success, kFiles);
        return 1;
    }
    // Send: local files up into two fresh host folders.
    QDir(work).mkpath(QStringLiteral("send"));
    for (int i = 0; i < kFiles; ++i) {
        WriteLocal(work + QStringLiteral("/send/") + Name(i), Content(i + 1));
    }
    server.MakeDirectory(QStringLiteral("up-ostrel"));
    rows.clear();
    for (int i = 0; i < kFiles; ++i) {
        rows.push_back(QueueItem{QStringLiteral("Pending"), QStringLiteral("Send"),
                                 work + QStringLiteral("/send/") + Name(i),
                                 QStringLiteral("up-ostrel/") + Name(i)});
    }
    dlg.Queue().AddItems(rows);
    const RunResult send = RunQueue(dlg, kFiles);
    const double lftpSend = RunLftp(server, script, passive,
                                    QStringLiteral("mirror -R -P10 %1/send up-lftp").arg(work));
    for (int i = 0; i < kFiles; ++i) {
        if (server.ReadFile(QStringLiteral("up-ostrel/") + Name(i)) != Content(i + 1) ||
            server.ReadFile(QStringLiteral("up-lftp/") + Name(i)) != Content(i + 1)) {
            std::fprintf(stderr, "upload of %s differs\n", qPrintable(Name(i)));
            return 1;
        }
    }
    if (send.success != kFiles || lftpSend < 0) {
        std::fprintf(stderr, "Send: %d of %d rows succeeded\n", send.success, kFiles);
        return 1;
    }
    std::printf("%d x %d bytes, %d workers, %s mode (all files compared)\n", kFiles, kFileBytes,
                kWorkers, passive ? "passive" : "active");
    std::printf("Get:  queue %8.0f ms  lftp mirror -P10    %8.0f ms  ratio %.2f (goal <= 1.0)\n",
                get.milliseconds, lftpGet, get.milliseconds / lftpGet);
    std::printf("Send: queue %8.0f ms  lftp mirror -R -P10 %8.0f ms  ratio %.2f (goal <= 1.0)\n",
                send.milliseconds, lftpSend, send.milliseconds / lftpSend);
    std::printf(
        "longest UI gap: Get %.1f ms (ending %.0f ms into the run), Send %.1f ms (at %.0f ms)\n",
        get.longestGapMs, get.longestGapAtMs, send.longestGapMs, send.longestGapAtMs);
    return 0;
}

int Big(CMainDlg& dlg, const FtpTestServer& server, const QString& work, bool passive) {
    constexpr qint64 kBytes = 1024LL * 1024 * 1024;
    {
        QFile big(server.LocalPath(QStringLiteral("big.bin")));
        if (!big.open(QIODevice::WriteOnly)) {
            return 1;
        }
        QByteArray block(1024 * 1024, Qt::Uninitialized);
        for (int b = 0; b < block.size(); ++b) {
            block[b] = static_cast<char>(b * 13);
        }
        for (qint64 written = 0; written < kBytes; written += block.size()) {
            block[0] = static_cast<char>(written >> 20);
            big.write(block);
        }
    }
    const QString source = server.LocalPath(QStringLiteral("big.bin"));
    auto same = [&](const QString& path) { return SameFileContent(path, source); };
    // The FTP layer alone.
    FtpConnection::Options options;
    options.passive = passive;
    FtpConnection connection(server.ServerText(), server.User(), server.Password(), options);
    HostError error;
    QElapsedTimer clock;
    clock.start();
    if (!connection.Login(&error) ||
        !connection.GetFile(connection.CurrentDirectory() + QStringLiteral("/big.bin"),
                            work + QStringLiteral("/layer.bin"), &error)) {
        std::fprintf(stderr, "FTP layer: %s\n", qPrintable(error.text));
        return 1;
    }
    const double layer = clock.nsecsElapsed() / 1e6;
    const bool layerSame = same(work + QStringLiteral("/layer.bin"));
    QFile::remove(work + QStringLiteral("/layer.bin"));
    dlg.Queue().Add(QStringLiteral("Get"), work + QStringLiteral("/queue.bin"),
                    QStringLiteral("big.bin"));
    const RunResult run = RunQueue(dlg, 1);
    if (run.success != 1 || !layerSame || !same(work + QStringLiteral("/queue.bin"))) {
        std::fprintf(stderr, "1 GiB: the copies differ or the row failed\n");
        return 1;
    }
    std::printf("1 GiB Get, %s mode (both copies compared)\n", passive ? "passive" : "active");
    std::printf("queue row %8.0f ms  FTP layer %8.0f ms  ratio %.2f (goal <= 1.1)\n",
                run.milliseconds, layer, run.milliseconds / layer);
    return 0;
}

int Rows(CMainDlg& dlg, int kRows) {
    std::vector<QueueItem> rows;
    for (int i = 0; i < kRows; ++i) {
        rows.push_back(QueueItem{QStringLiteral("Pending"), QStringLiteral("Delete"), QString(),
                                 QStringLiteral("missing/") + Name(i)});
    }
    dlg.Queue().AddItems(rows);
    const RunResult run = RunQueue(dlg, kRows);
    if (run.success + run.failed != kRows) {
        return 1;
    }
    std::printf(
        "%d rows, %d workers: %.0f ms, longest UI gap between %d ms heartbeats: %.1f ms "
        "ending %.0f ms into the run (goal <= 100)\n",
        kRows, kWorkers, run.milliseconds, Heartbeat::kDefaultIntervalMs, run.longestGapMs,
        run.longestGapAtMs);
    return 0;
}

constexpr int kLimitWorkers = 4;
constexpr int kLimitKilobytes = 2000;

int Limit(CMainDlg& dlg, const FtpTestServer& server, const QString& work, bool passive) {
    constexpr int kLimitFiles = 4;
    constexpr qint64 kFileSize = 50LL * 1024 * 1024 / kLimitFiles;
    const auto content = [](int i) {
        QByteArray data(kFileSize, Qt::Uninitialized);
        for (qint64 b = 0; b < kFileSize; ++b) {
            data[b] = static_cast<char>((i * 17 + b * 5) & 0xff);
        }
        return data;
    };
    server.MakeDirectory(QStringLiteral("lim"));
    QDir(work).mkpath(QStringLiteral("lim-ostrel"));
    std::vector<QueueItem> rows;
    for (int i = 0; i < kLimitFiles; ++i) {
        server.WriteFile(QStringLiteral("lim/") + Name(i), content(i));
        rows.push_back(QueueItem{QStringLiteral("Pending"), QStringLiteral("Get"),
                                 work + QStringLiteral("/lim-ostrel/") + Name(i),
                                 QStringLiteral("lim/") + Name(i)});
    }
    dlg.Queue().AddItems(rows);
    const RunResult run = RunQueue(dlg, kLimitFiles);
    const qint64 bytesPerSecond = qint64(kLimitKilobytes) * SpeedLimits::kBytesPerKilobyte;
    const double lftp = RunLftp(
        server, work + QStringLiteral("/lftp-script"), passive,
        QStringLiteral("set net:limit-total-rate %1:0\nmirror -P%2 lim %3/lim-lftp")
            .arg(bytesPerSecond)
            .arg(kLimitWorkers)
            .arg(work));
    for (int i = 0; i < kLimitFiles; ++i) {
        for (const char* folder : {"/lim-ostrel/", "/lim-lftp/"}) {
            if (ReadLocal(work + QLatin1String(folder) + Name(i)) != content(i)) {
                std::fprintf(stderr, "%s%s differs\n", folder, qPrintable(Name(i)));
                return 1;
            }
        }
    }
    if (run.success != kLimitFiles || lftp < 0) {
        std::fprintf(stderr, "limit: %d of %d rows succeeded\n", run.success, kLimitFiles);
        return 1;
    }
    const double expected = 1000.0 * kLimitFiles * kFileSize / bytesPerSecond;
    std::printf("50 MiB in %d files, %d workers, download limit %d kB/s, %s mode (all files "
                "compared)\n",
                kLimitFiles, kLimitWorkers, kLimitKilobytes, passive ? "passive" : "active");
    std::printf("queue %8.0f ms  lftp mirror -P%d %8.0f ms  expected %8.0f ms; queue/expected "
                "%.3f (goal 0.9 to 1.1)\n",
                run.milliseconds, kLimitWorkers, lftp, expected, run.milliseconds / expected);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    UseOffscreenUnlessChosen();
    QApplication app(argc, argv);
    QString mode = QStringLiteral("many");
    bool passive = false;
    bool log = false;
    FtpTestServer::Config config;
    config.kind = FtpTestServer::Kind::Vsftpd;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--passive")) {
            passive = true;
        } else if (arg == QLatin1String("--log")) {
            log = true;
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
    TempSettings settings;
    SettingsStore& store = settings.Store();
    store.Write(Settings::LastServer, server->ServerText());
    store.Write(Settings::LastUser, server->User());
    store.Write(Settings::LastPass, PasswordScrambler::EncodeForStore(server->Password()));
    const bool limited = mode == QLatin1String("limit");
    store.Write(Settings::Members, QString::number(limited ? kLimitWorkers : kWorkers));
    store.Write(Settings::DownloadLimit, QString::number(limited ? kLimitKilobytes : 0));
    store.Write(Settings::PassiveMode, passive ? QStringLiteral("ON") : QStringLiteral("OFF"));
    ScriptedMessenger messenger;
    CMainDlg dlg(store, messenger);
    dlg.show();
    QCoreApplication::processEvents();
    if (log) {
        dlg.OnCommand(Ids::kQueueShowLog);
    }
    std::printf("server: %s, Log pane %s\n", FtpTestServer::KindName(config.kind),
                log ? "open" : "hidden");
    int status = 1;
    if (mode == QLatin1String("big")) {
        status = Big(dlg, *server, work.path(), passive);
    } else if (limited) {
        status = Limit(dlg, *server, work.path(), passive);
    } else if (mode == QLatin1String("rows")) {
        status = Rows(dlg, qEnvironmentVariableIntValue("OSTREL_BENCH_ROWS") > 0
                               ? qEnvironmentVariableIntValue("OSTREL_BENCH_ROWS")
                               : 20000);
    } else {
        status = Many(dlg, *server, work.path(), passive);
    }
    if (!messenger.Texts().isEmpty()) {
        std::fprintf(stderr, "messages: %s\n", qPrintable(messenger.Texts().join(" | ")));
    }
    return status;
}
