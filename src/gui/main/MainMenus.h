#pragma once

#include <functional>

class QMenu;
class QMenuBar;
class QWidget;

// The main menu (2080) and the three context menus (2060 client, 2070 host, 2090 queue).
// Every entry sends its command id to the given sink; entries carry the id as their
// objectName and their data, so callers and tests can find them by id.
namespace MainMenus {

using CommandSink = std::function<void(int id)>;

// File, Session, Client, Host, Queue and Help.
QMenuBar* CreateMainMenu(QWidget* parent, const CommandSink& send);

// menuId is one of Ids::kClientContextMenu, kHostContextMenu, kQueueContextMenu; any other
// id gives nullptr.
QMenu* CreateContextMenu(int menuId, QWidget* parent, const CommandSink& send);

}  // namespace MainMenus
