// Whole-file download and upload through Ostrel's FTP layer against the `curl` command,
// both talking to the same local server, alternating, several rounds. Prints each run,
// the median ratio of wall times (Ostrel / curl, below 1.0 means Ostrel was faster) and
// the peak resident memory of the Ostrel runs. With --resume, a download cut at half and
// then resumed instead, against a whole one, beside curl's -C - given the same part. See
// docs/benchmarks.md.
//
// Each transfer runs in a child process (this program with --child), so a run's memory
// figure is that transfer's own and both sides pay for starting a process and logging in.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/ftp/FtpConnection.h"
#include "core/ftp/FtpTls.h"
#include "support/BenchServer.h"
#include "support/BenchStats.h"
#include "support/FtpTestServer.h"

extern char** environ;

namespace {

constexpr char kPasswordVariable[] = "OSTREL_BENCH_PASSWORD";
// Over TLS: the SHA-256 digest (hexadecimal) of the server's certificate, which the child
// trusts as a user answering "trust once" would, and nothing else.
constexpr char kDigestVariable[] = "OSTREL_BENCH_CERTIFICATE";

struct Run {
    double seconds = 0;
    long peakKiB = 0;
    int status = -1;
};

Run Spawn(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::perror(argv[0]);
        return run;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKiB = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool WriteBigFile(const QString& path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    // Incompressible, non-zero content: nothing along the way can take a shortcut.
    std::vector<quint64> block(1024 * 1024 / sizeof(quint64));
    std::mt19937_64 generator(42);
    for (quint64& word : block) {
        word = generator();
    }
    for (qint64 written = 0; written < bytes;) {
        const qint64 chunk = std::min<qint64>(bytes - written, 1024 * 1024);
        if (file.write(reinterpret_cast<const char*>(block.data()), chunk) != chunk) {
            return false;
        }
        block[written / (1024 * 1024) % block.size()] ^= 0x9e3779b97f4a7c15ULL;
        written += chunk;
    }
    return true;
}

// Cancels the download it watches once cutAt bytes have arrived: a transfer cut halfway.
class CutAt : public ConnectionMonitor {
public:
    CutAt(HostConnection& connection, qint64 cutAt) : connection_(connection), cutAt_(cutAt) {}
    void TransferProgress(qint64 done, qint64 total) override {
        (void)total;
        if (done >= cutAt_) {
            connection_.Cancel();
        }
    }
    void ConversationLine(LogLine::Kind kind, const QString& text) override {
        (void)kind;
        (void)text;
    }

private:
    HostConnection& connection_;
    qint64 cutAt_;
};

// --child get|put SERVER USER FROM TO passive|active
// --child cut SERVER USER FROM TO passive|active BYTES: a download cancelled after BYTES,
//   which leaves its partial file beside TO
// --child resume SERVER USER FROM TO passive|active PARTIAL: goes on from that partial file
int ChildMain(int argc, char** argv) {
    const bool cut = std::strcmp(argv[2], "cut") == 0;
    const bool resumed = std::strcmp(argv[2], "resume") == 0;
    if (argc != ((cut || resumed) ? 9 : 8)) {
        return 2;
    }
    const char* password = std::getenv(kPasswordVariable);
    FtpConnection::Options options;
    options.passive = std::strcmp(argv[7], "passive") == 0;
    const char* digest = std::getenv(kDigestVariable);
    if (digest != nullptr) {
        const QByteArray trusted = QByteArray::fromHex(digest);
        options.trustCertificate = [trusted](const ServerCertificate& certificate) {
            return certificate.sha256 == trusted;
        };
        // As after "Trust Always": the certificate is known before the first handshake.
        options.knownCertificate = [trusted](const QString&, int) { return trusted; };
    }
    FtpConnection connection(QString::fromUtf8(argv[3]), QString::fromUtf8(argv[4]),
                             QString::fromUtf8(password != nullptr ? password : ""), options);
    HostError error;
    bool ok = connection.Login(&error);
    if (ok && (cut || resumed)) {
        std::unique_ptr<CutAt> monitor;
        if (cut) {
            monitor = std::make_unique<CutAt>(connection, std::atoll(argv[8]));
            connection.SetMonitor(monitor.get());
        }
        HostResume resume;
        resume.partialPath = resumed ? QString::fromUtf8(argv[8]) : QString();
        ok = connection.ResumeGetFile(QString::fromUtf8(argv[5]), QString::fromUtf8(argv[6]),
                                      &resume, &error);
        connection.SetMonitor(nullptr);
        if (cut) {
            // The cut must have happened, and left its part behind.
            ok = !ok && error.kind == HostErrorKind::Cancelled && !resume.partialPath.isEmpty();
        }
    } else if (ok && std::strcmp(argv[2], "get") == 0) {
        ok = connection.GetFile(QString::fromUtf8(argv[5]), QString::fromUtf8(argv[6]), &error);
    } else if (ok) {
        ok = connection.PutFile(QString::fromUtf8(argv[5]), QString::fromUtf8(argv[6]), &error);
    }
    if (!ok) {
        std::fprintf(stderr, "ostrel: %ld %s\n", error.code, qPrintable(error.text));
        return 1;
    }
    return 0;
}

void Usage() {
    std::fprintf(stderr,
                 "usage: ostrel_ftp_bench [--size-mib N] [--rounds N] [--server vsftpd|pyftpdlib]\n"
                 "                        [--passive] [--tls] [--resume]\n");
}

// The temporary files a cut download of target left beside it.
QStringList PartialFiles(const QString& target) {
    const QFileInfo info(target);
    const QDir folder = info.dir();
    QStringList found;
    for (const QString& name :
         folder.entryList({"." + info.fileName() + ".ostrel-*"}, QDir::Files | QDir::Hidden)) {
        found << folder.filePath(name);
    }
    return found;
}

// Whether part holds the first bytes of whole, and at least minimum of them.
bool IsStartOf(const QString& part, const QString& whole, qint64 minimum) {
    QFile a(part);
    QFile b(whole);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() < minimum ||
        a.size() > b.size()) {
        return false;
    }
    constexpr qint64 kPiece = 4 * 1024 * 1024;
    while (!a.atEnd()) {
        const QByteArray piece = a.read(kPiece);
        if (piece.isEmpty() || b.read(piece.size()) != piece) {
            return false;
        }
    }
    return true;
}

// The resume figure: a download cut at half and then resumed, against a whole download,
// for Ostrel (its temporary file) and for curl (-C -), each going on from a copy of the part
// an Ostrel download cut on the wire left. Each phase is a fresh process with its own
// login; each file is compared with its source.
struct ResumeSetup {
    std::string self;
    std::string serverText;
    std::string user;
    std::string mode;
    std::string url;
    std::vector<std::string> curlMode;
    QString serverDown;
    QString folder;
    qint64 bytes = 0;
};

int RunResumeRounds(const ResumeSetup& setup, int rounds) {
    const QString ostrelDown = setup.folder + QStringLiteral("/down.bin");
    const QString curlDown = setup.folder + QStringLiteral("/curl-down.bin");
    const QString savedPart = setup.folder + QStringLiteral("/saved-part.bin");
    const qint64 cutAt = setup.bytes / 2;
    const auto settle = [] { ::sync(); };
    const auto clean = [&] {
        QStringList paths = PartialFiles(ostrelDown);
        paths << ostrelDown << curlDown;
        for (const QString& path : paths) {
            QFile::remove(path);
        }
    };
    std::vector<double> ostrelRatios, curlRatios;
    bool failed = false;
    const auto check = [&](bool good, const char* what) {
        if (!good) {
            std::printf("%s failed or moved a file that differs from its source\n", what);
            failed = true;
        }
    };
    // What each client runs, and where it looks for the part it goes on from (Ostrel: the
    // name its cut download gave the part, set each round; curl: the file it writes).
    struct Client {
        const char* name;
        QString target;
        QString part;
        std::vector<std::string> whole;
        std::vector<std::string> resumed;
    };
    const auto curlCommand = [&](std::initializer_list<std::string> options) {
        std::vector<std::string> command = setup.curlMode;
        command.insert(command.end(), options);
        command.push_back(setup.url + "down.bin");
        return command;
    };
    Client clients[2] = {
        {"ostrel",
         ostrelDown,
         QString(),
         {setup.self, "--child", "get", setup.serverText, setup.user, "down.bin",
          ostrelDown.toStdString(), setup.mode},
         {setup.self, "--child", "resume", setup.serverText, setup.user, "down.bin",
          ostrelDown.toStdString(), setup.mode, std::string()}},
        {"curl", curlDown, curlDown, curlCommand({"-o", curlDown.toStdString()}),
         curlCommand({"-C", "-", "-o", curlDown.toStdString()})},
    };
    for (int round = 0; round < rounds; ++round) {
        double wholeSeconds[2] = {}, resumedSeconds[2] = {};
        // The part both go on from: an Ostrel download cut on the wire, trimmed back to
        // exactly half (a cancel takes effect a little after it is asked for).
        clean();
        settle();
        const Run cut =
            Spawn({setup.self, "--child", "cut", setup.serverText, setup.user, "down.bin",
                   ostrelDown.toStdString(), setup.mode, std::to_string(cutAt)});
        const QStringList parts = PartialFiles(ostrelDown);
        const bool cutWell = cut.status == 0 && parts.size() == 1 &&
                             !QFileInfo::exists(ostrelDown) &&
                             IsStartOf(parts.value(0), setup.serverDown, cutAt);
        check(cutWell, "ostrel cut download");
        if (!cutWell) {
            break;
        }
        QFile part(parts.front());
        check(part.resize(cutAt), "trimming the part");
        QFile::remove(savedPart);
        QFile::copy(parts.front(), savedPart);
        const qint64 partBytes = QFileInfo(savedPart).size();
        clients[0].part = parts.front();
        clients[0].resumed.back() = parts.front().toStdString();
        for (int turn = 0; turn < 2; ++turn) {
            const int who = (round + turn) % 2;  // alternate who goes first
            const Client& client = clients[who];
            clean();
            settle();
            const Run whole = Spawn(client.whole);
            check(whole.status == 0 && SameFileContent(client.target, setup.serverDown),
                  (QByteArray(client.name) + " whole download").constData());
            // Both sides reach their resumed half the same way: the whole download deleted,
            // then the part copied to where the client looks for it. Memory freed or filled
            // just before a phase decides how fast this machine's page cache takes the next
            // half gigabyte, so the two must not differ in what came before.
            clean();
            QFile::copy(savedPart, client.part);
            settle();
            const Run resumed = Spawn(client.resumed);
            check(resumed.status == 0 && SameFileContent(client.target, setup.serverDown) &&
                      PartialFiles(ostrelDown).isEmpty(),
                  (QByteArray(client.name) + " resumed download").constData());
            wholeSeconds[who] = whole.seconds;
            resumedSeconds[who] = resumed.seconds;
        }
        const double ostrelWhole = wholeSeconds[0], ostrelResumed = resumedSeconds[0];
        const double curlWhole = wholeSeconds[1], curlResumed = resumedSeconds[1];
        if (ostrelWhole > 0 && ostrelResumed > 0) {
            ostrelRatios.push_back(ostrelResumed / ostrelWhole);
        }
        if (curlWhole > 0 && curlResumed > 0) {
            curlRatios.push_back(curlResumed / curlWhole);
        }
        std::printf(
            "round %d: cut after %.1f MiB | ostrel whole %.3f s, resumed %.3f s (%.3f) | curl "
            "whole %.3f s, resumed %.3f s (%.3f)\n",
            round + 1, partBytes / 1048576.0, ostrelWhole, ostrelResumed,
            ostrelWhole > 0 ? ostrelResumed / ostrelWhole : 0.0, curlWhole, curlResumed,
            curlWhole > 0 ? curlResumed / curlWhole : 0.0);
        std::fflush(stdout);
    }
    clean();
    QFile::remove(savedPart);
    if (!ostrelRatios.empty() && !curlRatios.empty()) {
        std::printf("median resumed/whole wall-time ratio: ostrel %.3f, curl %.3f\n",
                    Median(ostrelRatios), Median(curlRatios));
    }
    if (failed) {
        std::printf("SOME TRANSFERS FAILED: the figures above are not valid\n");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) {
        return ChildMain(argc, argv);
    }
    qint64 sizeMiB = 1024;
    int rounds = 5;
    bool passive = false;
    bool tls = false;
    bool resume = false;
    FtpTestServer::Kind kind =
        geteuid() == 0 ? FtpTestServer::Kind::Vsftpd : FtpTestServer::Kind::Pyftpdlib;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--size-mib" && i + 1 < argc) {
            sizeMiB = std::atoll(argv[++i]);
        } else if (option == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (option == "--server" && i + 1 < argc) {
            kind = std::string(argv[++i]) == "pyftpdlib" ? FtpTestServer::Kind::Pyftpdlib
                                                         : FtpTestServer::Kind::Vsftpd;
        } else if (option == "--passive") {
            passive = true;
        } else if (option == "--tls") {
            tls = true;
        } else if (option == "--resume") {
            resume = true;
        } else {
            Usage();
            return 2;
        }
    }
    // Over TLS Ostrel's data connections are passive (and curl 7.88 cannot do TLS on an
    // active one): both sides run passive.
    passive = passive || tls;
    QCoreApplication app(argc, argv);

