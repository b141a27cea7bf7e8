// The queue run in the real main window (offscreen), against a loopback server:
//
//   many  2,000 files of 4 KiB fetched ("Get") and then sent ("Send") by 10 workers. Each
//         Ostrel run is a fresh process: its window opens a session file through
//         File > Open (server, account, mode and the 2,000 rows) and Transfer is pressed,
//         either at once (the clock includes the logins the Open began) or once every
//         worker is logged in. Beside it, from the same run, lftp handed the same names
//         (ten background mget/mput jobs, ten connections) and `mirror -P10` (which lists
//         the folder itself). Alternating rounds, medians; same data-connection mode.
//   big   one 1 GiB "Get" row through the queue, beside the FTP layer's own download of
//         the same file (FtpConnection::GetFile, as the FTP benchmark measures it).
//   rows  a queue of 20,000 rows run by 10 workers (removals of names the server does not
//         have, so every row is a real server round trip); reports the longest time the
//         user-interface thread went without running a 10 ms heartbeat.
//   limit 50 MiB in four files as "Get" rows run by 4 workers under a download limit of
//         2,000 kB/s (2,048,000 bytes a second for the run, split among the four), beside
//         `lftp` mirroring the same folder with 4 connections under the same total limit.
//
// many also runs against OpenSSH's sshd (--server sshd, root): the session names an
// sftp:// server, lftp opens the same sftp:// URL, and both meet the host key in the
// known_hosts of one private home.
//
// --log opens the Log pane before the run, so that its figures can be set beside a run
// with the pane hidden (the default).
//
// Every downloaded or uploaded file is compared with its source before a figure prints.
//
// Run: queue_run_bench [many|big|rows|limit] [--passive] [--rounds N] [--log]
//                       [--server pyftpdlib|vsftpd|sshd]
// (vsftpd, the default, needs root: it logs in system accounts.)

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "core/ftp/FtpConnection.h"
#include "core/queue/QueueModel.h"
#include "core/settings/Ids.h"
#include "core/settings/PasswordScrambler.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SpeedLimits.h"
#include "core/worker/FtpWorkerContext.h"
#include "gui/execution/QueueRunner.h"
#include "gui/main/CMainDlg.h"
#include "gui/session/SessionCommands.h"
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
#include "support/SshTestServer.h"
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
    double firstMs = -1;  // the first row "Success", from the press of Transfer
    double longestGapMs = 0;
    double longestGapAtMs = 0;  // when it ended, from the press of Transfer
    int success = 0;
    int failed = 0;
};

// Presses Transfer and waits, events flowing, until every row has its final status.
RunResult RunQueue(CMainDlg& dlg, int rows, int settleMs = 300) {
    QueueModel& queue = dlg.Queue();
    // The window settles first (its first paint, the list's layout of the new rows), as
    // it has by the time a user presses Transfer.
    WaitInEventLoop([] { return false; }, settleMs);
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
            if (success && result.firstMs < 0) {
                result.firstMs = heartbeat.ElapsedMs();
            }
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
    WaitInEventLoop(
        [&dlg] {
            for (int i = 0; i < dlg.Workers().Count(); ++i) {
                if (dlg.Workers().Worker(i)->IsBusy()) {
                    return false;
                }
            }
            return true;
        },
        60000);
    // A row that did not end "Success" says why, so a failed round can be read.
    for (int row = 0, shown = 0; row < dlg.Queue().ItemCount() && shown < 5; ++row) {
        const QString status = dlg.Queue().ItemText(row, QueueModel::StatusColumn);
        if (status != QLatin1String("Success")) {
            std::fprintf(stderr, "row %d: %s %s\n", row, qPrintable(status),
                         qPrintable(dlg.Queue().ToolTip(row)));
            ++shown;
        }
    }
    dlg.Queue().Clear();
    return result;
}

// The home both Ostrel's processes and lftp run with (for SFTP: its .ssh/known_hosts
// lists the server's key); empty: the user's own.
QString gHome;

QProcessEnvironment PeerEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!gHome.isEmpty()) {
        environment.insert(QStringLiteral("HOME"), gHome);
        environment.remove(QStringLiteral("SSH_AUTH_SOCK"));
    }
    return environment;
}

