/*
 * Helpers shared by the benchmarks: starting the test server and reporting why it failed, checking
 * that a moved file matches its source byte for byte, and pausing before a run. The pause flushes
 * the disk, then rereads both of the kernel's TCP tables every half second until few sockets wait
 * to close.
 */
#include "support/BenchServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <unistd.h>

#include <cstdio>

std::unique_ptr<FtpTestServer> StartBenchServer(const FtpTestServer::Config& config) {
    QString whyNot;
    auto server = FtpTestServer::Start(config, &whyNot);
    if (!server) {
        std::fprintf(stderr, "cannot start %s: %s\n", FtpTestServer::KindName(config.kind),
                     qPrintable(whyNot));
    }
    return server;
}

bool SameFileContent(const QString& moved, const QString& original) {
    QFile a(moved);
    QFile b(original);
    // A failed open or a size mismatch ends the check before any byte is read; equal sizes also
    // mean both files reach their end on the same read.
    bool same = a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.size() == b.size();
    constexpr qint64 kPiece = 1 << 20;
    while (same && !a.atEnd()) {
        // Compares one mebibyte at a time, so memory use stays bounded however large the files
        // are.
        same = a.read(kPiece) == b.read(kPiece);
    }
    if (!same) {
        std::fprintf(stderr, "%s differs from %s\n", qPrintable(moved), qPrintable(original));
    }
    return same;
}

namespace {

// Sockets in TIME_WAIT (state 06 in the kernel's tables), IPv4 and IPv6.
int LingeringConnections() {
    int count = 0;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            count += fields.size() > 3 && fields[3] == "06";
        }
    }
    return count;
}

}  // namespace

void SettleBeforeRun() {
    ::sync();
    // About 28,000 ephemeral ports; one run of 2,000 files takes 2,000 to 4,000 of them.
    constexpr int kLingeringLimit = 12000;
    QElapsedTimer waited;
    waited.start();
    // Gives up after two minutes even if the count stays high, so a crowded machine slows the next
    // run rather than stopping it.
    while (LingeringConnections() > kLingeringLimit && waited.elapsed() < 120000) {
        QThread::msleep(500);
    }
}