    FtpTestServer::Config config;
    config.kind = kind;
    // Both kinds then refuse a login or a data connection in clear.
    config.tls = tls ? FtpTestServer::Tls::Required : FtpTestServer::Tls::None;
    auto server = StartBenchServer(config);
    if (!server) {
        return 1;
    }
    QTemporaryDir local;
    const qint64 bytes = sizeMiB * 1024 * 1024;
    std::printf("server %s on %s, file %lld MiB, %d rounds, %s mode%s%s\n",
                FtpTestServer::KindName(kind), qPrintable(server->ServerText()),
                static_cast<long long>(sizeMiB), rounds, passive ? "passive" : "active",
                tls ? ", TLS (Ostrel ftpes://, curl --ssl-reqd)" : "",
                resume ? ", downloads cut at half and resumed" : "");
    std::fflush(stdout);
    if (!WriteBigFile(server->LocalPath("down.bin"), bytes) ||
        (!resume && !WriteBigFile(local.filePath("up.bin"), bytes))) {
        std::fprintf(stderr, "cannot write the test files\n");
        return 1;
    }
    // Both sides read the password from files or the environment, never the command line.
    const QString netrc = local.filePath("netrc");
    {
        QFile file(netrc);
        file.open(QIODevice::WriteOnly);
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(QStringLiteral("machine %1 login %2 password %3\n")
                       .arg(server->Host(), server->User(), server->Password())
                       .toUtf8());
    }
    setenv(kPasswordVariable, server->Password().toUtf8().constData(), 1);
    if (tls) {
        setenv(kDigestVariable, server->CertificateDigest().toHex().constData(), 1);
    }

