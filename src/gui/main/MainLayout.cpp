/*
 * Computes the main window's geometry from the client rectangle alone. The session toolbar runs
 * along the top, with two equal trees below it and a double column of 7-unit buttons between them.
 * Under the trees sits the queue block, built upward from a bottom edge, then the worker buttons,
 * the status line and the progress bar. Every rectangle goes into a map keyed by control id, and
 * Control returns an empty QRect for any id that was never placed.
 */
#include "gui/main/MainLayout.h"

#include <algorithm>

#include "core/settings/Ids.h"

MainLayout MainLayout::Compute(const QRect& client, int workerButtonCount, int statusWidth) {
    constexpr int m = kUnit;
    const int L = client.left();
    const int T = client.top();
    const int W = client.width();
    const int H = client.height();

    MainLayout layout;
    auto place = [&layout](int id, int x, int y, int w, int h) {
        layout.controls[id] = QRect(x, y, w, h);
    };

    // Session toolbar.
    const int y1 = T + m;
    place(Ids::kOpenSession, L + m, y1, 7 * m, 7 * m);
    place(Ids::kCloseSession, L + 8 * m, y1, 7 * m, 7 * m);
    place(Ids::kNewSession, L + 15 * m, y1, 7 * m, 7 * m);
    place(Ids::kEditSession, L + 22 * m, y1, 7 * m, 7 * m);
    place(Ids::kSaveSession, L + 29 * m, y1, 7 * m, 7 * m);
    place(Ids::kConnectButton, L + 37 * m, y1, 7 * m, 7 * m);
    place(Ids::kDisconnectButton, L + 44 * m, y1, 7 * m, 7 * m);
    place(Ids::kSessionLabel, L + 52 * m, y1, 12 * m, 5 * m);
    // The height is the drop-down extent of the selector, not of its edit field.
    place(Ids::kSessionSelector, L + 65 * m, y1, W - 66 * m, 100 * m);

    // Tree labels.
    const int y2 = T + 8 * m;
    // The two trees share the width left after 20 units of margins and button columns: W=1000
    // gives (1000-100)/2 = 450 each.
    const int wt = (W - 20 * m) / 2;
    place(Ids::kClientLabel, L + m, y2, wt, 5 * m);
    place(Ids::kHostLabel, L + m + wt + 14 * m, y2, wt, 5 * m);

    // Trees.
    const int y3 = T + 13 * m;
    // Two thirds of the height left after 32 units of fixed rows, never under 56 units: H=700
    // gives (700-160)/3 = 180, times 2 = 360.
    const int ht = std::max(((H - 32 * m) / 3) * 2, 56 * m);
    place(Ids::kClientTree, L + m, y3, wt, ht);

    // The two button columns between the trees: client commands left, host commands right.
    const int xa = L + 2 * m + wt;
    const int xb = xa + 7 * m;
    place(Ids::kDirectionLabel, xa, y3, 14 * m, 5 * m);
    place(Ids::kGetButton, xa, y3 + 5 * m, 7 * m, 7 * m);
    place(Ids::kSendButton, xb, y3 + 5 * m, 7 * m, 7 * m);
    const struct {
        int clientId;
        int hostId;
        int dy;
    } rows[] = {
        {Ids::kClientOpen, Ids::kHostOpen, 16 * m},
        {Ids::kClientRename, Ids::kHostRename, 23 * m},
        {Ids::kClientDelete, Ids::kHostDelete, 31 * m},
        {Ids::kClientQueue, Ids::kHostQueue, 38 * m},
        {Ids::kClientTransfer, Ids::kHostTransfer, 45 * m},
    };
    for (const auto& row : rows) {
        place(row.clientId, xa, y3 + row.dy, 7 * m, 7 * m);
        place(row.hostId, xb, y3 + row.dy, 7 * m, 7 * m);
    }

    place(Ids::kHostTree, xb + 8 * m, y3, wt, ht);

    // Queue block, built upward from its bottom edge Y.
    const int Y = y3 + ht + ht / 2;
    place(Ids::kQueueClear, L + m, Y - 7 * m, 7 * m, 7 * m);
    place(Ids::kQueueSelectAll, L + m, Y - 14 * m, 7 * m, 7 * m);
    place(Ids::kQueueCancelTransfer, L + m, Y - 21 * m, 7 * m, 7 * m);
    place(Ids::kQueueTransfer, L + m, Y - 28 * m, 7 * m, 7 * m);
    // The list hangs upward from Y and takes a third of the height after 35 units, at least 28
    // units: H=700 gives (700-175)/3 = 175.
    const int hl = std::max((H - 35 * m) / 3, 28 * m);
    const int wl = W - 10 * m;
    place(Ids::kQueueList, L + 8 * m, Y - hl, wl, hl);
    const int status = std::max(15 * m, statusWidth);
    layout.columnWidths[0] = status;
    layout.columnWidths[1] = 15 * m;
    // Action keeps 15 units, and the name columns split the rest equally after one more unit:
    // wl=950 and status 75 give (950-75-80)/2 = 397 each.
    layout.columnWidths[2] = (wl - status - 16 * m) / 2;
    layout.columnWidths[3] = (wl - status - 16 * m) / 2;

    // Worker buttons, centred side by side under the queue.
    if (workerButtonCount > 0) {
        const int n = workerButtonCount;
        // Buttons are at most 7 units wide and narrower only when n of them would not fit. With
        // n=10 and W=1000, min(99, 35) = 35 and x0 = 500-175 = 325.
        const int wb = std::min((W - 2 * m) / n, 7 * m);
        const int x0 = L + W / 2 - (n * wb) / 2;
        layout.workerButtons.reserve(n);
        for (int i = 0; i < n; ++i) {
            layout.workerButtons.emplace_back(x0 + i * wb, Y + m, wb, 7 * m);
        }
    }

    // The worker buttons end at Y+8m, so the status line starts one unit below them.
    place(Ids::kStatusLine, L + m, Y + 9 * m, W - 2 * m, 5 * m);
    place(Ids::kProgressBar, L + m, Y + 14 * m, W - 2 * m, 3 * m);
    return layout;
}

// Uses find rather than operator[] so that a const layout can be queried without inserting
// anything; unknown ids give a null rectangle.
QRect MainLayout::Control(int id) const {
    const auto it = controls.find(id);
    return it == controls.end() ? QRect() : it->second;
}
