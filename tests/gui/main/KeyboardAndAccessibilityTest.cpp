#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <map>

#include "MainDlgFixture.h"
#include "core/settings/PasswordScrambler.h"
#include "gui/dialogs/CRenameDlg.h"
#include "gui/dialogs/CSessionEditorDlg.h"
#include "gui/dialogs/CTipDlg.h"
#include "gui/editor/CFileEditorDlg.h"
#include "gui/trees/TreeCommands.h"
#include "gui/worker/CFtpWorkerDlg.h"
#include "support/EventWait.h"
#include "support/LocalFiles.h"
#include "support/QStringPrinter.h"

namespace {

using KeyboardAndAccessibilityTest = MainDlgFixture;

// The id of the control that has the keyboard focus: the nearest widget, from the focus
// widget up, whose objectName is a number (a combo box's line edit counts as the box).
QString FocusedId() {
    for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget()) {
        bool isNumber = false;
        w->objectName().toInt(&isNumber);
        if (isNumber) {
            return w->objectName();
        }
    }
    return QStringLiteral("<none>");
}

// The ids that Tab visits from first, until it comes back to first. A switch of two
// push-like radio buttons is one stop, as radio groups are: the arrow keys move within it.
QStringList TabOrder(QWidget& window, QWidget* first) {
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus(Qt::TabFocusReason);
    QStringList order{FocusedId()};
    for (int i = 0; i < 100; ++i) {
        QWidget* before = QApplication::focusWidget();
        QTest::keyClick(before, Qt::Key_Tab);
        if (QApplication::focusWidget() == before) {
            break;  // a text area, where Tab is a character
        }
        QString id = FocusedId();
        if (id == QString::number(Ids::kDisconnectButton)) {
            id = QString::number(Ids::kConnectButton);
        } else if (id == QString::number(Ids::kSendButton)) {
            id = QString::number(Ids::kGetButton);
        }
        if (id == order.first()) {
            break;
        }
        order << id;
    }
    return order;
}

QStringList Ids(std::initializer_list<int> ids) {
    QStringList names;
    for (int id : ids) {
        names << QString::number(id);
    }
    return names;
}

// Every button that shows only a picture has a spoken name and a tooltip, and one name
// never stands for two different commands.
void ExpectPictureButtonsNamed(QWidget& window) {
    std::map<QString, QString> tooltipByName;
    int pictureButtons = 0;
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->text().isEmpty() || button->icon().isNull()) {
            continue;
        }
        ++pictureButtons;
        const QString where = window.objectName() + QLatin1Char('/') + button->objectName();
        EXPECT_FALSE(button->accessibleName().isEmpty()) << where.toStdString();
        EXPECT_FALSE(button->toolTip().isEmpty()) << where.toStdString();
        const auto [it, added] = tooltipByName.emplace(button->accessibleName(), button->toolTip());
        EXPECT_TRUE(added || it->second == button->toolTip())
            << where.toStdString()
            << " is named like another button: " << button->accessibleName().toStdString();
    }
    EXPECT_GT(pictureButtons, 0) << window.objectName().toStdString();
}

TEST_F(KeyboardAndAccessibilityTest, EveryPictureButtonOfEveryWindowHasANameAndATooltip) {
    Open("3");
    ExpectPictureButtonsNamed(*dlg_);
    EXPECT_EQ(Button(Ids::kQueueClear)->accessibleName(), QStringLiteral("Clear Queue"));
    EXPECT_EQ(Button(Ids::kQueueClear)->accessibleDescription(),
              QStringLiteral("Clear All Contents From Queue"));
    EXPECT_EQ(dlg_->Workers().Button(2)->accessibleName(), QStringLiteral("Worker 3"));
    for (const int id : {Ids::kClientTree, Ids::kHostTree, Ids::kQueueList, Ids::kStatusLine,
                         Ids::kProgressBar, Ids::kSessionSelector}) {
        EXPECT_FALSE(dlg_->Control(id)->accessibleName().isEmpty()) << id;
    }

    CSessionEditorDlg editor(settings_.Store(), messenger_);
    ExpectPictureButtonsNamed(editor);
    CRenameDlg rename;
    ExpectPictureButtonsNamed(rename);
    CFtpWorkerDlg worker(settings_.Store(), messenger_);
    ExpectPictureButtonsNamed(worker);
    CFileEditorDlg fileEditor(settings_.Store(), messenger_);
    ExpectPictureButtonsNamed(fileEditor);
}

