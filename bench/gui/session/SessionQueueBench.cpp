// Session and queue figures, each against the limit it must stay under:
//  - open a 100,000-row session file into the queue shown in a list: total time, and the
//    longest time the event loop went without running (a 5 ms timer measures it);
//  - "Top" with 5,000 of 20,000 rows selected, through the command, selection included;
//  - save the 100,000 rows.
// Each figure is the median of several rounds, printed only after what was loaded, moved
// or saved has been checked row by row.
//
//   session_queue_bench [--rounds N]

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "core/queue/QueueModel.h"
#include "core/session/SessionFile.h"
#include "core/settings/Ids.h"
#include "core/settings/Messenger.h"
#include "core/settings/SettingsStore.h"
#include "gui/base/CommandTable.h"
#include "gui/base/HistoryComboBox.h"
#include "gui/queue/QueueCommands.h"
#include "gui/session/SessionCommands.h"
#include "support/BenchStats.h"
#include "support/Heartbeat.h"
#include "support/Offscreen.h"

namespace {

// The Top case selects every fourth row: 20000 / 5000 gives a stride of 4, so the rows 3, 7, ...,
// 19999 are selected.
constexpr int kOpenRows = 100000;
constexpr int kMoveRows = 20000;
constexpr int kMoveSelected = 5000;

// Shows every message on stderr and answers Yes. The count is never reset, so a message in any
// round makes every later open check fail.
class CountingMessenger : public Messenger {
public:
    int Show(const QString& text, MessageButtons, MessageIcon) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        ++shown;
        return kResultYes;
    }
    int shown = 0;
};

// The same index always gives the same row. That lets the file be written, and the loaded or moved
// queue be checked, without keeping a second copy of the expected rows.
QueueItem RowFor(int i) {
    return QueueItem{QueueWords::kPending, QueueWords::kSend,
                     QStringLiteral("/home/user/projects/site/assets/img/photo_%1.jpg").arg(i),
                     QStringLiteral("www/assets/img/photo_%1.jpg").arg(i)};
}

// Always returns false. A bool check can return it directly, and in main `Fail(...) ? 0 : 1`
// prints the reason and yields 1.
bool Fail(const char* what) {
    std::fprintf(stderr, "check failed: %s\n", what);
    return false;
}

// The window's parts the session commands work with, shown offscreen.
struct Window {
    // The commands get a callback that sets modified. The sessions read and write the same flag
    // through their getter and setter; their other callbacks do nothing.
    explicit Window(SettingsStore& store, Messenger& messenger)
        : commands(&view, queue, messenger, [this] { modified = true; }),
          sessions(store, messenger, queue,
                   SessionCommands::Window{
                       &view, &selector, &status, &progress, [this] { return modified; },
                       [this](bool m) { modified = m; }, [](bool) {}, [] {}, [] {}}) {
        // Registering both command sets lets the Top measurement run through table.Run, as the
        // command would from the window.
        commands.Register(table);
        sessions.Register(table);
        view.resize(900, 400);
        view.show();
    }
    // The fields are initialized in declaration order. The widgets, the queue and modified must
    // stay above commands and sessions, which receive references to them in the constructor.
    QTreeView view;
    QueueModel queue;
    HistoryComboBox selector;
    QLabel status;
    QProgressBar progress;
    bool modified = false;
    CommandTable table;
    QueueCommands commands;
    SessionCommands sessions;
};

