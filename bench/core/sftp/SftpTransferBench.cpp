// Ostrel's SFTP connection against OpenSSH's sftp, side by side in one run, on the same
// loopback sshd (tests/support/SshTestServer): a large file down and up, and a folder of
// many entries listed. Both log in with the same key; every run starts from nothing (a
// new connection, a new sftp process), so the login is part of what is timed. Every
// moved file is compared with its source before a figure is printed.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "core/sftp/SftpConnection.h"
#include "support/BenchStats.h"
#include "support/SshTestServer.h"

namespace {

// Defaults that main's flags override; sizeMiB becomes bytes by a shift of 20, and entries is both
// how many files Prepare creates under "many" and the count each listing must reach.
struct Settings {
    qint64 sizeMiB = 1024;
    int rounds = 3;
    int entries = 20000;
};

// Unequal sizes are refused before any reading, so the loop only compares reads of equal length;
// two empty files compare equal because the loop never runs.
bool SameContent(const QString& a, const QString& b) {
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) ||
        first.size() != second.size()) {
        return false;
    }
    while (!first.atEnd()) {
        if (first.read(1 << 20) != second.read(1 << 20)) {
            return false;
        }
    }
    return true;
}

bool WriteRandomFile(const QString& path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    // A fixed seed gives every run the same bytes, while refilling the piece on each pass keeps
    // one MiB from repeating the previous one.
    QRandomGenerator generator(20261213);
    std::vector<quint32> piece(1 << 18);  // 1 MiB
    for (qint64 done = 0; done < bytes; done += 1 << 20) {
        generator.fillRange(piece.data(), piece.size());
        // The last piece is cut to what is left: 2.5 MiB writes 1, 1, then 0.5 MiB; zero bytes
        // leaves an empty file.
        const qint64 count = std::min<qint64>(1 << 20, bytes - done);
        if (file.write(reinterpret_cast<const char*>(piece.data()), count) != count) {
            return false;
        }
    }
    return true;
}

class Bench {
public:
    Bench(SshTestServer& server, const Settings& settings)
        : server_(server), settings_(settings) {}

    // Must run before any timed method, since it sets key_, knownHosts_ and source_, which OpenSsh
    // and OstrelPut read; the key lands in the same ssh folder that Connection() hands to
    // SftpConnection, so both clients use one key.
    bool Prepare() {
        const QString ssh = client_.filePath(QStringLiteral("ssh"));
        QDir().mkpath(ssh);
        key_ = ssh + QStringLiteral("/id_ed25519");
        QFile::copy(server_.PlainKey(), key_);
        QFile::copy(server_.PlainKey() + QStringLiteral(".pub"), key_ + QStringLiteral(".pub"));
        knownHosts_ = ssh + QStringLiteral("/known_hosts");
        QFile known(knownHosts_);
        // sftp is pointed at this file through UserKnownHostsFile, so it is given the server's
        // host key.
        if (!known.open(QIODevice::WriteOnly) || known.write(server_.KnownHostsLine() + '\n') < 0) {
            return false;
        }
        known.close();
        source_ = client_.filePath(QStringLiteral("source.bin"));
        std::printf("Writing a %lld MiB file of random bytes...\n", settings_.sizeMiB);
        // The shift turns MiB into bytes (1024 becomes 1 GiB); the same source is then copied into
        // the server's tree as big.bin.
        if (!WriteRandomFile(source_, settings_.sizeMiB << 20) ||
            !QFile::copy(source_, server_.LocalPath(QStringLiteral("big.bin")))) {
            return false;
        }
        ::chown(QFile::encodeName(server_.LocalPath(QStringLiteral("big.bin"))).constData(),
                OwnerOf(server_.Home()), GroupOf(server_.Home()));
        server_.MakeDirectory(QStringLiteral("many"));
        for (int i = 0; i < settings_.entries; ++i) {
            // The field width pads to five digits, so entry 42 is entry-00042.txt; it is a minimum
            // width, so past 99999 names just grow.
            server_.WriteFile(QStringLiteral("many/entry-%1.txt").arg(i, 5, 10, QLatin1Char('0')), "x");
        }
        return true;
    }

