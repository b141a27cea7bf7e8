/*
 * Checks the splash dialog from the outside, with one CSplashDlg built per test or per loop case.
 * For modal runs, OnNextModal registers a callback that acts on the dialog once exec() has shown
 * it, and exec() returns the result that callback caused. The timer is looked up as a child object
 * named by Ids::kSplashTimer, so each test can check whether it is still running.
 */
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/ModalDriver.h"
#include "support/QStringPrinter.h"
#include "core/settings/Ids.h"
#include "gui/dialogs/CSplashDlg.h"

namespace {

TEST(CSplashDlgTest, ClosesWhenItsFiveSecondTimerFires) {
    CSplashDlg splash;
    OnNextModal([](QDialog& d) {
        auto* timer = d.findChild<QTimer*>(QString::number(Ids::kSplashTimer));
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(timer->isActive());
        EXPECT_EQ(timer->interval(), 5000);
        EXPECT_TRUE(d.isVisible());
        // Emitting timeout directly avoids a real five-second wait. The dialog is then expected to
        // stop its timer and end exec() with kIdCancel.
        QMetaObject::invokeMethod(timer, "timeout");
        EXPECT_FALSE(timer->isActive());
    });
    EXPECT_EQ(splash.exec(), Ids::kIdCancel);
    EXPECT_FALSE(splash.isVisible());
}

TEST(CSplashDlgTest, EscAndEnterCloseItEarly) {
    const struct {
        Qt::Key key;
        int result;
    } cases[] = {{Qt::Key_Escape, Ids::kIdCancel},
                 {Qt::Key_Return, Ids::kIdOk},
                 {Qt::Key_Enter, Ids::kIdOk}};
    for (const auto& c : cases) {
        CSplashDlg splash;
        OnNextModal([&](QDialog& d) { QTest::keyClick(&d, c.key); });
        EXPECT_EQ(splash.exec(), c.result) << c.key;
        // Whichever key ended the dialog, its timer must be stopped afterwards.
        EXPECT_FALSE(splash.findChild<QTimer*>(QString::number(Ids::kSplashTimer))->isActive());
    }
}

TEST(CSplashDlgTest, ShowsItsPictureWithoutACaption) {
    CSplashDlg splash;
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    splash.show();
    const QImage shot = splash.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // Not a blank window: the picture has light text on a dark ground.
    EXPECT_LT(qGray(shot.pixel(shot.width() / 2, 5)), 100);
    int light = 0;
    for (int x = 0; x < shot.width(); ++x) {
        // Counts pixels brighter than grey 200 along the row one third of the way down. One such
        // pixel is enough to show that there is light text.
        light += qGray(shot.pixel(x, shot.height() / 3)) > 200 ? 1 : 0;
    }
    EXPECT_GT(light, 0);
    splash.done(0);
}

}  // namespace
