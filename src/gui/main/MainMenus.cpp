#include "gui/main/MainMenus.h"

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <initializer_list>

#include "core/settings/Ids.h"

namespace {

constexpr int kSeparator = 0;
constexpr int kShiftSubmenu = -1;  // the "&Shift" submenu of queue moves

struct Entry {
    const char* text;
    int id;
};

constexpr Entry kSep{nullptr, kSeparator};
constexpr Entry kShift{"&Shift", kShiftSubmenu};

void AddEntries(QMenu* menu, std::initializer_list<Entry> entries,
                const MainMenus::CommandSink& send);

void AddShiftSubmenu(QMenu* menu, const MainMenus::CommandSink& send) {
    QMenu* shift = menu->addMenu(QString::fromLatin1(kShift.text));
    AddEntries(shift,
               {{"&Top", Ids::kQueueTop},
                {"&Up", Ids::kQueueUp},
                {"&Down", Ids::kQueueDown},
                {"&Bottom", Ids::kQueueBottom}},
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
            QAction* action = menu->addAction(QString::fromLatin1(entry.text));
            const int id = entry.id;
            action->setObjectName(QString::number(id));
            action->setData(id);
            QObject::connect(action, &QAction::triggered, menu, [send, id] { send(id); });
        }
    }
}

// The client tree's entries; the main menu's Client menu differs only in its Transfer
// entry (32777 there, 32778 here) and its Rename caption.
void AddClientEntries(QMenu* menu, bool contextMenu, const MainMenus::CommandSink& send) {
    AddEntries(menu,
               {{"&Toggle Select", Ids::kClientToggleSelect},
                kSep,
                {"&Open", Ids::kClientOpen},
                {"De&lete", Ids::kClientDelete},
                {contextMenu ? "&Rename" : "&Rename...", Ids::kClientRename},
                {"&New Directory...", Ids::kClientNewDirectory},
                kSep,
                {"Tr&ansfer", contextMenu ? Ids::kClientTransfer : Ids::kHostTransfer},
                {"&Queue", Ids::kClientQueue},
                kSep,
                {"Re&fresh", Ids::kClientRefresh}},
               send);
}

void AddHostEntries(QMenu* menu, const MainMenus::CommandSink& send) {
    AddEntries(menu,
               {{"&Toggle Select", Ids::kHostToggleSelect},
                kSep,
                {"&Open", Ids::kHostOpen},
                {"De&lete", Ids::kHostDelete},
                {"&Rename...", Ids::kHostRename},
                {"&New Directory...", Ids::kHostNewDirectory},
                kSep,
                {"Tr&ansfer", Ids::kHostTransfer},
                {"&Queue", Ids::kHostQueue},
                kSep,
                {"Re&fresh", Ids::kHostRefresh},
                kSep,
                // Carries the switch's own id: it re-applies the switch's current position.
                {"&Connect", Ids::kConnectButton}},
               send);
}

void AddQueueEntries(QMenu* menu, bool contextMenu, const MainMenus::CommandSink& send) {
    AddEntries(menu,
               {{"&Transfer", Ids::kQueueTransfer},
                {"Ca&ncel Transfer", Ids::kQueueMenuCancelTransfer},
                kSep,
                kShift,
                kSep,
                {"&Reset Status", Ids::kQueueResetStatus},
                {"&Delete", Ids::kQueueDelete},
                {"C&lear", Ids::kQueueClear}},
               send);
    if (contextMenu) {
        AddEntries(menu, {kSep, {"Select &All", Ids::kQueueSelectAll}}, send);
    }
}

QMenu* AddTopMenu(QMenuBar* bar, const char* title) {
    return bar->addMenu(QString::fromLatin1(title));
}

}  // namespace

QMenuBar* MainMenus::CreateMainMenu(QWidget* parent, const CommandSink& send) {
    auto* bar = new QMenuBar(parent);
    bar->setObjectName(QString::number(Ids::kMainMenu));
    // The bar sits inside the dialog, never in a desktop-wide global menu.
    bar->setNativeMenuBar(false);

    AddEntries(AddTopMenu(bar, "&File"),
               {{"&New", Ids::kNewSession},
                {"&Open...", Ids::kOpenSession},
                {"&Save", Ids::kSaveSession},
                {"Save &As...", Ids::kSaveSessionAs},
                {"&Close", Ids::kCloseSession},
                kSep,
                {"E&xit", Ids::kExit}},
               send);
    AddEntries(AddTopMenu(bar, "&Session"),
               {{"Connec&t...", Ids::kSessionConnect},
                {"&Disconnect", Ids::kSessionDisconnect},
                kSep,
                {"&Edit", Ids::kEditSession}},
               send);
    AddClientEntries(AddTopMenu(bar, "&Client"), false, send);
    AddHostEntries(AddTopMenu(bar, "H&ost"), send);
    QMenu* queue = AddTopMenu(bar, "&Queue");
    AddQueueEntries(queue, false, send);
    AddEntries(queue, {kSep, {"&Log", Ids::kQueueShowLog}}, send);
    QAction* log = queue->findChild<QAction*>(QString::number(Ids::kQueueShowLog));
    log->setCheckable(true);
    log->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    AddEntries(AddTopMenu(bar, "&Help"),
               {{"&Topics...", Ids::kHelpTopics},
                {"&Finder...", Ids::kHelpFinder},
                {"&Index...", Ids::kHelpIndex},
                kSep,
                {"Internet &Support...", Ids::kHelpSupport},
                kSep,
                {"&About Ostrel...", Ids::kAbout}},
               send);
    return bar;
}

QMenu* MainMenus::CreateContextMenu(int menuId, QWidget* parent, const CommandSink& send) {
    QMenu* menu = nullptr;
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
    menu->setObjectName(QString::number(menuId));
    return menu;
}
