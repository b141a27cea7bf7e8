#include "support/BenchServer.h"

#include <QFile>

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
    bool same = a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.size() == b.size();
    constexpr qint64 kPiece = 1 << 20;
    while (same && !a.atEnd()) {
        same = a.read(kPiece) == b.read(kPiece);
    }
    if (!same) {
        std::fprintf(stderr, "%s differs from %s\n", qPrintable(moved), qPrintable(original));
    }
    return same;
}
