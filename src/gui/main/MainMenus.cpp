/*
 * Builds the main menu bar and the three context menus from tables of Entry pairs. Each pair is a
 * translatable caption with a command id, the separator marker or the Shift-submenu marker.
 * AddEntries walks a table in order and turns each real entry into a QAction whose objectName and
 * data hold the id and whose triggered signal calls the sink with that id. Every connection holds
 * its own copy of the sink, so whatever the sink refers to must outlive the menus. The Client,
 * Host and Queue builders serve both the bar and the context menus, with a flag for the few
 * differences.
 */
#include "gui/main/MainMenus.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <initializer_list>

#include "core/settings/Ids.h"

namespace {

// Id 0 is reserved for separators and -1 for the Shift submenu, so no command can use either value
// as its id.
constexpr int kSeparator = 0;
constexpr int kShiftSubmenu = -1;  // the "&Shift" submenu of queue moves

struct Entry {
    const char* text;
    int id;
};

constexpr Entry kSep{nullptr, kSeparator};
// QT_TRANSLATE_NOOP only marks the caption for extraction. Text translates it when the menu is
// built, in the same "MainMenus" context, which must match for the translation to be found.
constexpr Entry kShift{QT_TRANSLATE_NOOP("MainMenus", "&Shift"), kShiftSubmenu};

// Declared ahead because AddEntries and AddShiftSubmenu call each other.
void AddEntries(QMenu* menu, std::initializer_list<Entry> entries,
                const MainMenus::CommandSink& send);

// The text in the user's language.
QString Text(const char* text) {
    // A caption with no translation comes back unchanged.
    return QCoreApplication::translate("MainMenus", text);
}

void AddShiftSubmenu(QMenu* menu, const MainMenus::CommandSink& send) {
    // The submenu is created at the marker's place in the table, so it keeps its position between
    // the surrounding separators, and it is owned by menu.
    QMenu* shift = menu->addMenu(Text(kShift.text));
    AddEntries(shift,
               {{QT_TRANSLATE_NOOP("MainMenus", "&Top"), Ids::kQueueTop},
                {QT_TRANSLATE_NOOP("MainMenus", "&Up"), Ids::kQueueUp},
                {QT_TRANSLATE_NOOP("MainMenus", "&Down"), Ids::kQueueDown},
                {QT_TRANSLATE_NOOP("MainMenus", "&Bottom"), Ids::kQueueBottom}},
               send);
}

void AddEntries(QMenu* menu, std::initializer_list<Entry> entries,
                const MainMenus::CommandSink& send) {
    for (const Entry& entry : entries) {
        if (entry.id == kSeparator) {
            menu->addSeparator();
        } else if (entry.id == kShiftSubmenu) {
            AddShiftSubmenu(menu, send);
        } else {
            QAction* action = menu->addAction(Text(entry.text));
            const int id = entry.id;
            // The decimal id as objectName is what findChild looks for, as CreateMainMenu does to
            // find the Log entry.
            action->setObjectName(QString::number(id));
            action->setData(id);
            // menu is the context object, so the connection ends with the menu. id is copied so
            // that each lambda sends its own entry's value.
            QObject::connect(action, &QAction::triggered, menu, [send, id] { send(id); });
        }
    }
}

// The client tree's entries; the main menu's Client menu differs only in its Transfer
// entry (32777 there, 32778 here) and its Rename caption.
void AddClientEntries(QMenu* menu, bool contextMenu, const MainMenus::CommandSink& send) {
    AddEntries(menu,
               {{QT_TRANSLATE_NOOP("MainMenus", "&Toggle Select"), Ids::kClientToggleSelect},
                kSep,
                {QT_TRANSLATE_NOOP("MainMenus", "&Open"), Ids::kClientOpen},
                {QT_TRANSLATE_NOOP("MainMenus", "De&lete"), Ids::kClientDelete},
                {contextMenu ? QT_TRANSLATE_NOOP("MainMenus", "&Rename")
                             : QT_TRANSLATE_NOOP("MainMenus", "&Rename..."),
                 Ids::kClientRename},
                {QT_TRANSLATE_NOOP("MainMenus", "&New Directory..."), Ids::kClientNewDirectory},
                kSep,
                {QT_TRANSLATE_NOOP("MainMenus", "Tr&ansfer"),
                 contextMenu ? Ids::kClientTransfer : Ids::kHostTransfer},
                {QT_TRANSLATE_NOOP("MainMenus", "&Queue"), Ids::kClientQueue},
                kSep,
                {QT_TRANSLATE_NOOP("MainMenus", "Re&fresh"), Ids::kClientRefresh}},
               send);
}

void AddHostEntries(QMenu* menu, const MainMenus::CommandSink& send) {
    // The host entries are the same in the bar and the context menu, so no flag is needed here.
    AddEntries(menu,
               {{QT_TRANSLATE_NOOP("MainMenus", "&Toggle Select"), Ids::kHostToggleSelect},
                kSep,
                {QT_TRANSLATE_NOOP("MainMenus", "&Open"), Ids::kHostOpen},
                {QT_TRANSLATE_NOOP("MainMenus", "De&lete"), Ids::kHostDelete},
                {QT_TRANSLATE_NOOP("MainMenus", "&Rename..."), Ids::kHostRename},
                {QT_TRANSLATE_NOOP("MainMenus", "&New Directory..."), Ids::kHostNewDirectory},
                kSep,
                {QT_TRANSLATE_NOOP("MainMenus", "Tr&ansfer"), Ids::kHostTransfer},
                {QT_TRANSLATE_NOOP("MainMenus", "&Queue"), Ids::kHostQueue},
                kSep,
                {QT_TRANSLATE_NOOP("MainMenus", "Re&fresh"), Ids::kHostRefresh},
                kSep,
                // Carries the switch's own id: it re-applies the switch's current position.
                {QT_TRANSLATE_NOOP("MainMenus", "&Connect"), Ids::kConnectButton}},
               send);
}

// With contextMenu set, only a trailing separator and Select All are added. In the bar,
// CreateMainMenu appends Log instead.
void AddQueueEntries(QMenu* menu, bool contextMenu, const MainMenus::CommandSink& send) {
    AddEntries(menu,
               {{QT_TRANSLATE_NOOP("MainMenus", "&Transfer"), Ids::kQueueTransfer},
                {QT_TRANSLATE_NOOP("MainMenus", "Ca&ncel Transfer"), Ids::kQueueMenuCancelTransfer},
                kSep,
                kShift,
                kSep,
                {QT_TRANSLATE_NOOP("MainMenus", "&Reset Status"), Ids::kQueueResetStatus},
                {QT_TRANSLATE_NOOP("MainMenus", "&Delete"), Ids::kQueueDelete},
                {QT_TRANSLATE_NOOP("MainMenus", "C&lear"), Ids::kQueueClear}},
               send);
    if (contextMenu) {
        AddEntries(menu,
                   {kSep, {QT_TRANSLATE_NOOP("MainMenus", "Select &All"), Ids::kQueueSelectAll}},
                   send);
    }
}

// Each top-level menu is created and owned by the bar, in the order of these calls.
QMenu* AddTopMenu(QMenuBar* bar, const char* title) {
    return bar->addMenu(Text(title));
}

}  // namespace

