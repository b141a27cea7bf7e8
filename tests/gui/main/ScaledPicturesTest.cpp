#include <QAbstractButton>
#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include "core/settings/Ids.h"
#include "gui/base/DrawnIcons.h"
#include "gui/base/IconLibrary.h"
#include "gui/dialogs/CSplashDlg.h"
#include "gui/dialogs/OstrelArt.h"

// Runs with QT_SCALE_FACTOR=2 (see CMakeLists.txt): every picture must be drawn for the
// screen's pixels, not a small picture blown up.
namespace {

// True when the picture is made of 2 x 2 blocks of one colour each: a picture of half the
// size, scaled up.
bool ScaledUpFromHalf(const QImage& image) {
    for (int y = 0; y + 1 < image.height(); y += 2) {
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb corner = image.pixel(x, y);
            if (image.pixel(x + 1, y) != corner || image.pixel(x, y + 1) != corner ||
                image.pixel(x + 1, y + 1) != corner) {
                return false;
            }
        }
    }
    return true;
}

void ExpectSharp(const QPixmap& picture, QSize logical, const char* what) {
    EXPECT_EQ(picture.devicePixelRatio(), 2.0) << what;
    EXPECT_EQ(picture.size(), logical * 2) << what;
    EXPECT_EQ(picture.deviceIndependentSize().toSize(), logical) << what;
    EXPECT_FALSE(ScaledUpFromHalf(picture.toImage())) << what;
}

TEST(ScaledPicturesTest, TheScreenHasTwoDevicePixelsPerPixel) {
    ASSERT_EQ(qApp->devicePixelRatio(), 2.0) << "run with QT_SCALE_FACTOR=2";
}

TEST(ScaledPicturesTest, DrawnAndThemePicturesAreMadeAtTheLargerSize) {
    const QSize button(24, 24);
    // Drawn pictures: every button picture and every picture of the shared image list.
    for (const int id : {Ids::kIconOpenSession, Ids::kIconConnectIdle, Ids::kIconClientQueue,
                         Ids::kIconQueueClear, Ids::kIconWorkerBusy, Ids::kIconFolder}) {
        ExpectSharp(DrawnIcons::Icon(id).pixmap(button, 2.0), button, "drawn");
    }
    ExpectSharp(OstrelArt::AppIcon().pixmap(QSize(32, 32), 2.0), QSize(32, 32), "window icon");
    // What the buttons really show: the theme's picture where it has one.
    for (const int id : {Ids::kIconOpenSession, Ids::kIconSaveSession, Ids::kIconFolder}) {
        ASSERT_FALSE(IconLibrary::ThemeNames(id).isEmpty());
        ExpectSharp(IconLibrary::Icon(id).pixmap(button, 2.0), button, "theme");
    }
}

TEST(ScaledPicturesTest, SplashAndTipPicturesKeepTheirSizeAndGainPixels) {
    ExpectSharp(OstrelArt::SplashPicture(), QSize(460, 320), "splash");
    ExpectSharp(OstrelArt::TipPicture(), QSize(48, 48), "tip");
    CSplashDlg splash;
    EXPECT_EQ(splash.size(), QSize(460, 320));
}

}  // namespace
