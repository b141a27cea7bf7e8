/*
 * Maps each icon number to a picture. Icon first runs a one-time theme setup, then tries each
 * freedesktop name listed for the number in kThemeNames through QIcon::fromTheme, and falls back
 * to DrawnIcons when no name resolves. The setup widens Qt's theme search paths with the generic
 * data icon folders. When one of kCompleteThemes is installed there, the setup makes it the theme
 * or the fallback theme. ImageListIconIds fixes the image-index order, and SharedImageList
 * resolves that order into pictures.
 */
#include "gui/base/IconLibrary.h"

#include <QDir>
#include <QStandardPaths>

#include <mutex>

#include "core/settings/Ids.h"
#include "gui/base/DrawnIcons.h"

namespace {

// Themes known to carry the freedesktop names used below; the first one installed is used
// when the desktop has chosen no theme of its own (no desktop session, or the offscreen
// platform), or as the fallback of a theme that lacks a name.
const char* const kCompleteThemes[] = {"Adwaita", "breeze", "Papirus", "oxygen", "Tango"};

// The outer loop runs over the themes and the inner one over the paths, so the list order sets
// preference rather than the path order: with both breeze and Papirus installed, breeze wins
// whichever folder comes first.
QString InstalledCompleteTheme(const QStringList& searchPaths) {
    for (const char* theme : kCompleteThemes) {
        for (const QString& path : searchPaths) {
            if (QDir(path).exists(QString::fromLatin1(theme) + QStringLiteral("/index.theme"))) {
                return QString::fromLatin1(theme);
            }
        }
    }
    // An empty result makes PrepareThemeLookup leave the theme and fallback names untouched.
    return QString();
}

// Qt searches the desktop's icon folders only on platforms that report a desktop theme;
// make the lookup the same everywhere, once per process.
void PrepareThemeLookup() {
    // call_once runs the setup only on the first Icon call, and any concurrent first callers wait
    // until it has finished.
    static std::once_flag once;
    std::call_once(once, [] {
        // Qt's own search paths stay first, so they keep priority; a data folder is appended only
        // when it is not listed yet, so this step adds no duplicate path.
        QStringList paths = QIcon::themeSearchPaths();
        const QStringList dataIcons =
            QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                      QStandardPaths::LocateDirectory);
        for (const QString& dir : dataIcons) {
            if (!paths.contains(dir)) {
                paths << dir;
            }
        }
        // The paths are set before a theme is chosen, because InstalledCompleteTheme and every
        // later fromTheme lookup search this widened list.
        QIcon::setThemeSearchPaths(paths);

        const QString complete = InstalledCompleteTheme(paths);
        if (complete.isEmpty()) {
            return;
        }
        const QString current = QIcon::themeName();
        // With no theme, or only the bare hicolor base, the complete theme becomes the theme
        // itself. Otherwise the desktop's choice is kept, and the complete theme becomes the
        // fallback only when no real fallback is set.
        if (current.isEmpty() || current == QLatin1String("hicolor")) {
            QIcon::setThemeName(complete);
        } else if (QIcon::fallbackThemeName().isEmpty() ||
                   QIcon::fallbackThemeName() == QLatin1String("hicolor")) {
            QIcon::setFallbackThemeName(complete);
        }
    });
}

// One row of the lookup table: an icon number and its freedesktop names, in order of preference.
struct ThemeEntry {
    int iconId;
    std::initializer_list<const char*> names;
};