QMenuBar* MainMenus::CreateMainMenu(QWidget* parent, const CommandSink& send) {
    auto* bar = new QMenuBar(parent);
    bar->setObjectName(QString::number(Ids::kMainMenu));
    // The bar sits inside the dialog, never in a desktop-wide global menu.
    bar->setNativeMenuBar(false);

    AddEntries(AddTopMenu(bar, QT_TRANSLATE_NOOP("MainMenus", "&File")),
               {{QT_TRANSLATE_NOOP("MainMenus", "&New"), Ids::kNewSession},
                {QT_TRANSLATE_NOOP("MainMenus", "&Open..."), Ids::kOpenSession},
                {QT_TRANSLATE_NOOP("MainMenus", "&Save"), Ids::kSaveSession},
                {QT_TRANSLATE_NOOP("MainMenus", "Save &As..."), Ids::kSaveSessionAs},
                {QT_TRANSLATE_NOOP("MainMenus", "&Close"), Ids::kCloseSession},
                kSep,
                {QT_TRANSLATE_NOOP("MainMenus", "E&xit"), Ids::kExit}},
               send);
    AddEntries(AddTopMenu(bar, QT_TRANSLATE_NOOP("MainMenus", "&Session")),
               {{QT_TRANSLATE_NOOP("MainMenus", "Connec&t..."), Ids::kSessionConnect},
                {QT_TRANSLATE_NOOP("MainMenus", "&Disconnect"), Ids::kSessionDisconnect},
                kSep,
                {QT_TRANSLATE_NOOP("MainMenus", "&Edit"), Ids::kEditSession}},
               send);
    // false selects the bar's variant: "&Rename..." and the host Transfer id.
    AddClientEntries(AddTopMenu(bar, QT_TRANSLATE_NOOP("MainMenus", "&Client")), false, send);
    AddHostEntries(AddTopMenu(bar, QT_TRANSLATE_NOOP("MainMenus", "H&ost")), send);
    QMenu* queue = AddTopMenu(bar, QT_TRANSLATE_NOOP("MainMenus", "&Queue"));
    AddQueueEntries(queue, false, send);
    AddEntries(queue, {kSep, {QT_TRANSLATE_NOOP("MainMenus", "Lo&g"), Ids::kQueueShowLog}}, send);
    // AddEntries returns nothing, so the just-added entry is found again by its id. It was added
    // one line above, so the pointer is never null.
    QAction* log = queue->findChild<QAction*>(QString::number(Ids::kQueueShowLog));
    // Checkable so its tick can show whether the log is visible. Ctrl+L triggers it like a click
    // and sends the same id.
    log->setCheckable(true);
    log->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    AddEntries(AddTopMenu(bar, QT_TRANSLATE_NOOP("MainMenus", "&Help")),
               {{QT_TRANSLATE_NOOP("MainMenus", "&Topics..."), Ids::kHelpTopics},
                {QT_TRANSLATE_NOOP("MainMenus", "&Finder..."), Ids::kHelpFinder},
                {QT_TRANSLATE_NOOP("MainMenus", "&Index..."), Ids::kHelpIndex},
                kSep,
                {QT_TRANSLATE_NOOP("MainMenus", "Internet &Support..."), Ids::kHelpSupport},
                kSep,
                {QT_TRANSLATE_NOOP("MainMenus", "&About Ostrel..."), Ids::kAbout}},
               send);
    return bar;
}

QMenu* MainMenus::CreateContextMenu(int menuId, QWidget* parent, const CommandSink& send) {
    QMenu* menu = nullptr;
    // Unknown ids return before anything is allocated, so no stray menu is left parented to
    // parent.
    switch (menuId) {
        case Ids::kClientContextMenu:
            menu = new QMenu(parent);
            AddClientEntries(menu, true, send);
            break;
        case Ids::kHostContextMenu:
            menu = new QMenu(parent);
            AddHostEntries(menu, send);
            break;
        case Ids::kQueueContextMenu:
            menu = new QMenu(parent);
            AddQueueEntries(menu, true, send);
            break;
        default:
            return nullptr;
    }
    // Named by its decimal id like the entries, so it can be found with findChild.
    menu->setObjectName(QString::number(menuId));
    return menu;
}