    const std::string self = "/proc/self/exe";
    const std::string serverText =
        ((tls ? QStringLiteral("ftpes://") : QString()) + server->ServerText()).toStdString();
    const std::string url = QStringLiteral("ftp://%1/").arg(server->ServerText()).toStdString();
    const std::string mode = passive ? "passive" : "active";
    const std::string localDown = local.filePath("down.bin").toStdString();
    const std::string localUp = local.filePath("up.bin").toStdString();
    std::vector<std::string> curlMode = {"curl", "-sS", "--netrc-file", netrc.toStdString()};
    if (!passive) {
        curlMode.insert(curlMode.end(), {"-P", "-"});
    }
    if (tls) {
        // curl checks the certificate against the one the server was given.
        curlMode.insert(curlMode.end(),
                        {"--ssl-reqd", "--cacert", server->CertificatePath().toStdString()});
    }
    // What moved must be the whole file, byte for byte, before its time counts.
    const auto same = [](const std::string& a, const std::string& b) {
        return SameFileContent(QString::fromStdString(a), QString::fromStdString(b));
    };
    const std::string serverDown = server->LocalPath("down.bin").toStdString();
    const std::string serverUp = server->LocalPath("up.bin").toStdString();
    if (resume) {
        ResumeSetup setup;
        setup.self = self;
        setup.serverText = serverText;
        setup.user = server->User().toStdString();
        setup.mode = mode;
        setup.url = url;
        setup.curlMode = curlMode;
        setup.serverDown = server->LocalPath("down.bin");
        setup.folder = local.path();
        setup.bytes = bytes;
        return RunResumeRounds(setup, rounds);
    }