// ThemeNames searches this table linearly, and a number absent from it is always drawn. Some
// numbers share names: open session and client open both use document-open, so they show the same
// theme picture.
const ThemeEntry kThemeNames[] = {
    // Session toolbar.
    {Ids::kIconOpenSession, {"document-open"}},
    {Ids::kIconCloseSession, {"document-close", "window-close"}},
    {Ids::kIconNewSession, {"document-new"}},
    {Ids::kIconEditSession, {"document-properties", "document-edit"}},
    {Ids::kIconSaveSession, {"document-save"}},
    {Ids::kIconConnectIdle, {"network-wired", "network-connect"}},
    {Ids::kIconConnectActive, {"network-transmit-receive", "network-connect"}},
    {Ids::kIconDisconnectActive, {"network-offline", "network-disconnect"}},
    {Ids::kIconDisconnectIdle, {"network-wired-disconnected", "network-disconnect"}},
    // Direction switch and tree commands.
    {Ids::kIconGet, {"go-previous"}},
    {Ids::kIconSend, {"go-next"}},
    {Ids::kIconClientOpen, {"document-open"}},
    {Ids::kIconClientRename, {"edit-rename", "insert-text"}},
    {Ids::kIconClientDelete, {"edit-delete"}},
    {Ids::kIconClientQueue, {"list-add"}},
    {Ids::kIconClientTransfer, {"network-transmit", "go-next"}},
    {Ids::kIconHostOpen, {"folder-remote", "document-open-remote", "document-open"}},
    {Ids::kIconHostRename, {"edit-rename", "insert-text"}},
    {Ids::kIconHostDelete, {"edit-delete"}},
    {Ids::kIconHostQueue, {"list-add"}},
    {Ids::kIconHostTransfer, {"network-receive", "go-previous"}},
    // Queue buttons.
    {Ids::kIconQueueTransfer, {"media-playback-start"}},
    {Ids::kIconQueueCancel, {"process-stop", "media-playback-stop"}},
    {Ids::kIconQueueSelectAll, {"edit-select-all"}},
    {Ids::kIconQueueClear, {"edit-clear", "edit-clear-all", "edit-delete"}},
    // Worker button states.
    {Ids::kIconWorkerIdle, {"user-offline", "network-idle"}},
    {Ids::kIconWorkerBusy, {"user-idle", "network-transmit"}},
    {Ids::kIconWorkerInServerCall, {"user-available", "network-transmit-receive"}},
    // Shared image list.
    {Ids::kIconComputer, {"computer"}},
    {Ids::kIconDrive, {"drive-harddisk"}},
    {Ids::kIconFolder, {"folder"}},
    {Ids::kIconFile, {"application-x-generic", "text-x-generic"}},
    {Ids::kIconQueueRow, {"mail-send-receive", "emblem-documents"}},
    {Ids::kIconHostConnected, {"network-server"}},
    {Ids::kIconHostDisconnected, {"network-offline", "network-server"}},
    {Ids::kIconTextFile, {"text-x-generic"}},
    {Ids::kIconHtmlFile, {"text-html"}},
    {Ids::kIconImageFile, {"image-x-generic"}},
    {Ids::kIconControlFile, {"application-x-addon", "application-x-sharedlib"}},
    {Ids::kIconDocumentFile, {"x-office-document"}},
    {Ids::kIconSpreadsheetFile, {"x-office-spreadsheet"}},
    {Ids::kIconVideoFile, {"video-x-generic"}},
    {Ids::kIconAudioFile, {"audio-x-generic"}},
    {Ids::kIconHelpFile, {"help-contents", "help-browser"}},
};

}  // namespace

// Built once, on first use; the position in this array is the image index, so entry 4 is the queue
// row and entries 5 and 6 are the connected and disconnected host root.
const std::array<int, IconLibrary::kImageListSize>& IconLibrary::ImageListIconIds() {
    static const std::array<int, kImageListSize> ids = {
        Ids::kIconComputer,         Ids::kIconDrive,
        Ids::kIconFolder,           Ids::kIconFile,
        Ids::kIconQueueRow,         Ids::kIconHostConnected,
        Ids::kIconHostDisconnected, Ids::kIconTextFile,
        Ids::kIconHtmlFile,         Ids::kIconImageFile,
        Ids::kIconControlFile,      Ids::kIconDocumentFile,
        Ids::kIconSpreadsheetFile,  Ids::kIconVideoFile,
        Ids::kIconAudioFile,        Ids::kIconHelpFile};
    return ids;
}

// Converts the names of the first matching entry to QStrings. A number with no entry yields an
// empty list, so Icon goes straight to the drawn picture.
QStringList IconLibrary::ThemeNames(int iconId) {
    for (const ThemeEntry& entry : kThemeNames) {
        if (entry.iconId == iconId) {
            QStringList names;
            for (const char* name : entry.names) {
                names << QString::fromLatin1(name);
            }
            return names;
        }
    }
    return {};
}

// PrepareThemeLookup must come before fromTheme, or the lookup would use Qt's default paths and
// theme. For example, kIconCloseSession tries document-close, then window-close, and then the
// drawn picture. Nothing is cached, so every call resolves the picture again.
QIcon IconLibrary::Icon(int iconId) {
    PrepareThemeLookup();
    for (const QString& name : ThemeNames(iconId)) {
        QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull()) {
            return icon;
        }
    }
    return DrawnIcons::Icon(iconId);
}

// Icon is called once per entry of ImageListIconIds, so each vector index equals its image index;
// reserve fits the fixed 16 entries.
std::vector<QIcon> IconLibrary::SharedImageList() {
    std::vector<QIcon> images;
    images.reserve(kImageListSize);
    for (int iconId : ImageListIconIds()) {
        images.push_back(Icon(iconId));
    }
    return images;
}