// Tab follows the order of the controls in each window's template.
TEST_F(KeyboardAndAccessibilityTest, TabVisitsTheControlsInTheirTemplateOrder) {
    Open("2");
    QStringList main = Ids(
        {Ids::kOpenSession,   Ids::kCloseSession,        Ids::kNewSession,      Ids::kEditSession,
         Ids::kSaveSession,   Ids::kConnectButton,       Ids::kSessionSelector, Ids::kClientTree,
         Ids::kHostTree,      Ids::kGetButton,           Ids::kClientOpen,      Ids::kClientRename,
         Ids::kClientDelete,  Ids::kClientQueue,         Ids::kClientTransfer,  Ids::kHostOpen,
         Ids::kHostRename,    Ids::kHostDelete,          Ids::kHostQueue,       Ids::kHostTransfer,
         Ids::kQueueTransfer, Ids::kQueueCancelTransfer, Ids::kQueueSelectAll,  Ids::kQueueClear,
         Ids::kQueueList});
    main << Ids({Ids::kWorkerButton, Ids::kWorkerButton});
    EXPECT_EQ(TabOrder(*dlg_, dlg_->Control(Ids::kOpenSession)), main);
    // Within the direction switch the arrow keys move, and choose, as in a radio group.
    Button(Ids::kGetButton)->click();
    Button(Ids::kGetButton)->setFocus();
    QTest::keyClick(Button(Ids::kGetButton), Qt::Key_Right);
    EXPECT_EQ(FocusedId(), QString::number(Ids::kSendButton));
    EXPECT_EQ(dlg_->DirectionLabel()->text(), QStringLiteral("Send Files"));

    CSessionEditorDlg editor(settings_.Store(), messenger_);
    editor.show();
    EXPECT_EQ(TabOrder(editor, editor.findChild<QWidget*>(QString::number(Ids::kEditorServer))),
              Ids({Ids::kEditorServer, Ids::kEditorKnownServers, Ids::kEditorUser,
                   Ids::kEditorPassword, Ids::kEditorHomeFolder, Ids::kEditorConnections,
                   Ids::kEditorTimeout, Ids::kEditorDownloadLimit, Ids::kEditorUploadLimit,
                   Ids::kEditorExistingTarget, Ids::kEditorOk, Ids::kEditorCancel}));
    editor.reject();

    CRenameDlg rename;
    rename.show();
    EXPECT_EQ(TabOrder(rename, rename.findChild<QWidget*>(QString::number(Ids::kRenameNewName))),
              Ids({Ids::kRenameNewName, Ids::kIdOk, Ids::kIdCancel}));
    rename.reject();

    // With a tips file, so that Next Tip is enabled.
    QTemporaryDir tips;
    ASSERT_TRUE(WriteLocal(tips.filePath(QStringLiteral("tips.txt")), "A tip.\nAnother.\n"));
    const QString before = QDir::currentPath();
    QDir::setCurrent(tips.path());
    CTipDlg tip(settings_.Store(), messenger_);
    QDir::setCurrent(before);
    tip.show();
    EXPECT_EQ(TabOrder(tip, tip.findChild<QWidget*>(QString::number(Ids::kTipShowOnStartUp))),
              Ids({Ids::kTipShowOnStartUp, Ids::kTipNext, Ids::kIdOk}));
    tip.reject();

    CFileEditorDlg textEditor(settings_.Store(), messenger_);
    textEditor.show();
    EXPECT_EQ(
        TabOrder(textEditor, textEditor.findChild<QWidget*>(QString::number(Ids::kEditorClose))),
        Ids({Ids::kEditorClose, Ids::kEditorOpenLocal, Ids::kEditorNewText, Ids::kEditorSaveLocal,
             Ids::kEditorSaveToHost, Ids::kEditorText}));
    // Tab is a character in the text; Ctrl+Tab leaves it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(FocusedId(), QString::number(Ids::kEditorClose));
    textEditor.hide();
}