    // Each timed run starts with nothing of an earlier run still to be written to disk:
    // a gigabyte of dirty pages flushed in the middle of the next run would charge that
    // run, whichever client it is, for the one before.
    const auto settle = [] { ::sync(); };

    std::vector<double> getRatios, putRatios;
    long ostrelPeak = 0, curlPeak = 0;
    bool failed = false;
    for (int round = 0; round < rounds; ++round) {
        Run get[2], put[2];  // [0] Ostrel, [1] curl
        for (int turn = 0; turn < 2; ++turn) {
            const int who = (round + turn) % 2;  // alternate who goes first
            QFile::remove(QString::fromStdString(localDown));
            settle();
            if (who == 0) {
                get[0] = Spawn({self, "--child", "get", serverText, server->User().toStdString(),
                                "down.bin", localDown, mode});
            } else {
                std::vector<std::string> command = curlMode;
                command.insert(command.end(), {"-o", localDown, url + "down.bin"});
                get[1] = Spawn(command);
            }
            if (!same(localDown, serverDown)) {
                get[who].status = -2;
            }
        }
        for (int turn = 0; turn < 2; ++turn) {
            const int who = (round + turn) % 2;
            QFile::remove(server->LocalPath("up.bin"));
            settle();
            if (who == 0) {
                put[0] = Spawn({self, "--child", "put", serverText, server->User().toStdString(),
                                localUp, "up.bin", mode});
            } else {
                std::vector<std::string> command = curlMode;
                command.insert(command.end(), {"-T", localUp, url + "up.bin"});
                put[1] = Spawn(command);
            }
            if (!same(localUp, serverUp)) {
                put[who].status = -2;
            }
        }
        const char* names[] = {"ostrel get", "curl get", "ostrel put", "curl put"};
        int index = 0;
        for (const Run& run : {get[0], get[1], put[0], put[1]}) {
            if (run.status != 0) {
                std::printf("%s failed (%s)\n", names[index],
                            run.status == -2 ? "the file differs" : "exit status");
                failed = true;
            }
            ++index;
        }
        getRatios.push_back(get[0].seconds / get[1].seconds);
        putRatios.push_back(put[0].seconds / put[1].seconds);
        ostrelPeak = std::max({ostrelPeak, get[0].peakKiB, put[0].peakKiB});
        curlPeak = std::max({curlPeak, get[1].peakKiB, put[1].peakKiB});
        std::printf(
            "round %d: get ostrel %.3f s curl %.3f s (%.3f) | put ostrel %.3f s curl %.3f s "
            "(%.3f)\n",
            round + 1, get[0].seconds, get[1].seconds, getRatios.back(), put[0].seconds,
            put[1].seconds, putRatios.back());
        std::fflush(stdout);
    }
    std::printf("median wall-time ratio ostrel/curl: download %.3f, upload %.3f\n",
                Median(getRatios), Median(putRatios));
    std::printf("peak resident memory: ostrel %.1f MiB, curl %.1f MiB\n", ostrelPeak / 1024.0,
                curlPeak / 1024.0);
    if (failed) {
        std::printf("SOME TRANSFERS FAILED: the figures above are not valid\n");
        return 1;
    }
    return 0;
}
