// A local folder of 100,000 files (and 1,000 folders) listed into the client tree, beside
// `ls -f <folder> | wc -l` on the same folder in the same run. Prints the median times of
// the whole listing (from the click to the last item in the tree) and of reading and
// sorting the folder alone (the part ls does too), their ratios to ls, and the longest
// time the user-interface thread went without running a 10 ms heartbeat meanwhile.
//
// Run: build-release/bench/gui/trees/client_tree_bench [runs] [folder-parent]

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "core/trees/LocalFolder.h"
#include "gui/base/IconLibrary.h"
#include "gui/trees/ClientTree.h"
#include "support/BenchStats.h"
#include "support/Heartbeat.h"
#include "support/Offscreen.h"

namespace {

constexpr int kFiles = 100000;
constexpr int kFolders = 1000;

const char* const kExtensions[] = {".txt", ".html", ".jpg", ".doc", ".mp3", ".bin", ""};

struct TreeRun {
    double milliseconds = 0;
    double longestGapMs = 0;
    bool complete = false;
};

// One listing of folder (a place of the tree) from a click's start to the last item.
TreeRun ListIntoTree(const QString& folder, const QString& mountTable) {
    QWidget window;
    window.resize(800, 600);
    auto* tree = new QTreeWidget(&window);
    tree->setGeometry(0, 0, 800, 560);
    auto* status = new QLabel(&window);
    auto* progress = new QProgressBar(&window);
    progress->setGeometry(0, 560, 800, 40);
    const std::vector<QIcon> images = IconLibrary::SharedImageList();
    ClientTree client(tree, status, progress, images);
    client.SetMountTable(mountTable);
    window.show();
    client.LoadDriveList();
    QTreeWidgetItem* place = nullptr;
    for (int i = 0; i < tree->topLevelItem(0)->childCount(); ++i) {
        if (tree->topLevelItem(0)->child(i)->text(0) == folder + QLatin1Char('/')) {
            place = tree->topLevelItem(0)->child(i);
        }
    }
    TreeRun run;
    if (place == nullptr) {
        std::fprintf(stderr, "the folder is not among the places\n");
        return run;
    }
    tree->setCurrentItem(place);

    QEventLoop loop;
    Heartbeat heartbeat;
    QObject::connect(&client, &ClientTree::ListingFinished, &loop, &QEventLoop::quit);
    heartbeat.Start();
    client.ListClientFolder();
    // The heartbeat also measures the call above, which returns before the items arrive.
    heartbeat.Note();
    loop.exec();
    run.milliseconds = heartbeat.ElapsedMs();
    heartbeat.Stop();
    run.longestGapMs = heartbeat.LongestGapMs();

    // Every entry arrived, folders first, each group in order, with the right texts.
    bool complete = place->childCount() == kFiles + kFolders && place->isExpanded();
    for (int i = 0; complete && i < kFolders; ++i) {
        complete =
            place->child(i)->text(0) == QStringLiteral("folder%1/").arg(i, 5, 10, QLatin1Char('0'));
    }
    for (int i = 0; complete && i < kFiles; ++i) {
        complete = place->child(kFolders + i)
                       ->text(0)
                       .startsWith(QStringLiteral("file%1").arg(i, 6, 10, QLatin1Char('0')));
    }
    run.complete = complete;
    return run;
}

double CpuMs(const rusage& usage) {
    return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 +
           usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3;
}

// Wall time; cpuMs gets the CPU time of sh, ls and wc together.
double CountWithLs(const QString& folder, int* lines, double* cpuMs) {
    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    QProcess shell;
    QElapsedTimer clock;
    clock.start();
    shell.start(QStringLiteral("sh"),
                {QStringLiteral("-c"), QStringLiteral("ls -f \"$0\" | wc -l"), folder});
    if (!shell.waitForFinished(120000) || shell.exitCode() != 0) {
        return -1;
    }
    const double milliseconds = clock.nsecsElapsed() / 1e6;
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    *cpuMs = CpuMs(after) - CpuMs(before);
    *lines = shell.readAllStandardOutput().trimmed().toInt();
    return milliseconds;
}

}  // namespace

