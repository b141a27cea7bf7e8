/*
 * Tests the pictures of the main window, listed in kIconIds. DrawnIcons must paint a visible
 * fallback for each id at 16, 24 and 32 pixels, and no two fallbacks may be the same.
 * IconLibrary::Icon must give a non-null, visible icon for each id, and every id except the
 * application icon needs at least one theme name. The shared image list must hold 16 ids in a
 * fixed order. OpaquePixels measures visibility as the count of pixels with non-zero alpha.
 */
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <set>

#include "core/settings/Ids.h"
#include "gui/base/DrawnIcons.h"
#include "gui/base/IconLibrary.h"

namespace {

// Every picture the main window shows: icon 1, the 28 button pictures and the 16 pictures
// of the shared image list.
const int kIconIds[] = {Ids::kIconApp,
                        Ids::kIconOpenSession,
                        Ids::kIconCloseSession,
                        Ids::kIconNewSession,
                        Ids::kIconEditSession,
                        Ids::kIconSaveSession,
                        Ids::kIconConnectIdle,
                        Ids::kIconConnectActive,
                        Ids::kIconDisconnectActive,
                        Ids::kIconDisconnectIdle,
                        Ids::kIconGet,
                        Ids::kIconSend,
                        Ids::kIconClientOpen,
                        Ids::kIconClientRename,
                        Ids::kIconClientDelete,
                        Ids::kIconClientQueue,
                        Ids::kIconClientTransfer,
                        Ids::kIconHostOpen,
                        Ids::kIconHostRename,
                        Ids::kIconHostDelete,
                        Ids::kIconHostQueue,
                        Ids::kIconHostTransfer,
                        Ids::kIconQueueTransfer,
                        Ids::kIconQueueCancel,
                        Ids::kIconQueueSelectAll,
                        Ids::kIconQueueClear,
                        Ids::kIconWorkerIdle,
                        Ids::kIconWorkerBusy,
                        Ids::kIconWorkerInServerCall,
                        Ids::kIconComputer,
                        Ids::kIconDrive,
                        Ids::kIconFolder,
                        Ids::kIconFile,
                        Ids::kIconQueueRow,
                        Ids::kIconHostConnected,
                        Ids::kIconHostDisconnected,
                        Ids::kIconTextFile,
                        Ids::kIconHtmlFile,
                        Ids::kIconImageFile,
                        Ids::kIconControlFile,
                        Ids::kIconDocumentFile,
                        Ids::kIconSpreadsheetFile,
                        Ids::kIconVideoFile,
                        Ids::kIconAudioFile,
                        Ids::kIconHelpFile};

// Renders the icon at size×size and counts the pixels whose alpha is above zero. A null icon gives
// a null image with no rows, so the count is 0.
int OpaquePixels(const QIcon& icon, int size) {
    const QImage image = icon.pixmap(size, size).toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    return count;
}

// On a machine without any icon theme these are what the buttons show.
TEST(IconLibraryTest, EveryPictureHasADrawnFallbackOfItsOwn) {
    // 1 + 28 + 16 = 45. std::size yields a size_t, hence the unsigned literal.
    EXPECT_EQ(std::size(kIconIds), 45u);
    std::set<QByteArray> distinct;
    for (int id : kIconIds) {
        const QIcon icon = DrawnIcons::Icon(id);
        // Each size must have more opaque pixels than its side length, for example more than 16 at
        // 16×16. This refuses an empty drawing or one holding no more than a single row's worth of
        // pixels.
        for (int size : {16, 24, 32}) {
            EXPECT_GT(OpaquePixels(icon, size), size) << "icon " << id << " at " << size;
        }
        // The raw bytes of the 32×32 image act as a set key. Two identical drawings give equal
        // keys and count once, so the size check below passes only if all 45 differ.
        const QImage image = icon.pixmap(32, 32).toImage();
        distinct.insert(
            QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    }
    // Client and host commands share a glyph shape but differ in colour or mark.
    EXPECT_EQ(distinct.size(), std::size(kIconIds));
}

// Unlike the test above, this one goes through IconLibrary, which must return a drawn icon when
// the running theme has none.
TEST(IconLibraryTest, EveryPictureIsAvailableWhateverTheTheme) {
    for (int id : kIconIds) {
        const QIcon icon = IconLibrary::Icon(id);
        EXPECT_FALSE(icon.isNull()) << id;
        EXPECT_GT(OpaquePixels(icon, 24), 0) << id;
        // The application icon alone may have no theme names.
        if (id != Ids::kIconApp) {
            EXPECT_FALSE(IconLibrary::ThemeNames(id).isEmpty()) << id;
        }
    }
}

TEST(IconLibraryTest, SharedImageListIsInIndexOrder) {
    // Slot i of the shared image list must hold expected[i]. The loop compares slot by slot, so a
    // failure names the wrong index.
    const int expected[IconLibrary::kImageListSize] = {1940, 1950, 1970, 1960, 3050, 3007,
                                                       3012, 3017, 3038, 3039, 3041, 3037,
                                                       3040, 3044, 3043, 3045};
    const auto& ids = IconLibrary::ImageListIconIds();
    for (int i = 0; i < IconLibrary::kImageListSize; ++i) {
        EXPECT_EQ(ids[i], expected[i]) << "index " << i;
    }
    // This checks how many images the list holds, apart from the ids checked above.
    EXPECT_EQ(IconLibrary::SharedImageList().size(), 16u);
}

}  // namespace