// Checks the count first, then every row against RowFor. It stops at the first difference, which
// Fail reports.
bool RowsMatch(const QueueModel& queue, int count) {
    if (queue.ItemCount() != count) {
        return Fail("row count");
    }
    for (int i = 0; i < count; ++i) {
        QueueItem expected = RowFor(i);
        if (!(queue.Item(i) == expected)) {
            return Fail("row text");
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    UseOffscreenUnlessChosen();
    QApplication app(argc, argv);
    int rounds = 5;
    // A --rounds without a following value is ignored. A non-number or a value below 1 becomes 1,
    // since toInt gives 0 on failure.
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--rounds") {
            rounds = std::max(1, QByteArray(argv[i + 1]).toInt());
        }
    }
    QTemporaryDir dir;
    SettingsStore store(dir.filePath("Ostrel.ini"));
    CountingMessenger messenger;

    // The file to open: what the program itself writes for these rows.
    std::vector<QueueItem> rows;
    for (int i = 0; i < kOpenRows; ++i) {
        rows.push_back(RowFor(i));
    }
    SessionFile::Header header{"now", "SESSION0", "ftp.example.org", "user", "", "10", "2"};
    const QString source = dir.filePath("big.xfr");
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(SessionFile::Write(header, rows).bytes) < 0) {
            return Fail("writing the file to open") ? 0 : 1;
        }
    }

    // One value per round for each figure; the medians at the end come from these.
    std::vector<double> openMs, gapMs, topMs, saveMs, openCpu, topCpu, saveCpu;
    for (int round = 0; round < rounds; ++round) {
        // Open.
        {
            // A new window for each round, so each open starts from an empty queue.
            Window window(store, messenger);
            // The 5 ms heartbeat runs through the open. Its longest gap is reported against the
            // 100 ms limit.
            Heartbeat heartbeat(5);
            heartbeat.Start();
            QElapsedTimer total;
            total.start();
            const double cpu = ThreadCpuMs();
            window.sessions.OpenSessionFile(source);
            heartbeat.Note();
            // The open time is taken before processEvents, so the list's layout and painting are
            // not part of it. The row check follows afterwards.
            const qint64 took = total.nsecsElapsed();
            openCpu.push_back(ThreadCpuMs() - cpu);
            QCoreApplication::processEvents();  // the list lays out and paints what it got
            if (!RowsMatch(window.queue, kOpenRows) || messenger.shown != 0) {
                return 1;
            }
            openMs.push_back(took / 1e6);
            gapMs.push_back(heartbeat.LongestGapMs());

            // Save the same rows under another name.
            const QString target = dir.filePath("saved.xfr");
            // The old file from an earlier round is removed first, so the read-back below can only
            // see what this save wrote.
            QFile::remove(target);
            // The selector's text is the file name the save uses.
            window.selector.setEditText(target);
            window.modified = true;
            QElapsedTimer save;
            save.start();
            const double saveStart = ThreadCpuMs();
            if (window.sessions.SaveSessionFile() != SessionCommands::SaveResult::Saved) {
                return Fail("save") ? 0 : 1;
            }
            saveMs.push_back(save.nsecsElapsed() / 1e6);
            saveCpu.push_back(ThreadCpuMs() - saveStart);
            QFile saved(target);
            if (!saved.open(QIODevice::ReadOnly)) {
                return Fail("reading the saved file") ? 0 : 1;
            }
            const SessionFile::Content back = SessionFile::Read(saved.readAll(), {});
            // The size is compared before std::equal, which walks only the range of the saved
            // rows.
            if (back.rows.size() != static_cast<size_t>(kOpenRows) ||
                !std::equal(back.rows.begin(), back.rows.end(), rows.begin())) {
                return Fail("saved rows") ? 0 : 1;
            }
        }
        // Top with every fourth row selected.
        {
            Window window(store, messenger);
            // The first 20,000 of the same rows, so RowFor still tells what each one holds.
            window.queue.AddItems(std::span<const QueueItem>(rows).first(kMoveRows));
            QCoreApplication::processEvents();
            QItemSelection selection;
            for (int row = 3; row < kMoveRows; row += kMoveRows / kMoveSelected) {
                // Each selection spans every column of its row, as a full-row selection in the
                // view would.
                selection.select(window.queue.index(row, 0),
                                 window.queue.index(row, QueueModel::ColumnCount - 1));
            }
            window.view.selectionModel()->select(selection, QItemSelectionModel::Select);
            QElapsedTimer top;
            top.start();
            const double topStart = ThreadCpuMs();
            // The timing covers the command and the event processing after it, so the selection
            // update is included.
            window.table.Run(Ids::kQueueTop);
            QCoreApplication::processEvents();
            topMs.push_back(top.nsecsElapsed() / 1e6);
            topCpu.push_back(ThreadCpuMs() - topStart);
            // The selected rows, last first, then the others in order, still selected.
            const std::vector<int> selected = window.commands.SelectedRows();
            if (static_cast<int>(selected.size()) != kMoveSelected ||
                selected.back() != kMoveSelected - 1) {
                return Fail("selection after Top") ? 0 : 1;
            }
            for (int i = 0; i < kMoveSelected; ++i) {
                // Selected rows arrive last first. Row 0 holds source row 19999, row 1 holds
                // 19995, and row 4999 holds source row 3.
                if (!(window.queue.Item(i) == RowFor(kMoveRows - 1 - i * 4))) {
                    return Fail("order after Top") ? 0 : 1;
                }
            }
        }
        std::printf(
            "round %d: open %.0f ms (processor %.0f ms, longest pause %.0f ms), Top %.1f ms "
            "(%.1f ms), save %.0f ms (%.0f ms)\n",
            round + 1, openMs.back(), openCpu.back(), gapMs.back(), topMs.back(), topCpu.back(),
            saveMs.back(), saveCpu.back());
    }
    // Each median is taken over all rounds. Processor times are printed beside the wall-clock
    // times but are not held to the limits.
    const double open = Median(openMs), gap = Median(gapMs), top = Median(topMs),
                 save = Median(saveMs);
    // The last column is the median divided by its limit, so a value below 1.00 is within the
    // limit.
    std::printf("\nmedian of %d rounds: wall clock, processor time, limit, wall / limit\n", rounds);
    std::printf("  open 100,000 rows    %7.1f ms  %7.1f ms  1000 ms  %.2f\n", open, Median(openCpu),
                open / 1000);
    std::printf("  longest pause        %7.1f ms             100 ms  %.2f\n", gap, gap / 100);
    std::printf("  Top 5,000 of 20,000  %7.1f ms  %7.1f ms   100 ms  %.2f\n", top, Median(topCpu),
                top / 100);
    std::printf("  save 100,000 rows    %7.1f ms  %7.1f ms   500 ms  %.2f\n", save, Median(saveCpu),
                save / 500);
    // The exit code is 0 when all four medians are under their limits and 2 when any is over. A
    // failed check has already returned 1.
    return open < 1000 && gap < 100 && top < 100 && save < 500 ? 0 : 2;
}