// lftp's "open" line for a server, and what goes before it.
QString LftpOpen(const FtpTestServer& server, bool passive) {
    return LftpFtpOpen(server, passive);
}
QString LftpOpen(const SshTestServer& server, bool) {
    // ssh finds ~/.ssh through the password database, not HOME: name the file.
    return QStringLiteral(
               "set sftp:connect-program \"ssh -a -x -o UserKnownHostsFile=%1/.ssh/known_hosts\"\n"
               "open -u %2,%3 -p %4 sftp://127.0.0.1\n")
        .arg(gHome, server.User(), server.Password(), QString::number(server.Port()));
}

// lftp on either kind of server, one try per connection.
template <typename Server>
double RunLftpOn(const Server& server, const QString& scriptPath, bool passive,
                 const QString& command) {
    return RunLftpScript(scriptPath,
                         QStringLiteral("set net:max-retries 1\n") + LftpOpen(server, passive) +
                             command + QStringLiteral("\nquit\n"),
                         PeerEnvironment());
}

// lftp handed the names, as the queue is: ten background jobs (ten connections), each
// with a tenth of the files, and "wait all". verb is "mget" or "mput".
QString LftpNamedJobs(const QString& verb, const QString& target, const QStringList& sources) {
    QString commands;
    const qsizetype slice = (sources.size() + kWorkers - 1) / kWorkers;
    for (qsizetype first = 0; first < sources.size(); first += slice) {
        commands += verb + QStringLiteral(" -O ") + target + QLatin1Char(' ') +
                    sources.mid(first, slice).join(QLatin1Char(' ')) + QStringLiteral(" &\n");
    }
    return commands + QStringLiteral("wait all");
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

// A fresh folder (local, or the server's through its local path).
bool FreshFolder(const QString& path) {
    QDir(path).removeRecursively();
    return QDir().mkpath(path);
}

// ------------------------------------------------------------------ the Ostrel process

// What the child measured: from the Transfer command to the last row, and to the first.
struct ChildResult {
    double milliseconds = -1;
    double firstMs = -1;
    double longestGapMs = 0;
};

// One phase in a fresh Ostrel process: a main window with its own settings opens the
// session file through File > Open (the file names the server, the account and the rows;
// opening it connects), then Transfer is pressed. The data connection mode is a program
// setting, not a session one, so the child's own settings carry it. cold: at once, so the clock
// includes the logins the Open began; ready: once every worker is logged in and the
// window has settled.
int ChildMain(const QString& sessionPath, bool ready, bool log, bool passive) {
    TempSettings settings;
    SettingsStore& store = settings.Store();
    store.Write(Settings::Members, QString::number(kWorkers));
    store.Write(Settings::PassiveMode, passive ? QStringLiteral("ON") : QStringLiteral("OFF"));
    ScriptedMessenger messenger;
    CMainDlg dlg(store, messenger);
    dlg.Sessions().SetFileDialog([&](SessionCommands::FileDialogKind) { return sessionPath; });
    dlg.show();
    QCoreApplication::processEvents();
    if (log) {
        dlg.OnCommand(Ids::kQueueShowLog);
    }
    QAction* open = dlg.MenuBar()->findChild<QAction*>(QString::number(Ids::kOpenSession));
    if (open == nullptr) {
        std::fprintf(stderr, "no File > Open\n");
        return 1;
    }
    open->trigger();
    const int rows = dlg.Queue().ItemCount();
    if (ready && !WaitInEventLoop(
                     [&dlg] {
                         for (int i = 0; i < dlg.Workers().Count(); ++i) {
                             const CFtpWorkerDlg* worker = dlg.Workers().Worker(i);
                             if (worker->IsBusy() || !worker->Context().connected) {
                                 return false;
                             }
                         }
                         return true;
                     },
                     60000)) {
        std::fprintf(stderr, "the workers did not log in\n");
        return 1;
    }
    const RunResult run = RunQueue(dlg, rows, ready ? 300 : 0);
    if (!messenger.Texts().isEmpty()) {
        std::fprintf(stderr, "messages: %s\n", qPrintable(messenger.Texts().join(" | ")));
    }
    std::printf("RESULT %.1f %.1f %.1f %d\n", run.milliseconds, run.firstMs, run.longestGapMs,
                run.success);
    return run.success == rows ? 0 : 1;
}

ChildResult RunChild(const QString& sessionPath, bool ready, bool log, bool passive) {
    QProcess child;
    child.setProcessEnvironment(PeerEnvironment());
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), sessionPath,
                 ready ? QStringLiteral("ready") : QStringLiteral("cold"),
                 log ? QStringLiteral("log") : QStringLiteral("hidden"),
                 passive ? QStringLiteral("passive") : QStringLiteral("active")});
    ChildResult result;
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0) {
        // A crash, a hang or a failed start prints nothing of its own: say which it was.
        if (child.exitStatus() == QProcess::CrashExit || child.error() != QProcess::UnknownError) {
            std::fprintf(stderr, "the Ostrel run did not end well: %s\n",
                         qPrintable(child.errorString()));
        }
        return result;
    }
    const QByteArray output = child.readAllStandardOutput();
    if (!output.contains("RESULT ")) {
        std::fprintf(stderr, "the Ostrel run printed no result: %s\n", output.constData());
    }
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith("RESULT ")) {
            const QList<QByteArray> fields = line.split(' ');
            result.milliseconds = fields.value(1).toDouble();
            result.firstMs = fields.value(2).toDouble();
            result.longestGapMs = fields.value(3).toDouble();
        }
    }
    return result;
}