// The menu key opens a tree's menu for its current item, and leaves that item current.
TEST_F(KeyboardAndAccessibilityTest, MenuKeyOpensTheContextMenuAtTheCurrentItem) {
    Open("1");
    SetClientSize(1000, 700);
    QTreeWidget* host = dlg_->HostTree();
    auto* root = new QTreeWidgetItem(QStringList{QStringLiteral("server")});
    host->addTopLevelItem(root);
    for (int i = 0; i < 30; ++i) {
        root->addChild(new QTreeWidgetItem(QStringList{QStringLiteral("file%1").arg(i)}));
    }
    root->setExpanded(true);
    host->setCurrentItem(root->child(1));
    dlg_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg_.get()));
    host->setFocus();

    // The menu key reaches a widget as a context menu event "from the keyboard", placed in
    // the middle of the widget; Shift+F10 as a key press.
    const auto menuKey = [host] {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, host->rect().center(),
                                host->mapToGlobal(host->rect().center()));
        QApplication::sendEvent(host, &event);
    };
    const auto shiftF10 = [host] { QTest::keyClick(host, Qt::Key_F10, Qt::ShiftModifier); };
    for (const auto& [press, name] : {std::pair{std::function<void()>(menuKey), "menu key"},
                                      std::pair{std::function<void()>(shiftF10), "Shift+F10"}}) {
        QPoint shownAt;
        QTimer::singleShot(0, host, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                shownAt = menu->pos();
                menu->close();
            }
        });
        press();
        EXPECT_EQ(host->currentItem(), root->child(1)) << name;
        // The menu opens at the item's height (sideways it may move to fit the screen).
        const QRect item = host->visualItemRect(root->child(1));
        EXPECT_EQ(shownAt.y(), host->viewport()->mapToGlobal(item.center()).y()) << name;
    }
}

// A folder that was never listed is listed by the key that opens it, as a click on its
// name lists it.
TEST_F(KeyboardAndAccessibilityTest, OpeningAnUnlistedFolderWithTheKeyboardListsIt) {
    Open("1");
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(WriteLocal(home.filePath(QStringLiteral("a.txt")), "a"));
    QTemporaryDir empty;
    ASSERT_TRUE(WriteLocal(empty.filePath(QStringLiteral("mounts")), ""));
    ClientTree& client = dlg_->Trees().Client();
    client.SetHomePath(home.path());
    client.SetMountTable(empty.filePath(QStringLiteral("mounts")));
    client.LoadDriveList();
    QTreeWidget* tree = dlg_->ClientTree();
    const QList<QTreeWidgetItem*> found =
        tree->findItems(home.path() + QLatin1Char('/'), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    QTreeWidgetItem* folder = found.first();
    ASSERT_EQ(folder->childCount(), 0);
    tree->setCurrentItem(folder);
    tree->setFocus();

    QTest::keyClick(tree, Qt::Key_Right);
    client.CompleteListing();
    ASSERT_EQ(folder->childCount(), 2);
    EXPECT_EQ(folder->child(0)->text(0), QStringLiteral("sub/"));
    EXPECT_EQ(folder->child(1)->text(0), QStringLiteral("a.txt"));

    // On a file, and on a folder already listed, the key does what it always does.
    folder->child(1)->setCheckState(0, Qt::Checked);
    tree->setCurrentItem(folder->child(1));
    QTest::keyClick(tree, Qt::Key_Right);
    client.CompleteListing();
    EXPECT_EQ(folder->childCount(), 2);
    EXPECT_EQ(folder->child(1)->checkState(0), Qt::Checked) << "not listed again";
}

}  // namespace