    // Seconds from nothing to the file whole, or a negative value when it failed.
    double OstrelGet(const QString& target) {
        // The clock starts before the connection exists, so connecting and logging in are part of
        // the figure, as they are for the sftp process.
        QElapsedTimer clock;
        clock.start();
        auto connection = Connection();
        HostError error;
        if (!connection->Login(&error) ||
            !connection->GetFile(QStringLiteral("big.bin"), target, &error)) {
            std::printf("  Ostrel get failed: %s\n", qPrintable(error.text));
            return -1;
        }
        return clock.nsecsElapsed() / 1e9;
    }
    double OstrelPut(const QString& name) {
        QElapsedTimer clock;
        clock.start();
        auto connection = Connection();
        HostError error;
        if (!connection->Login(&error) || !connection->PutFile(source_, name, &error)) {
            std::printf("  Ostrel put failed: %s\n", qPrintable(error.text));
            return -1;
        }
        return clock.nsecsElapsed() / 1e9;
    }
    double OstrelList(qsizetype* count) {
        QElapsedTimer clock;
        clock.start();
        auto connection = Connection();
        HostError error;
        HostListing listing;
        if (!connection->Login(&error) ||
            !connection->List(QStringLiteral("many"), &listing, &error)) {
            std::printf("  Ostrel list failed: %s\n", qPrintable(error.text));
            return -1;
        }
        *count = static_cast<qsizetype>(listing.size());
        // Handed back for main to compare with settings.entries exactly.
        return clock.nsecsElapsed() / 1e9;
    }
    // OpenSSH's sftp with a batch of one command; its standard output in output.
    double OpenSsh(const QByteArray& command, QByteArray* output = nullptr) {
        // One batch file is reused; truncating it means each call runs exactly its own single
        // command.
        const QString batch = client_.filePath(QStringLiteral("batch"));
        QFile file(batch);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(command + '\n') < 0) {
            return -1;
        }
        file.close();
        QElapsedTimer clock;
        // Started after the batch file is written, so only the sftp process, including its login,
        // is timed.
        clock.start();
        QProcess sftp;
        sftp.start(QStringLiteral("sftp"),
                   {QStringLiteral("-q"), QStringLiteral("-b"), batch, QStringLiteral("-i"), key_,
                    QStringLiteral("-o"), QStringLiteral("IdentitiesOnly=yes"),
                    QStringLiteral("-o"), QStringLiteral("UserKnownHostsFile=") + knownHosts_,
                    QStringLiteral("-P"), QString::number(server_.Port()),
                    server_.User() + QStringLiteral("@127.0.0.1")});
        // A timeout of -1 waits without limit, so a stalled sftp stalls the bench rather than
        // producing a figure.
        sftp.waitForFinished(-1);
        // Read before collecting output, so copying stdout is not charged to sftp.
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (output != nullptr) {
            *output = sftp.readAllStandardOutput();
        }
        // A crash or non-zero exit returns -1, the same failure value as the Ostrel methods, which
        // main's greater-than-zero checks reject.
        if (sftp.exitStatus() != QProcess::NormalExit || sftp.exitCode() != 0) {
            std::printf("  sftp failed: %s\n", sftp.readAllStandardError().constData());
            return -1;
        }
        return seconds;
    }

    const QString& Source() const { return source_; }
    QString Local(const QString& name) const { return client_.filePath(name); }

private:
    static uid_t OwnerOf(const QString& path) { return QFileInfo(path).ownerId(); }
    static gid_t GroupOf(const QString& path) { return QFileInfo(path).groupId(); }

    // Every call builds a fresh connection with an empty password, so each timed run logs in from
    // nothing; the own known-hosts file lives in the client's temporary folder, apart from the
    // known_hosts sftp uses.
    std::unique_ptr<SftpConnection> Connection() const {
        SftpConnection::Options options;
        options.sshFolder = client_.filePath(QStringLiteral("ssh"));
        options.ownKnownHostsFile = client_.filePath(QStringLiteral("own_known_hosts"));
        return std::make_unique<SftpConnection>(server_.ServerText(), server_.User(), QString(),
                                                options);
    }

    SshTestServer& server_;
    Settings settings_;
    QTemporaryDir client_;
    QString key_;
    QString knownHosts_;
    QString source_;
};