// A session file as the program writes one: the connection's settings, then the rows.
template <typename Server>
bool WriteSession(const QString& path, const Server& server, const QString& action,
                  const QStringList& clientNames, const QStringList& hostNames) {
    QByteArray text = "//  Ostrel Session File\r\n";
    const auto setting = [&](const char* name, const QString& value) {
        text += QByteArray("|SETTINGS|Settings|") + name + '|' + value.toUtf8() + "\r\n";
    };
    setting("LastServer", server.ServerText());
    setting("LastUser", server.User());
    setting("LastPass", PasswordScrambler::EncodeForStore(server.Password()));
    for (qsizetype i = 0; i < clientNames.size(); ++i) {
        text += (action + QLatin1Char('|') + clientNames[i] + QLatin1Char('|') + hostNames[i])
                    .toUtf8() +
                "\r\n";
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) &&
           file.write(text) == text.size();
}

struct PhaseFigures {
    std::vector<double> cold, ready, first, firstReady, named, mirror, gap;
    std::vector<double> coldRatio, readyRatio, mirrorColdRatio, mirrorReadyRatio;
};

void PrintPhase(const char* name, const PhaseFigures& f) {
    std::printf(
        "%s: Ostrel from the keystroke %6.0f ms, workers logged in %6.0f ms; "
        "lftp handed the names %6.0f ms, lftp mirror -P10 %6.0f ms\n",
        name, Median(f.cold), Median(f.ready), Median(f.named), Median(f.mirror));
    std::printf("  ratio to lftp handed the names: keystroke %.2f, logged in %.2f\n",
                Median(f.coldRatio), Median(f.readyRatio));
    std::printf(
        "  ratio to mirror -P10: keystroke %.2f (goal <= 0.8), logged in %.2f "
        "(goal <= 0.7)\n",
        Median(f.mirrorColdRatio), Median(f.mirrorReadyRatio));
    std::printf(
        "  first file whole after the keystroke: %.0f ms, logged in %.0f ms "
        "(goal <= 50); longest UI gap %.0f ms\n",
        Median(f.first), Median(f.firstReady), *std::max_element(f.gap.begin(), f.gap.end()));
}

