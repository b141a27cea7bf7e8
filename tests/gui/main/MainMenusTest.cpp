/*
 * Checks that the main window's menu bar, its three context menus and its buttons carry the
 * expected entries and command ids, and that each one runs its id through the dialog's command
 * table. Flatten turns a menu tree into "path|text|id" strings and collects the leaf actions.
 * ExpectMenu compares those strings with an expected list and checks that each leaf's object name
 * is its id. It then installs a recording handler per id, triggers every leaf and expects the
 * recorded ids in menu order. kQueueEntries is written without a menu title, so the Queue menu and
 * the queue context menu can share it.
 */
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "MainDlgFixture.h"

namespace {

// "Title|Entry|id" per entry, "Title|-" per separator, submenus as a further level.
void Flatten(const QString& path, const QList<QAction*>& actions, QStringList& out,
             std::vector<QAction*>& commands) {
    // Actions are walked in the order the menu holds them, so the flattened list and the collected
    // commands keep the menu's own order, submenus inline.
    for (QAction* action : actions) {
        if (action->isSeparator()) {
            out << path + QStringLiteral("|-");
        } else if (action->menu() != nullptr) {
            // A submenu adds its title to the path and yields no entry of its own: "&Shift" at an
            // empty path makes its child "|&Shift|&Top|1410".
            Flatten(path + QLatin1Char('|') + action->text(), action->menu()->actions(), out,
                    commands);
        } else {
            // The id comes from the action's data; an action without int data prints as 0.
            out << path + QLatin1Char('|') + action->text() + QLatin1Char('|') +
                       QString::number(action->data().toInt());
            // Only leaves are collected, so separators and submenu holders are never triggered
            // below.
            commands.push_back(action);
        }
    }
}

// A context menu is flattened from an empty path, so these entries begin with "|" and match it
// directly; the menu bar's Queue menu gets a prefix through Prefixed.
const QStringList kQueueEntries = {
    "|&Transfer|1420",    "|Ca&ncel Transfer|4023", "|-", "|&Shift|&Top|1410",   "|&Shift|&Up|1440",
    "|&Shift|&Down|1370", "|&Shift|&Bottom|1340",   "|-", "|&Reset Status|1380", "|&Delete|1360",
    "|C&lear|1350"};

// Example: prefix "|&Queue" and "|-" give "|&Queue|-".
QStringList Prefixed(const QString& prefix, const QStringList& entries) {
    QStringList result;
    for (const QString& entry : entries) {
        result << prefix + entry;
    }
    return result;
}

class MainMenusTest : public MainDlgFixture {
protected:
    // Checks the menu's entries and that each one sends its own id to the command table.
    void ExpectMenu(const QString& name, const QList<QAction*>& actions,
                    const QStringList& expected) {
        QStringList entries;
        std::vector<QAction*> commands;
        Flatten(QString(), actions, entries, commands);
        // The menu's name is streamed so a failure says which menu differs.
        EXPECT_EQ(entries, expected) << name.toStdString();
        std::vector<int> ids;
        for (QAction* action : commands) {
            const int id = action->data().toInt();
            EXPECT_EQ(action->objectName(), QString::number(id));
            ids.push_back(id);
            // Set replaces the table's handler for id with one that records it. An id carried by
            // two entries, such as 32777, is set twice; the last handler still records the same
            // id, once per trigger.
            dlg_->Commands().Set(id, [this, id] { routed_.push_back(id); });
        }
        // Only the triggers below may count.
        routed_.clear();
        for (QAction* action : commands) {
            action->trigger();
        }
        // Equal lists prove that each trigger reached its own id, in menu order, and that no other
        // command ran.
        EXPECT_EQ(routed_, ids) << name.toStdString();
    }
};

TEST_F(MainMenusTest, MainMenuCarriesItsEntriesAndIds) {
    Open();
    EXPECT_EQ(dlg_->MenuBar()->objectName(), QStringLiteral("2080"));
    QStringList expected = {"|&File|&New|1100",
                            "|&File|&Open...|1330",
                            "|&File|&Save|1490",
                            "|&File|Save &As...|1460",
                            "|&File|&Close|1200",
                            "|&File|-",
                            "|&File|E&xit|1240",
                            "|&Session|Connec&t...|1210",
                            "|&Session|&Disconnect|1220",
                            "|&Session|-",
                            "|&Session|&Edit|1230",
                            "|&Client|&Toggle Select|1180",
                            "|&Client|-",
                            "|&Client|&Open|1150",
                            "|&Client|De&lete|1140",
                            "|&Client|&Rename...|1160",
                            "|&Client|&New Directory...|7006",
                            "|&Client|-",
                            "|&Client|Tr&ansfer|32777",
                            "|&Client|&Queue|1130",
                            "|&Client|-",
                            "|&Client|Re&fresh|4002",
                            "|H&ost|&Toggle Select|1310",
                            "|H&ost|-",
                            "|H&ost|&Open|1280",
                            "|H&ost|De&lete|1270",
                            "|H&ost|&Rename...|1290",
                            "|H&ost|&New Directory...|7007",
                            "|H&ost|-",
                            "|H&ost|Tr&ansfer|32777",
                            "|H&ost|&Queue|1260",
                            "|H&ost|-",
                            "|H&ost|Re&fresh|4001",
                            "|H&ost|-",
                            "|H&ost|&Connect|1640"};
    // The Queue menu is the shared queue entries plus a separator and Log.
    expected << Prefixed(QStringLiteral("|&Queue"), kQueueEntries + QStringList{"|-", "|Lo&g|8100"});
    expected << QStringList{"|&Help|&Topics...|57670",
                            "|&Help|&Finder...|57667",
                            "|&Help|&Index...|57666",
                            "|&Help|-",
                            "|&Help|Internet &Support...|32776",
                            "|&Help|-",
                            "|&Help|&About Ostrel...|1090"};
    // The bar's actions are its top-level menus, so their titles start every path.
    ExpectMenu(QStringLiteral("2080"), dlg_->MenuBar()->actions(), expected);
}

TEST_F(MainMenusTest, ContextMenusSendTheSameIds) {
    Open();
    // This differs from the menu bar's Client menu: "&Rename" has no dots and Transfer carries
    // 32778.
    const QStringList client = {
        "|&Toggle Select|1180",    "|-", "|&Open|1150",      "|De&lete|1140", "|&Rename|1160",
        "|&New Directory...|7006", "|-", "|Tr&ansfer|32778", "|&Queue|1130",  "|-",
        "|Re&fresh|4002"};
    const QStringList host = {
        "|&Toggle Select|1310",    "|-", "|&Open|1280",      "|De&lete|1270", "|&Rename...|1290",
        "|&New Directory...|7007", "|-", "|Tr&ansfer|32777", "|&Queue|1260",  "|-",
        "|Re&fresh|4001",          "|-", "|&Connect|1640"};
    QStringList queue = kQueueEntries;
    queue << "|-"
          << "|Select &All|1450";
    const struct {
        int menuId;
        QStringList entries;
    } menus[] = {{Ids::kClientContextMenu, client},
                 {Ids::kHostContextMenu, host},
                 {Ids::kQueueContextMenu, queue}};
    for (const auto& menu : menus) {
        QMenu* contextMenu = dlg_->ContextMenu(menu.menuId);
        // ASSERT ends the test before a null menu is used.
        ASSERT_NE(contextMenu, nullptr);
        EXPECT_EQ(contextMenu->objectName(), QString::number(menu.menuId));
        ExpectMenu(contextMenu->objectName(), contextMenu->actions(), menu.entries);
    }
}

TEST_F(MainMenusTest, ButtonsSendTheirIdsThroughTheSameTable) {
    Open();
    const int ids[] = {Ids::kOpenSession,    Ids::kCloseSession,   Ids::kNewSession,
                       Ids::kClientOpen,     Ids::kClientRename,   Ids::kClientDelete,
                       Ids::kClientQueue,    Ids::kClientTransfer, Ids::kHostOpen,
                       Ids::kHostRename,     Ids::kHostDelete,     Ids::kHostQueue,
                       Ids::kHostTransfer,   Ids::kQueueTransfer,  Ids::kQueueCancelTransfer,
                       Ids::kQueueSelectAll, Ids::kQueueClear};
    for (int id : ids) {
        dlg_->Commands().Set(id, [this, id] { routed_.push_back(id); });
        QTest::mouseClick(Button(id), Qt::LeftButton);
    }
    // Ids are set and clicked one at a time, so an exact match in click order shows that each
    // click ran only its own id.
    EXPECT_EQ(routed_, std::vector<int>(std::begin(ids), std::end(ids)));
}

}  // namespace
