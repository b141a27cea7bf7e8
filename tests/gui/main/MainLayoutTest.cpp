/*
 * Tests MainLayout::Compute as a pure function: a client rectangle, a worker count and,
 * optionally, a measured Status width go in, and out come the control rectangles by id, the worker
 * button rectangles and the queue's four column widths. The expected numbers are worked out by
 * hand in the comments beside them. The cases cover how the worker buttons share the width, the
 * minimum heights in a low window, every rectangle of one roomy window, and tiny windows where
 * sizes go negative.
 */
#include <QRect>

#include <gtest/gtest.h>

#include "core/settings/Ids.h"
#include "gui/main/MainLayout.h"

namespace {

// A client rectangle away from the origin, so every offset is checked as well.
constexpr int L = 3;
// T = 20 stands for a menu bar above the client area.
constexpr int T = 20;

TEST(MainLayoutTest, WorkerButtonsShareTheWidthUpToSevenUnits) {
    const struct {
        int width;
        int workers;
        int buttonWidth;
        int firstX;
    } cases[] = {
        {400, 3, 35, 148},   // (400 - 10) / 3 = 130, capped at 35; 200 - 105 / 2 = 148
        {400, 50, 7, 25},    // (400 - 10) / 50 = 7; 200 - 350 / 2
        {400, 1, 35, 183},   // 200 - 35 / 2 = 200 - 17
        {400, 390, 1, 5},    // exactly one pixel each
        {400, 391, 0, 200},  // too many to show: zero-width buttons, passed on as they are
    };
    // Each case is laid out in a client area 600 high.
    for (const auto& c : cases) {
        const MainLayout layout = MainLayout::Compute(QRect(L, T, c.width, 600), c.workers);
        ASSERT_EQ(static_cast<int>(layout.workerButtons.size()), c.workers) << c.workers;
        for (int i = 0; i < c.workers; ++i) {
            const QRect& r = layout.workerButtons[i];
            EXPECT_EQ(r.width(), c.buttonWidth) << c.workers << " workers, button " << i;
            // The buttons sit side by side with no gap: x = L + firstX + i * width.
            EXPECT_EQ(r.x(), L + c.firstX + i * c.buttonWidth) << c.workers << " button " << i;
            // Height stays at 35 whatever the width, even for zero-width buttons.
            EXPECT_EQ(r.height(), 35);
        }
    }
}

TEST(MainLayoutTest, MinimumHeightsHoldInALowWindow) {
    // A height of 300 is below what the minimums need, so the layout goes past the client area.
    const MainLayout layout = MainLayout::Compute(QRect(L, T, 400, 300), 3);
    EXPECT_EQ(layout.Control(Ids::kClientTree).height(), 280);
    EXPECT_EQ(layout.Control(Ids::kHostTree).height(), 280);
    EXPECT_EQ(layout.Control(Ids::kQueueList).height(), 140);
    // The queue block stands on the trees' bottom edge plus half their height.
    const int y3 = T + 65;
    const int Y = y3 + 280 + 140;
    // bottom() is inclusive, so the block ends one row earlier than Y.
    EXPECT_EQ(layout.Control(Ids::kQueueList).bottom() + 1, Y);
    EXPECT_EQ(layout.workerButtons.front().y(), Y + 5);
    EXPECT_EQ(layout.Control(Ids::kStatusLine).y(), Y + 45);
    // Nothing is clipped to the client area.
    EXPECT_GT(layout.Control(Ids::kProgressBar).bottom(), T + 300);
}

// Every rectangle for one roomy window, worked out by hand from the layout units.
TEST(MainLayoutTest, EveryControlForAThousandBySevenHundredClientArea) {
    const int l = 0;
    const int t = 20;
    // With ten workers, (1000 - 10) / 10 = 99 is capped at 35, so the buttons are 350 wide in all.
    const MainLayout layout = MainLayout::Compute(QRect(l, t, 1000, 700), 10);
    const struct {
        int id;
        QRect rect;
    } expected[] = {
        {Ids::kOpenSession, QRect(5, 25, 35, 35)},
        {Ids::kCloseSession, QRect(40, 25, 35, 35)},
        {Ids::kNewSession, QRect(75, 25, 35, 35)},
        {Ids::kEditSession, QRect(110, 25, 35, 35)},
        {Ids::kSaveSession, QRect(145, 25, 35, 35)},
        {Ids::kConnectButton, QRect(185, 25, 35, 35)},
        {Ids::kDisconnectButton, QRect(220, 25, 35, 35)},
        {Ids::kSessionLabel, QRect(260, 25, 60, 25)},
        {Ids::kSessionSelector, QRect(325, 25, 670, 500)},
        {Ids::kClientLabel, QRect(5, 60, 450, 25)},
        {Ids::kHostLabel, QRect(525, 60, 450, 25)},
        {Ids::kClientTree, QRect(5, 85, 450, 360)},
        {Ids::kDirectionLabel, QRect(460, 85, 70, 25)},
        {Ids::kGetButton, QRect(460, 110, 35, 35)},
        {Ids::kSendButton, QRect(495, 110, 35, 35)},
        {Ids::kClientOpen, QRect(460, 165, 35, 35)},
        {Ids::kHostOpen, QRect(495, 165, 35, 35)},
        {Ids::kClientRename, QRect(460, 200, 35, 35)},
        {Ids::kHostRename, QRect(495, 200, 35, 35)},
        {Ids::kClientDelete, QRect(460, 240, 35, 35)},
        {Ids::kHostDelete, QRect(495, 240, 35, 35)},
        {Ids::kClientQueue, QRect(460, 275, 35, 35)},
        {Ids::kHostQueue, QRect(495, 275, 35, 35)},
        {Ids::kClientTransfer, QRect(460, 310, 35, 35)},
        {Ids::kHostTransfer, QRect(495, 310, 35, 35)},
        {Ids::kHostTree, QRect(535, 85, 450, 360)},
        {Ids::kQueueTransfer, QRect(5, 485, 35, 35)},
        {Ids::kQueueCancelTransfer, QRect(5, 520, 35, 35)},
        {Ids::kQueueSelectAll, QRect(5, 555, 35, 35)},
        {Ids::kQueueClear, QRect(5, 590, 35, 35)},
        {Ids::kQueueList, QRect(40, 450, 950, 175)},
        {Ids::kStatusLine, QRect(5, 670, 990, 25)},
        {Ids::kProgressBar, QRect(5, 695, 990, 15)},
    };
    // The controls map must hold exactly these 33 entries, so an extra control would fail here.
    EXPECT_EQ(layout.controls.size(), std::size(expected));
    for (const auto& e : expected) {
        EXPECT_EQ(layout.Control(e.id), e.rect) << "control " << e.id;
    }
    EXPECT_EQ(layout.columnWidths[0], 75);
    EXPECT_EQ(layout.columnWidths[1], 75);
    EXPECT_EQ(layout.columnWidths[2], 397);  // (950 - 155) / 2, rounded down
    EXPECT_EQ(layout.columnWidths[3], 397);
    ASSERT_EQ(layout.workerButtons.size(), 10u);
    // 500 - 350 / 2 = 325; y is the queue's bottom, 450 + 175 = 625, plus 5.
    EXPECT_EQ(layout.workerButtons[0], QRect(325, 630, 35, 35));
    // The tenth button starts at 325 + 9 * 35 = 640.
    EXPECT_EQ(layout.workerButtons[9], QRect(640, 630, 35, 35));

    // A Status column that needs more than 75 pixels gets it from the name columns; one
    // that needs less keeps 75.
    const MainLayout wide = MainLayout::Compute(QRect(l, t, 1000, 700), 10, 121);
    EXPECT_EQ(wide.columnWidths[0], 121);
    EXPECT_EQ(wide.columnWidths[1], 75);
    EXPECT_EQ(wide.columnWidths[2], 374);  // (950 - 121 - 80) / 2, rounded down
    EXPECT_EQ(wide.columnWidths[3], 374);
    // 40 needs less than 75, so the column keeps 75.
    EXPECT_EQ(MainLayout::Compute(QRect(l, t, 1000, 700), 10, 40).columnWidths[0], 75);
}

TEST(MainLayoutTest, TinyWindowsPassNegativeSizesOnAndDivideTowardZero) {
    // W = 95: (95 - 100) / 2 is -2 when rounding toward zero (not -3).
    const MainLayout layout = MainLayout::Compute(QRect(0, 0, 95, 40), 0);
    EXPECT_EQ(layout.Control(Ids::kClientTree).width(), -2);
    // As in the roomy window, the host tree starts 80 past the client tree's left edge plus its
    // width: 5 + (-2) + 80 = 83.
    EXPECT_EQ(layout.Control(Ids::kHostTree).x(), 10 - 2 + 35 + 40);  // xb + 8 units
    // The selector always takes the width beyond 330, as 1000 - 330 = 670 does above; here that is
    // negative.
    EXPECT_EQ(layout.Control(Ids::kSessionSelector).width(), 95 - 330);
    EXPECT_TRUE(layout.workerButtons.empty()) << "no buttons, no division by their number";
}

}  // namespace