template <typename Server>
int Many(const Server& server, const QString& work, bool passive, int rounds, bool log,
         const char* connections) {
    server.MakeDirectory(QStringLiteral("src"));
    QStringList getClient, getHost, sendClient, sendHost, lftpGetSources, lftpSendSources;
    QDir(work).mkpath(QStringLiteral("send"));
    for (int i = 0; i < kFiles; ++i) {
        server.WriteFile(QStringLiteral("src/") + Name(i), Content(i));
        WriteLocal(work + QStringLiteral("/send/") + Name(i), Content(i + 1));
        getClient << work + QStringLiteral("/get-ostrel/") + Name(i);
        getHost << QStringLiteral("src/") + Name(i);
        sendClient << work + QStringLiteral("/send/") + Name(i);
        sendHost << QStringLiteral("up-ostrel/") + Name(i);
        lftpGetSources << QStringLiteral("src/") + Name(i);
        lftpSendSources << work + QStringLiteral("/send/") + Name(i);
    }
    const QString getSession = work + QStringLiteral("/get.xfr");
    const QString sendSession = work + QStringLiteral("/send.xfr");
    if (!WriteSession(getSession, server, QStringLiteral("Get"), getClient, getHost) ||
        !WriteSession(sendSession, server, QStringLiteral("Send"), sendClient, sendHost)) {
        std::fprintf(stderr, "cannot write the session files\n");
        return 1;
    }
    const QString script = work + QStringLiteral("/lftp-script");
    const auto sameUploads = [&](const QString& folder) {
        for (int i = 0; i < kFiles; ++i) {
            if (server.ReadFile(folder + QLatin1Char('/') + Name(i)) != Content(i + 1)) {
                std::fprintf(stderr, "upload %s/%s differs\n", qPrintable(folder),
                             qPrintable(Name(i)));
                return false;
            }
        }
        return true;
    };
    // The server's folders are made through it, so they belong to its account.
    const auto freshHostFolder = [&](const QString& name) {
        QDir(server.LocalPath(name)).removeRecursively();
        return server.MakeDirectory(name);
    };
    PhaseFigures get, send;
    const auto runOstrel = [&](const QString& session, bool ready, PhaseFigures& figures) {
        const ChildResult r = RunChild(session, ready, log, passive);
        (ready ? figures.ready : figures.cold).push_back(r.milliseconds);
        (ready ? figures.firstReady : figures.first).push_back(r.firstMs);
        figures.gap.push_back(r.longestGapMs);
        return r.milliseconds;
    };
    for (int round = 0; round < rounds; ++round) {
        // Each of the four ways runs once per phase; the order turns every round.
        for (int step = 0; step < 4; ++step) {
            const int way = (step + round) % 4;
            // Get.
            const QString getTarget =
                work + (way < 2 ? QStringLiteral("/get-ostrel") : QStringLiteral("/get-lftp"));
            if (!FreshFolder(getTarget)) {
                return 1;
            }
            SettleBeforeRun();
            double figure = -1;
            if (way < 2) {
                figure = runOstrel(getSession, way == 1, get);
            } else if (way == 2) {
                figure =
                    RunLftpOn(server, script, passive,
                              LftpNamedJobs(QStringLiteral("mget"), getTarget, lftpGetSources));
                get.named.push_back(figure);
            } else {
                figure = RunLftpOn(server, script, passive,
                                   QStringLiteral("mirror -P10 src %1").arg(getTarget));
                get.mirror.push_back(figure);
            }
            if (figure < 0 || !SameFiles(getTarget, Content)) {
                std::fprintf(stderr, "Get, way %d, round %d failed\n", way, round);
                return 1;
            }
            // Send.
            const QString sendTarget =
                way < 2 ? QStringLiteral("up-ostrel") : QStringLiteral("up-lftp");
            if (!freshHostFolder(sendTarget)) {
                return 1;
            }
            SettleBeforeRun();
            if (way < 2) {
                figure = runOstrel(sendSession, way == 1, send);
            } else if (way == 2) {
                figure =
                    RunLftpOn(server, script, passive,
                              LftpNamedJobs(QStringLiteral("mput"), sendTarget, lftpSendSources));
                send.named.push_back(figure);
            } else {
                figure =
                    RunLftpOn(server, script, passive,
                              QStringLiteral("mirror -R -P10 %1/send %2").arg(work, sendTarget));
                send.mirror.push_back(figure);
            }
            if (figure < 0 || !sameUploads(sendTarget)) {
                std::fprintf(stderr, "Send, way %d, round %d failed\n", way, round);
                return 1;
            }
        }
        for (PhaseFigures* f : {&get, &send}) {
            f->coldRatio.push_back(f->cold.back() / f->named.back());
            f->readyRatio.push_back(f->ready.back() / f->named.back());
            f->mirrorColdRatio.push_back(f->cold.back() / f->mirror.back());
            f->mirrorReadyRatio.push_back(f->ready.back() / f->mirror.back());
        }
        std::printf(
            "round %d: Get %.0f / %.0f ms (Ostrel keystroke / logged in), lftp %.0f / "
            "%.0f ms (names / mirror); Send %.0f / %.0f, lftp %.0f / %.0f\n",
            round + 1, get.cold.back(), get.ready.back(), get.named.back(), get.mirror.back(),
            send.cold.back(), send.ready.back(), send.named.back(), send.mirror.back());
        std::fflush(stdout);
    }
    std::printf("%d x %d bytes, %d workers, %s, %d rounds, medians (all files compared)\n", kFiles,
                kFileBytes, kWorkers, connections, rounds);
    PrintPhase("Get ", get);
    PrintPhase("Send", send);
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
    const double lftp =
        RunLftpOn(server, work + QStringLiteral("/lftp-script"), passive,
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
    std::printf(
        "50 MiB in %d files, %d workers, download limit %d kB/s, %s mode (all files "
        "compared)\n",
        kLimitFiles, kLimitWorkers, kLimitKilobytes, passive ? "passive" : "active");
    std::printf(
        "queue %8.0f ms  lftp mirror -P%d %8.0f ms  expected %8.0f ms; queue/expected "
        "%.3f (goal 0.9 to 1.1)\n",
        run.milliseconds, kLimitWorkers, lftp, expected, run.milliseconds / expected);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    UseOffscreenUnlessChosen();
    QApplication app(argc, argv);
    if (argc >= 6 && QLatin1String(argv[1]) == QLatin1String("--child")) {
        return ChildMain(QString::fromLocal8Bit(argv[2]),
                         QLatin1String(argv[3]) == QLatin1String("ready"),
                         QLatin1String(argv[4]) == QLatin1String("log"),
                         QLatin1String(argv[5]) == QLatin1String("passive"));
    }
    QString mode = QStringLiteral("many");
    bool passive = false;
    bool log = false;
    bool sshd = false;
    int rounds = 5;
    FtpTestServer::Config config;
    config.kind = FtpTestServer::Kind::Vsftpd;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--passive")) {
            passive = true;
        } else if (arg == QLatin1String("--log")) {
            log = true;
        } else if (arg == QLatin1String("--rounds") && i + 1 < argc) {
            rounds = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
        } else if (arg == QLatin1String("--server") && i + 1 < argc &&
                   QLatin1String(argv[i + 1]) == QLatin1String("sshd")) {
            sshd = true;
            ++i;
        } else if (arg == QLatin1String("--server") && i + 1 < argc) {
            config.kind = QLatin1String(argv[++i]) == QLatin1String("pyftpdlib")
                              ? FtpTestServer::Kind::Pyftpdlib
                              : FtpTestServer::Kind::Vsftpd;
        } else {
            mode = arg;
        }
    }
    QTemporaryDir work;
    if (sshd) {
        if (mode != QLatin1String("many")) {
            std::fprintf(stderr, "only \"many\" runs against sshd\n");
            return 2;
        }
        QString whyNot;
        const auto sshServer = SshTestServer::Start({}, &whyNot);
        if (!sshServer) {
            std::fprintf(stderr, "sshd: %s\n", qPrintable(whyNot));
            return 1;
        }
        gHome = work.filePath(QStringLiteral("home"));
        if (!QDir().mkpath(gHome + QStringLiteral("/.ssh")) ||
            !WriteLocal(gHome + QStringLiteral("/.ssh/known_hosts"),
                        sshServer->KnownHostsLine() + '\n')) {
            return 1;
        }
        std::printf("server: sshd (SFTP), Log pane %s\n", log ? "open" : "hidden");
        return Many(*sshServer, work.path(), false, rounds, log,
                    "SFTP (goal: at most 1.0 of mirror -P10)");
    }
    auto server = StartBenchServer(config);
    if (!server) {
        return 1;
    }
    if (mode == QLatin1String("many")) {
        std::printf("server: %s, Log pane %s\n", FtpTestServer::KindName(config.kind),
                    log ? "open" : "hidden");
        return Many(*server, work.path(), passive, rounds, log,
                    passive ? "passive mode" : "active mode");
    }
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
    }
    if (!messenger.Texts().isEmpty()) {
        std::fprintf(stderr, "messages: %s\n", qPrintable(messenger.Texts().join(" | ")));
    }
    return status;
}
