// Queueing 20,000 checked host files as "Get" rows through the main window's Queue
// command (1260): into an empty queue, into a queue that already holds 20,000 other rows,
// and the same files once more (every row already there). Prints each time; the goal is
// under one second for each. The host tree is filled as a host search fills it, so no
// server is involved; the client target is a real folder.
//
// Run: build-release/bench/gui/trees/queueing_bench [runs]

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "core/queue/QueueModel.h"
#include "core/settings/Ids.h"
#include "core/settings/SettingsKeys.h"
#include "gui/base/TreeItems.h"
#include "gui/main/CMainDlg.h"
#include "gui/trees/TreeCommands.h"
#include "support/BenchStats.h"
#include "support/Offscreen.h"
#include "support/ScriptedMessenger.h"
#include "support/TempSettings.h"

namespace {

constexpr int kFiles = 20000;

QString FileName(int i) {
    return QStringLiteral("file%1.txt").arg(i, 5, 10, QLatin1Char('0'));
}

struct Fixture {
    TempSettings settings;
    ScriptedMessenger messenger;
    QTemporaryDir local;
    std::unique_ptr<CMainDlg> dlg;
    QTreeWidgetItem* pub = nullptr;

    bool Open() {
        settings.Store().Write(Settings::Members, "2");
        dlg = std::make_unique<CMainDlg>(settings.Store(), messenger);
        dlg->show();
        QCoreApplication::processEvents();
        QFile table(local.filePath(QStringLiteral("mounts")));
        table.open(QIODevice::WriteOnly);
        table.write(QStringLiteral("/dev/bench %1 ext4 rw 0 0\n").arg(local.path()).toUtf8());
        table.close();
        dlg->Trees().Client().SetMountTable(table.fileName());
        dlg->OnCommand(Ids::kClientRefresh);
        QTreeWidgetItem* computer = dlg->ClientTree()->topLevelItem(0);
        for (int i = 0; i < computer->childCount(); ++i) {
            if (computer->child(i)->text(0) == local.path() + QLatin1Char('/')) {
                dlg->ClientTree()->setCurrentItem(computer->child(i));
            }
        }
        dlg->ShowDisconnected();
        QTreeWidgetItem* root = dlg->HostTree()->topLevelItem(0);
        pub = TreeItems::NewItem(QStringLiteral("pub/"), 2, dlg->ImageList());
        root->addChild(pub);
        QList<QTreeWidgetItem*> files;
        for (int i = 0; i < kFiles; ++i) {
            files.append(TreeItems::NewItem(FileName(i), 7, dlg->ImageList()));
        }
        pub->addChildren(files);
        pub->setExpanded(true);
        dlg->HostTree()->setCurrentItem(pub);
        return dlg->ClientTree()->currentItem() != nullptr &&
               dlg->ClientTree()->currentItem()->parent() != nullptr;
    }

    // Checks every file (as Toggle Select on pub/ does) and runs the Queue command;
    // returns the wall time and adds the CPU time to cpu.
    double Queue(std::vector<double>& cpu) {
        dlg->OnCommand(Ids::kHostToggleSelect);
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = ThreadCpuMs();
        dlg->OnCommand(Ids::kHostQueue);
        cpu.push_back(ThreadCpuMs() - cpuStart);
        return clock.nsecsElapsed() / 1e6;
    }

    // The last kFiles rows are the Get rows of the files, in order, all "Pending".
    bool RowsAreRight(int expectedRows) const {
        const QueueModel& queue = dlg->Queue();
        if (queue.ItemCount() != expectedRows || !messenger.Texts().isEmpty()) {
            return false;
        }
        const int first = expectedRows - kFiles;
        for (int i = 0; i < kFiles; ++i) {
            const QueueItem item = queue.Item(first + i);
            if (item.status != QStringLiteral("Pending") || item.action != QStringLiteral("Get") ||
                item.clientName != local.filePath(FileName(i)) ||
                item.hostName != QStringLiteral("pub/") + FileName(i)) {
                return false;
            }
        }
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    UseOffscreenUnlessChosen();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    std::vector<double> empty;
    std::vector<double> full;
    std::vector<double> again;
    std::vector<double> emptyCpu;
    std::vector<double> fullCpu;
    std::vector<double> againCpu;
    bool ok = true;
    for (int run = 0; run < runs; ++run) {
        Fixture fixture;
        if (!fixture.Open()) {
            std::fprintf(stderr, "no client target\n");
            return 1;
        }
        empty.push_back(fixture.Queue(emptyCpu));
        const bool emptyOk = fixture.RowsAreRight(kFiles);

        // The same files again: every row exists and only goes back to "Pending".
        for (int row = 0; row < kFiles; row += 2) {
            fixture.dlg->Queue().SetItemStatus(row, QStringLiteral("Success"));
        }
        again.push_back(fixture.Queue(againCpu));
        const bool againOk = fixture.RowsAreRight(kFiles);

        // 20,000 other rows first, then the files.
        fixture.dlg->Queue().Clear();
        std::vector<QueueItem> other;
        for (int i = 0; i < kFiles; ++i) {
            other.push_back({QStringLiteral("Pending"), QStringLiteral("Send"),
                             fixture.local.filePath(QStringLiteral("other%1").arg(i)),
                             QStringLiteral("other%1").arg(i)});
        }
        fixture.dlg->Queue().AddItems(other);
        full.push_back(fixture.Queue(fullCpu));
        const bool fullOk = fixture.RowsAreRight(2 * kFiles);

        std::printf(
            "run %d: empty queue %.0f ms (cpu %.0f)%s, same files again %.0f ms (cpu %.0f)%s, "
            "20,000-row queue %.0f ms (cpu %.0f)%s\n",
            run + 1, empty.back(), emptyCpu.back(), emptyOk ? "" : " WRONG ROWS", again.back(),
            againCpu.back(), againOk ? "" : " WRONG ROWS", full.back(), fullCpu.back(),
            fullOk ? "" : " WRONG ROWS");
        ok = ok && emptyOk && againOk && fullOk;
    }
    std::printf(
        "median wall (cpu): empty queue %.0f (%.0f) ms, same files again %.0f (%.0f) ms, "
        "20,000-row queue %.0f (%.0f) ms\n",
        Median(empty), Median(emptyCpu), Median(again), Median(againCpu), Median(full),
        Median(fullCpu));
    return ok ? 0 : 1;
}