// Pairs runs by index, which holds because main pushes to both vectors together; e.g. 1.2 s
// against 1.5 s gives 0.8. The median of these per-round ratios can differ from the ratio of the
// two medians printed beside it.
void PrintRatio(const char* what, const std::vector<double>& ostrel,
                const std::vector<double>& openssh) {
    std::vector<double> ratios;
    for (size_t i = 0; i < ostrel.size(); ++i) {
        ratios.push_back(ostrel[i] / openssh[i]);
    }
    std::printf("%-10s median Ostrel %.3f s, sftp %.3f s, median ratio %.3f\n", what,
                Median(ostrel), Median(openssh), Median(ratios));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Settings settings;
    const QStringList arguments = app.arguments();
    // Arguments are taken in pairs, so an unknown flag skips its value and a trailing lone
    // argument is ignored.
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--size-mib")) {
            settings.sizeMiB = arguments[i + 1].toLongLong();
        } else if (arguments[i] == QLatin1String("--rounds")) {
            // Zero rounds runs no loop, leaves getOstrel empty, and ends with exit status 1.
            settings.rounds = arguments[i + 1].toInt();
        } else if (arguments[i] == QLatin1String("--entries")) {
            settings.entries = arguments[i + 1].toInt();
        }
    }
    QString whyNot;
    auto server = SshTestServer::Start({}, &whyNot);
    if (!server) {
        std::printf("sshd cannot run here: %s\n", qPrintable(whyNot));
        // Status 2 marks that nothing could be measured, apart from 1 for runs that failed.
        return 2;
    }
    Bench bench(*server, settings);
    if (!bench.Prepare()) {
        std::printf("could not prepare the files\n");
        return 2;
    }
    bool failed = false;
    std::vector<double> getOstrel, getOpenSsh, putOstrel, putOpenSsh, listOstrel, listOpenSsh;
    for (int round = 0; round < settings.rounds; ++round) {
        // Even rounds put Ostrel first, odd rounds sftp, so neither side always gets a cold or
        // warm start.
        const bool ostrelFirst = round % 2 == 0;
        const QString ostrelCopy = bench.Local(QStringLiteral("ostrel-get.bin"));
        const QString opensshCopy = bench.Local(QStringLiteral("openssh-get.bin"));
        double og = 0, sg = 0, op = 0, sp = 0, ol = 0, sl = 0;
        auto ostrelGet = [&] { og = bench.OstrelGet(ostrelCopy); };
        auto opensshGet = [&] { sg = bench.OpenSsh("get big.bin " + QFile::encodeName(opensshCopy)); };
        auto ostrelPut = [&] { op = bench.OstrelPut(QStringLiteral("ostrel-up.bin")); };
        auto opensshPut = [&] { sp = bench.OpenSsh("put " + QFile::encodeName(bench.Source()) + " openssh-up.bin"); };
        qsizetype listed = 0;
        QByteArray lines;
        auto ostrelList = [&] { ol = bench.OstrelList(&listed); };
        auto opensshList = [&] { sl = bench.OpenSsh("ls -1 many", &lines); };
        if (ostrelFirst) {
            // The comma operator runs these left to right, so within each pair of get, put and
            // list the two clients run back to back.
            ostrelGet(), opensshGet(), ostrelPut(), opensshPut(), ostrelList(), opensshList();
        } else {
            opensshGet(), ostrelGet(), opensshPut(), ostrelPut(), opensshList(), ostrelList();
        }
        const bool gotWhole = og > 0 && sg > 0 && SameContent(ostrelCopy, bench.Source()) &&
                              SameContent(opensshCopy, bench.Source());
        const bool putWhole =
            op > 0 && sp > 0 &&
            SameContent(server->LocalPath(QStringLiteral("ostrel-up.bin")), bench.Source()) &&
            SameContent(server->LocalPath(QStringLiteral("openssh-up.bin")), bench.Source());
        const qsizetype sftpLines = lines.count('\n');
        // Ostrel's count must match exactly; sftp's line count need only reach entries, allowing
        // output beyond the names.
        const bool listedAll = ol > 0 && sl > 0 && listed == settings.entries && sftpLines >= settings.entries;
        // Removed whatever the checks found, so the next round's gets and puts start without
        // earlier copies.
        QFile::remove(ostrelCopy);
        QFile::remove(opensshCopy);
        QFile::remove(server->LocalPath(QStringLiteral("ostrel-up.bin")));
        QFile::remove(server->LocalPath(QStringLiteral("openssh-up.bin")));
        if (!gotWhole || !putWhole || !listedAll) {
            std::printf("round %d: a transfer or listing was not whole (get %d, put %d, list %lld/%lld)\n",
                        round + 1, gotWhole, putWhole, static_cast<long long>(listed),
                        static_cast<long long>(sftpLines));
            failed = true;
            // A bad round prints no figures and adds nothing to the medians; failed already makes
            // the exit status 1.
            continue;
        }
        std::printf("round %d (%s first): get %.2f / %.2f s, put %.2f / %.2f s, list %.3f / %.3f s\n",
                    round + 1, ostrelFirst ? "Ostrel" : "sftp", og, sg, op, sp, ol, sl);
        getOstrel.push_back(og), getOpenSsh.push_back(sg);
        putOstrel.push_back(op), putOpenSsh.push_back(sp);
        listOstrel.push_back(ol), listOpenSsh.push_back(sl);
    }
    // Also catches the case where no round produced figures, so Median is never asked for an empty
    // set.
    if (failed || getOstrel.empty()) {
        std::printf("some runs failed: the figures are not valid\n");
        return 1;
    }
    std::printf("\n%lld MiB file, %d entries, %d rounds (ratio Ostrel / sftp; below 1.0 is faster)\n",
                settings.sizeMiB, settings.entries, settings.rounds);
    PrintRatio("get", getOstrel, getOpenSsh);
    PrintRatio("put", putOstrel, putOpenSsh);
    PrintRatio("list", listOstrel, listOpenSsh);
    return 0;
}