int main(int argc, char** argv) {
    UseOffscreenUnlessChosen();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString parent = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath();

    QTemporaryDir base(parent + QStringLiteral("/ostrel-client-bench-XXXXXX"));
    if (!base.isValid()) {
        std::fprintf(stderr, "no temporary folder in %s\n", qPrintable(parent));
        return 1;
    }
    const QString folder = base.filePath(QStringLiteral("big"));
    QDir().mkpath(folder);
    for (int i = 0; i < kFolders; ++i) {
        QDir(folder).mkdir(QStringLiteral("folder%1").arg(i, 5, 10, QLatin1Char('0')));
    }
    for (int i = 0; i < kFiles; ++i) {
        const QByteArray path = QFile::encodeName(
            folder + QStringLiteral("/file%1%2")
                         .arg(i, 6, 10, QLatin1Char('0'))
                         .arg(QLatin1String(kExtensions[i % std::size(kExtensions)])));
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0600);
        if (fd < 0) {
            std::fprintf(stderr, "cannot create %s\n", path.constData());
            return 1;
        }
        ::close(fd);
    }
    // The folder becomes a place of the tree through a mount table of its own.
    const QString mountTable = base.filePath(QStringLiteral("mounts"));
    QFile table(mountTable);
    table.open(QIODevice::WriteOnly);
    table.write(QStringLiteral("/dev/bench %1 ext4 rw 0 0\n").arg(folder).toUtf8());
    table.close();

    std::vector<double> tree;
    std::vector<double> read;
    std::vector<double> ls;
    std::vector<double> readCpu;
    std::vector<double> lsCpu;
    double longestGap = 0;
    bool ok = true;
    for (int run = 0; run < runs; ++run) {
        int lines = 0;
        double lsCpuMs = 0;
        const double lsMs = CountWithLs(folder, &lines, &lsCpuMs);
        // Reading and sorting alone (what the tree's thread does), to set beside ls.
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = ThreadCpuMs();
        const LocalFolderListing listing = ListLocalFolder(folder);
        const double readMs = clock.nsecsElapsed() / 1e6;
        readCpu.push_back(ThreadCpuMs() - cpuStart);
        lsCpu.push_back(lsCpuMs);
        const TreeRun treeRun = ListIntoTree(folder, mountTable);
        // ls -f also prints "." and "..".
        const bool valid = treeRun.complete && lsMs >= 0 && lines == kFiles + kFolders + 2 &&
                           listing.files.size() == kFiles && listing.folders.size() == kFolders;
        std::printf(
            "run %d: tree %.0f ms (gap %.0f ms)  read %.0f ms (cpu %.0f)  "
            "ls -f | wc -l %.0f ms (cpu %.0f)  %s\n",
            run + 1, treeRun.milliseconds, treeRun.longestGapMs, readMs, readCpu.back(), lsMs,
            lsCpuMs, valid ? "" : "MISMATCH");
        read.push_back(readMs);
        ok = ok && valid;
        tree.push_back(treeRun.milliseconds);
        ls.push_back(lsMs);
        longestGap = std::max(longestGap, treeRun.longestGapMs);
    }
    const double treeMs = Median(tree);
    const double lsMs = Median(ls);
    const double readMs = Median(read);
    std::printf(
        "median: client tree %.0f ms, read %.0f ms (cpu %.0f), ls -f | wc -l %.0f ms (cpu %.0f), "
        "read/ls %.2f (cpu %.2f), tree/ls %.2f, longest gap %.0f ms\n",
        treeMs, readMs, Median(readCpu), lsMs, Median(lsCpu), readMs / lsMs,
        Median(readCpu) / Median(lsCpu), treeMs / lsMs, longestGap);
    return ok ? 0 : 1;
}
