/*
 * Drives a real, shown main window through the fixture and checks what a user sees: widget
 * geometry against MainLayout::Compute, worker buttons and their windows, the connect and
 * direction switches, the exit question, the start-up hooks, and the controls' texts and pictures.
 * Each test builds its window on a private settings store, and a scripted messenger answers every
 * question with queued results. The fixture can swap command handlers so that routing is recorded
 * in routed_ instead of acted on. Tests that loop over inputs reset dlg_ before the next Open, so
 * only one window exists at a time.
 */
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTreeView>
#include <QTreeWidget>

#include "MainDlgFixture.h"
#include "core/queue/QueueModel.h"
#include "gui/base/MainControls.h"
#include "gui/main/MainLayout.h"
#include "gui/worker/CFtpWorkerDlg.h"
#include "support/EventWait.h"

namespace {

using MainDlgTest = MainDlgFixture;

// The widgets end up exactly where the layout puts them, after every resize.
TEST_F(MainDlgTest, WidgetsFollowTheLayoutOnEveryResize) {
    // The members count is passed to Compute as 3 below, so it has to match what is stored here.
    Open("3");
    const struct {
        int width;
        int height;
    } sizes[] = {{400, 300}, {1000, 700}, {640, 480}};
    for (const auto& size : sizes) {
        SetClientSize(size.width, size.height);
        const QRect client = dlg_->ClientRect();
        // Recomputed from the window's own client rectangle each time, so the check does not
        // depend on how tall the menu bar is.
        const MainLayout expected = MainLayout::Compute(client, 3);
        for (const auto& [id, rect] : expected.controls) {
            const QRect actual = dlg_->Control(id)->geometry();
            // The selector's layout rectangle is 500 high in a roomy window, far taller than a
            // closed combo box, so only its position and width are compared.
            if (id == Ids::kSessionSelector) {
                // The layout height is the drop-down extent; the field keeps its own.
                EXPECT_EQ(actual.topLeft(), rect.topLeft());
                EXPECT_EQ(actual.width(), rect.width());
            } else {
                EXPECT_EQ(actual, rect) << "control " << id << " at " << size.width;
            }
        }
        // Worker buttons are kept outside the controls map, so they are checked on their own.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(dlg_->Workers().Button(i)->geometry(), expected.workerButtons[i]);
        }
        // The Status column's width depends on the font (see below); the others follow.
        const int status = dlg_->QueueList()->columnWidth(0);
        // Feeding back the measured Status width makes Compute give the name columns what is left,
        // so every column can be compared exactly.
        const MainLayout withStatus = MainLayout::Compute(client, 3, status);
        // Column 0 is compared here again, which also proves Compute keeps a measured width of 75
        // or more unchanged.
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(dlg_->QueueList()->columnWidth(column), withStatus.columnWidths[column]);
        }
    }

    // The layout cases, read off the real widgets.
    SetClientSize(400, 300);
    const QRect client = dlg_->ClientRect();
    // QRect::bottom() is inclusive, so the first row below the menu bar is bottom() + 1.
    EXPECT_EQ(client.top(), dlg_->MenuBar()->geometry().bottom() + 1);
    for (int i = 0; i < 3; ++i) {
        const QRect r = dlg_->Workers().Button(i)->geometry();
        EXPECT_EQ(r.width(), 35);
        // Three buttons of 35 make 105 pixels, centred on half of 400: 200 - 52 = 148.
        EXPECT_EQ(r.x(), client.left() + 148 + 35 * i);
    }
    // At a client height of 300 these are the minimum heights, not shares of the height.
    EXPECT_EQ(dlg_->ClientTree()->height(), 280);
    EXPECT_EQ(dlg_->HostTree()->height(), 280);
    EXPECT_EQ(dlg_->QueueList()->height(), 140);
}

// The Status column shows every status word whole, with the row's picture, in the list's
// font: never narrower than 75 pixels, and wider when a larger font needs it.
TEST_F(MainDlgTest, StatusColumnShowsEveryStatusWordWhole) {
    // The words below include the longest texts a row can show, so they set the width the column
    // needs.
    Open("3");
    SetClientSize(1000, 700);
    QueueModel& queue = dlg_->Queue();
    const QStringList words{"Pending",
                            "Success",
                            "Failed",
                            "Canceled",
                            "Transfer of Files...",
                            "Remove Directory...",
                            "New Directory..."};
    for (const QString& word : words) {
        // Each word is also the host name, so every row differs; the status is then set on the row
        // just added.
        queue.Append("Send", "/l/" + word, word);
        queue.SetItemStatus(queue.ItemCount() - 1, word);
    }
    QTreeView* list = dlg_->QueueList();
    // What the rows need, as the view itself measures them.
    const QAbstractItemView* view = list;
    // 0 keeps the window's own font; 20 then forces a larger one, and the column has to widen
    // again without another resize.
    for (const int points : {0, 20}) {
        if (points > 0) {
            QFont larger = dlg_->font();
            larger.setPointSize(points);
            dlg_->setFont(larger);
        }
        EXPECT_GE(list->columnWidth(0), 75) << points;
        EXPECT_GE(list->columnWidth(0), view->sizeHintForColumn(0)) << points;
        // The Action column never grows with the font.
        EXPECT_EQ(list->columnWidth(1), 75) << points;
    }
}

// The queue list takes its colours from the palette, so a dark theme gives a dark list.
TEST_F(MainDlgTest, QueueListTakesThePaletteColours) {
    Open("3");
    // Starting from the window's palette keeps its other roles; only Base and Text change.
    QPalette dark = dlg_->palette();
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    dlg_->setPalette(dark);
    // The palette is set on the window only, so the list's colours must come from the palette it
    // inherits.
    EXPECT_EQ(dlg_->QueueList()->palette().color(QPalette::Base), QColor(0x20, 0x20, 0x20));
    EXPECT_EQ(dlg_->QueueList()->palette().color(QPalette::Text), QColor(0xe0, 0xe0, 0xe0));
}

TEST_F(MainDlgTest, FiftyWorkersGetSevenPixelButtons) {
    Open("50");
    SetClientSize(400, 300);
    // ASSERT, so a wrong count stops before Button(i) is asked for buttons that do not exist.
    ASSERT_EQ(dlg_->Workers().Count(), 50);
    for (int i = 0; i < 50; ++i) {
        // (400 - 10) / 50 = 7, below the 35-pixel cap.
        EXPECT_EQ(dlg_->Workers().Button(i)->width(), 7);
    }
}

// A "Members" above the editor's range (a hand-edited store, a session file) builds the
// most the editor allows, not one worker per unit.
TEST_F(MainDlgTest, MembersAboveTheRangeGiveFiftyWorkers) {
    // Just above the limit, and far above it, so clamping is checked both near and far.
    for (const char* members : {"51", "100000"}) {
        Open(QString::fromLatin1(members));
        ASSERT_EQ(dlg_->Workers().Count(), 50) << members;
        // The window is destroyed before the next Open builds a new one on the same store.
        dlg_.reset();
    }
}

TEST_F(MainDlgTest, MembersWithoutAUsableNumberGiveOneWorker) {
    // Zero, letters, a negative number and an empty value each fall back to one worker.
    for (const char* members : {"0", "abc", "-4", ""}) {
        Open(QString::fromLatin1(members));
        EXPECT_EQ(dlg_->Workers().Count(), 1) << '"' << members << '"';
        SetClientSize(400, 300);
        EXPECT_EQ(dlg_->Workers().Button(0)->geometry(),
                  QRect(183, dlg_->ClientRect().top() + 65 + 280 + 140 + 5, 35, 35));
        dlg_.reset();
    }
}

TEST_F(MainDlgTest, ExitQuestionOnEscapeCloseBoxAndExitCommand) {
    const struct {
        const char* how;
        // Each entry opens the same question a different way; the loop runs the same No-then-Yes
        // check for each of them.
        std::function<void(CMainDlg&)> ask;
    } triggers[] = {
        {"Escape", [](CMainDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", [](CMainDlg& d) { d.close(); }},
        {"File Exit", [](CMainDlg& d) { FindAction(d.MenuBar(), Ids::kExit)->trigger(); }},
    };
    for (const auto& trigger : triggers) {
        Open();
        // Swapping the close-session handler lets the test see whether answering the question
        // closes the session.
        RecordCommands({Ids::kCloseSession});
        // Puts the window in a known state, so the title can be compared after No.
        dlg_->ShowDisconnected();
        const QString title = dlg_->windowTitle();

        // Drops whatever start-up reported, so the count below covers the exit question only.
        messenger_.Clear();
        // The messenger answers the next question with No.
        messenger_.Script({kResultNo});
        trigger.ask(*dlg_);
        ASSERT_EQ(messenger_.Messages().size(), 1u) << trigger.how;
        const ScriptedMessenger::Shown shown = messenger_.Messages().front();
        EXPECT_EQ(shown.text, QStringLiteral("Exit Ostrel now?"));
        EXPECT_EQ(shown.buttons, MessageButtons::YesNo);
        EXPECT_EQ(shown.icon, MessageIcon::Exclamation);
        // No changes nothing.
        EXPECT_TRUE(dlg_->isVisible()) << trigger.how;
        EXPECT_EQ(dlg_->windowTitle(), title);
        EXPECT_EQ(dlg_->result(), 0);
        EXPECT_TRUE(routed_.empty()) << "No must not close the session";

        messenger_.Script({kResultYes});
        // Created before the second trigger, so it records only the finish caused by Yes.
        QSignalSpy finished(dlg_.get(), &QDialog::finished);
        trigger.ask(*dlg_);
        EXPECT_FALSE(dlg_->isVisible()) << trigger.how;
        ASSERT_EQ(finished.count(), 1);
        // The first argument of finished is the result code, 1 here, which matches result() below.
        EXPECT_EQ(finished.front().front().toInt(), 1);
        EXPECT_EQ(dlg_->result(), 1);
        EXPECT_EQ(routed_, std::vector<int>{Ids::kCloseSession}) << "Yes closes the session";
        routed_.clear();
        // A fresh window follows for the next trigger; the old one is already finished.
        dlg_.reset();
    }
}

TEST_F(MainDlgTest, EnterReachesSaveFromTheTreesAndTheSelector) {
    Open();
    // Replacing the save handler makes each Enter that reaches it add one entry to routed_.
    RecordCommands({Ids::kSaveSession});
    dlg_->activateWindow();
    // Focus and key events need an active window, so the test waits for it before setting focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg_.get()));
    auto* selector = qobject_cast<QComboBox*>(dlg_->Control(Ids::kSessionSelector));
    // The two trees, the queue list and the selector's edit field; each Enter must reach save
    // once.
    QWidget* targets[] = {dlg_->ClientTree(), dlg_->HostTree(), dlg_->QueueList(),
                          selector->lineEdit()};
    for (QWidget* target : targets) {
        target->setFocus();
        ASSERT_TRUE(target->hasFocus()) << target->metaObject()->className();
        QTest::keyClick(target, Qt::Key_Return);
    }
    // Four targets give exactly four save entries, in focus order.
    EXPECT_EQ(routed_, std::vector<int>(std::size(targets), Ids::kSaveSession));

    // A typed session name stays in the field: Enter saves, it does not fill the list.
    routed_.clear();
    QTest::keyClicks(selector->lineEdit(), QStringLiteral("typed.xfr"));
    QTest::keyClick(selector->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(routed_, std::vector<int>{Ids::kSaveSession});
    // An editable combo box would normally add the typed text as an item on Enter; count 0 shows
    // it did not.
    EXPECT_EQ(selector->count(), 0);
    EXPECT_EQ(selector->currentText(), QStringLiteral("typed.xfr"));
    // The save button being the default one is what lets Enter reach save from anywhere in the
    // window.
    EXPECT_TRUE(qobject_cast<QPushButton*>(Button(Ids::kSaveSession))->isDefault());
}

TEST_F(MainDlgTest, WorkerButtonClickWritesItsValueAtOnceAndShowsItsWindow) {
    Open("3");
    // The second of three buttons and its worker, so values for the buttons on both sides can be
    // checked as well.
    QPushButton* button = dlg_->Workers().Button(1);
    CFtpWorkerDlg* worker = dlg_->Workers().Worker(1);
    // The object name is read as it stands; the value itself is not explained here.
    EXPECT_EQ(button->objectName(), QStringLiteral("7009"));
    // The accessible name counts from 1, so index 1 is "Worker 2".
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Worker 2"));
    EXPECT_EQ(ButtonPicture(button), Ids::kIconWorkerIdle);

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->isChecked());
    // The values are read back from the store right after the click, with no wait, so the click
    // itself writes them.
    EXPECT_EQ(Stored("BUTTON1"), QStringLiteral("ON"));
    EXPECT_EQ(Stored("BUTTON0"), QStringLiteral("OFF"));
    EXPECT_EQ(Stored("BUTTON2"), QStringLiteral("OFF"));
    EXPECT_TRUE(worker->isVisible());
    // Only the clicked worker's window opens.
    EXPECT_FALSE(dlg_->Workers().Worker(0)->isVisible());

    // A second click unchecks the button, writes OFF and hides the window again.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(Stored("BUTTON1"), QStringLiteral("OFF"));
    EXPECT_FALSE(worker->isVisible());
}

TEST_F(MainDlgTest, UpdateTimerKeepsWorkerWindowsInStepWithTheirButtons) {
    Open("3");
    // The timer is found by its object name; the test fails at once if none exists.
    const QTimer* timer = dlg_->findChild<QTimer*>(QStringLiteral("2350"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    // Pressed without a click: only the timer can notice.
    dlg_->Workers().Button(2)->setChecked(true);
    // A known progress value, to show below that the tick leaves it alone.
    dlg_->ProgressBar()->setValue(40);
    // The 20000 ms wait leaves room for several 1000 ms ticks on a slow machine.
    ASSERT_TRUE(QTest::qWaitFor([this] { return dlg_->Workers().Worker(2)->isVisible(); }, 20000));
    EXPECT_EQ(Stored("BUTTON2"), QStringLiteral("ON"));
    // Idle workers keep their idle picture, and an unchanged picture leaves the progress.
    EXPECT_EQ(ButtonPicture(dlg_->Workers().Button(2)), Ids::kIconWorkerIdle);
    EXPECT_EQ(dlg_->ProgressBar()->value(), 40);
}

TEST_F(MainDlgTest, ConnectAndDisconnectDisplays) {
    // Written before Open, so the window starts with a server to name in its title and host tree.
    settings_.Store().Write(Settings::LastServer, "127.0.0.1:1");
    Open();
    EXPECT_EQ(dlg_->windowTitle(), QStringLiteral("Ostrel"));
    // Asked afresh each time, because connecting and disconnecting rebuild the host tree's root.
    auto root = [this] { return dlg_->HostTree()->topLevelItem(0); };
    auto expectRoot = [&](const QString& text, int image) {
        ASSERT_EQ(dlg_->HostTree()->topLevelItemCount(), 1);
        EXPECT_EQ(root()->text(0), text);
        // Icons are compared by cache key against the window's own image list entry; the indices 5
        // and 6 are used as they stand.
        EXPECT_EQ(root()->icon(0).cacheKey(), dlg_->Image(image).cacheKey());
        EXPECT_EQ(dlg_->HostTree()->currentItem(), root());
    };
    // The connect and disconnect buttons act as one two-way switch: exactly one is checked, and
    // each picture follows its state.
    auto expectSwitch = [&](bool connected) {
        EXPECT_EQ(Button(Ids::kConnectButton)->isChecked(), connected);
        EXPECT_EQ(Button(Ids::kDisconnectButton)->isChecked(), !connected);
        EXPECT_EQ(ButtonPicture(Button(Ids::kConnectButton)),
                  connected ? Ids::kIconConnectActive : Ids::kIconConnectIdle);
        EXPECT_EQ(ButtonPicture(Button(Ids::kDisconnectButton)),
                  connected ? Ids::kIconDisconnectIdle : Ids::kIconDisconnectActive);
    };

    QTest::mouseClick(Button(Ids::kConnectButton), Qt::LeftButton);
    EXPECT_EQ(dlg_->windowTitle(), QStringLiteral("Ostrel - [Connecting] - 127.0.0.1:1"));
    expectRoot(QStringLiteral("127.0.0.1:1"), 5);
    expectSwitch(true);
    EXPECT_EQ(dlg_->StatusLine()->text(), QStringLiteral("..."));

    // Set just before disconnecting, to show that disconnecting resets the progress to 0.
    dlg_->ProgressBar()->setValue(70);
    QTest::mouseClick(Button(Ids::kDisconnectButton), Qt::LeftButton);
    EXPECT_EQ(dlg_->windowTitle(), QStringLiteral("Ostrel - [Disconnected]"));
    expectRoot(QStringLiteral("127.0.0.1:1"), 6);
    expectSwitch(false);
    EXPECT_EQ(dlg_->ProgressBar()->value(), 0);

    // The Session menu moves the switch itself.
    FindAction(dlg_->MenuBar(), Ids::kSessionConnect)->trigger();
    EXPECT_EQ(dlg_->windowTitle(), QStringLiteral("Ostrel - [Connecting] - 127.0.0.1:1"));
    expectSwitch(true);
    FindAction(dlg_->MenuBar(), Ids::kSessionDisconnect)->trigger();
    EXPECT_EQ(dlg_->windowTitle(), QStringLiteral("Ostrel - [Disconnected]"));
    expectSwitch(false);

    // The Host menus' "Connect" re-applies the switch's position instead of moving it.
    dlg_->HostTree()->addTopLevelItem(new QTreeWidgetItem(QStringList{"stale"}));
    FindAction(dlg_->ContextMenu(Ids::kHostContextMenu), Ids::kConnectButton)->trigger();
    expectSwitch(false);
    expectRoot(QStringLiteral("127.0.0.1:1"), 6);
    // Moves the switch to connected, so the menu bar's Connect below is checked re-applying the
    // other position.
    QTest::mouseClick(Button(Ids::kConnectButton), Qt::LeftButton);
    dlg_->HostTree()->addTopLevelItem(new QTreeWidgetItem(QStringList{"stale"}));
    // The menu bar also holds an action with the connect button's id.
    FindAction(dlg_->MenuBar(), Ids::kConnectButton)->trigger();
    expectSwitch(true);
    expectRoot(QStringLiteral("127.0.0.1:1"), 5);
}

TEST_F(MainDlgTest, WithoutAServerTheRootIsHostComputerOnlyWhileConnected) {
    // No server is written, so the stored server name is empty.
    Open();
    dlg_->ShowConnected();
    // The title keeps its separator even with an empty server name.
    EXPECT_EQ(dlg_->windowTitle(), QStringLiteral("Ostrel - [Connecting] - "));
    EXPECT_EQ(dlg_->HostTree()->topLevelItem(0)->text(0), QStringLiteral("Host Computer"));
    dlg_->ShowDisconnected();
    // Disconnected, the single root is kept, with empty text.
    EXPECT_EQ(dlg_->HostTree()->topLevelItem(0)->text(0), QString());
}

TEST_F(MainDlgTest, DirectionSwitchStartsOnSendAndNamesItsDirection) {
    Open();
    EXPECT_TRUE(Button(Ids::kSendButton)->isChecked());
    // Send checked at start means the direction is not Get.
    EXPECT_FALSE(dlg_->IsGetDirection());
    EXPECT_EQ(dlg_->DirectionLabel()->text(), QStringLiteral("Send Files"));
    QTest::mouseClick(Button(Ids::kGetButton), Qt::LeftButton);
    EXPECT_TRUE(dlg_->IsGetDirection());
    // Get and Send exclude each other.
    EXPECT_FALSE(Button(Ids::kSendButton)->isChecked());
    EXPECT_EQ(dlg_->DirectionLabel()->text(), QStringLiteral("Get Files"));
    QTest::mouseClick(Button(Ids::kSendButton), Qt::LeftButton);
    EXPECT_EQ(dlg_->DirectionLabel()->text(), QStringLiteral("Send Files"));
}

TEST_F(MainDlgTest, CancelTransferOfTheQueueMenuDoesNothing) {
    // The address has a port that refuses connections, so the workers' logins fail quickly.
    settings_.Store().Write(Settings::LastServer, "127.0.0.1:1");
    Open();
    dlg_->ShowConnected();
    // The workers' refused logins are reported; what follows must add nothing.
    ASSERT_TRUE(WaitUntil([this] {
        // Waits until the first worker is idle and the second is no longer busy, so no late report
        // lands after the messages are cleared.
        return dlg_->Workers().FirstIdle() == 0 && !dlg_->Workers().Worker(1)->IsBusy();
    }));
    messenger_.Clear();
    // Switches to Get, so the test can check that the cancel leaves the direction as it was.
    QTest::mouseClick(Button(Ids::kGetButton), Qt::LeftButton);
    // The worker values exist from here on, so the update timer rewrites them unchanged.
    dlg_->OnCommand(Ids::kWorkerButton);
    // The settings file is snapshotted as text, so any write made by the cancel would show up as a
    // change.
    const QString settingsBefore = [this] {
        QFile file(settings_.Path());
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }();
    // No handler exists for this command.
    EXPECT_FALSE(dlg_->Commands().Has(Ids::kQueueMenuCancelTransfer));

    // Both the menu bar and the queue's context menu carry the entry; each is triggered once.
    for (QWidget* menu : {static_cast<QWidget*>(dlg_->MenuBar()),
                          static_cast<QWidget*>(dlg_->ContextMenu(Ids::kQueueContextMenu))}) {
        QAction* action = FindAction(menu, Ids::kQueueMenuCancelTransfer);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QStringLiteral("Ca&ncel Transfer"));
        action->trigger();
    }
    // The checks below cover the title, the switch, the direction, the host tree, visibility,
    // messages and the file: each must be as it was before.
    EXPECT_EQ(dlg_->windowTitle(), QStringLiteral("Ostrel - [Connecting] - 127.0.0.1:1"));
    EXPECT_TRUE(Button(Ids::kConnectButton)->isChecked());
    EXPECT_TRUE(dlg_->IsGetDirection());
    EXPECT_EQ(dlg_->HostTree()->topLevelItemCount(), 1);
    EXPECT_TRUE(dlg_->isVisible());
    EXPECT_TRUE(messenger_.Messages().empty());
    QFile file(settings_.Path());
    file.open(QIODevice::ReadOnly);
    EXPECT_EQ(QString::fromUtf8(file.readAll()), settingsBefore);
}

TEST_F(MainDlgTest, StartUpRunsSplashThenTipThenSessionEditor) {
    // The window is built by hand instead of through Open, so the hooks are installed before
    // show() starts the start-up sequence.
    settings_.Store().Write(Settings::Members, "3");
    std::vector<QString> steps;
    dlg_ = std::make_unique<CMainDlg>(settings_.Store(), messenger_);
    // Each hook records whether the window was already visible, which shows that the splash runs
    // before the window appears and the editor after.
    dlg_->SetSplash([&] { steps.push_back(dlg_->isVisible() ? "splash shown" : "splash"); });
    dlg_->SetTipOfTheDay([&] { steps.push_back("tip"); });
    dlg_->SetSessionEditor([&] {
        steps.push_back(dlg_->isVisible() ? "editor" : "editor hidden");
        // Cancel keeps the window's workers and leaves it disconnected.
        return static_cast<int>(Ids::kIdCancel);
    });
    dlg_->show();
    EXPECT_TRUE(dlg_->windowState() & Qt::WindowMaximized);
    // The tip and the editor run from queued events, so the test waits for all three steps.
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps.size() == 3; }, 20000));
    EXPECT_EQ(steps, (std::vector<QString>{"splash", "tip", "editor"}));
    // The editor switched to the disconnected display before it opened.
    EXPECT_EQ(dlg_->windowTitle(), QStringLiteral("Ostrel - [Disconnected]"));

    // About runs the splash again once there is one.
    FindAction(dlg_->MenuBar(), Ids::kAbout)->trigger();
    // Once the window is shown, About calls the same splash hook, now with the window visible.
    EXPECT_EQ(steps.back(), QStringLiteral("splash shown"));
}

TEST_F(MainDlgTest, TipIsSkippedWhenSwitchedOffAndAboutIsAbsentWithoutASplash) {
    // With the Tip section's StartUp value at 1, start-up does not call the tip hook.
    settings_.Store().WriteInt(QStringLiteral("Tip"), QStringLiteral("StartUp"), 1);
    bool tipShown = false;
    // No splash and no session editor are installed.
    dlg_ = std::make_unique<CMainDlg>(settings_.Store(), messenger_);
    dlg_->SetTipOfTheDay([&] { tipShown = true; });
    dlg_->show();
    QCoreApplication::processEvents();
    // One round of events is enough for the queued start-up steps to have run.
    EXPECT_FALSE(tipShown);
    // Without a splash there is no About handler, and no Tip of the Day handler either.
    EXPECT_FALSE(dlg_->Commands().Has(Ids::kAbout));
    EXPECT_FALSE(dlg_->Commands().Has(Ids::kTipOfTheDay));
}

TEST_F(MainDlgTest, EditSessionRebuildsWorkersOnOkAndKeepsThemOnCancel) {
    Open("3");
    // A variable, so the second edit can answer Cancel through the same hook.
    int answer = Ids::kIdOk;
    int workersWhileOpen = -1;
    QString titleWhileOpen;
    // The hook records the window's state while the editor is open and then changes the stored
    // session, as an editor would.
    dlg_->SetSessionEditor([&] {
        workersWhileOpen = dlg_->Workers().Count();
        titleWhileOpen = dlg_->windowTitle();
        settings_.Store().Write(Settings::Members, "4");
        settings_.Store().Write(Settings::LastServer, "127.0.0.2:1");
        return answer;
    });
    QTest::mouseClick(Button(Ids::kEditSession), Qt::LeftButton);
    // 0 means the workers are torn down before the editor opens.
    EXPECT_EQ(workersWhileOpen, 0);
    EXPECT_EQ(titleWhileOpen, QStringLiteral("Ostrel - [Disconnected]"));
    // On OK the window reads the store again: four workers and the new server.
    EXPECT_EQ(dlg_->Workers().Count(), 4);
    EXPECT_EQ(dlg_->windowTitle(), QStringLiteral("Ostrel - [Connecting] - 127.0.0.2:1"));
    EXPECT_TRUE(Button(Ids::kConnectButton)->isChecked());

    answer = Ids::kIdCancel;
    // The second edit is opened from the menu bar instead of the button.
    FindAction(dlg_->MenuBar(), Ids::kEditSession)->trigger();
    EXPECT_EQ(workersWhileOpen, 0);
    // The store still holds 4 members, so the rebuilt window has four workers again.
    EXPECT_EQ(dlg_->Workers().Count(), 4) << "a cancelled edit keeps a usable window";
    EXPECT_EQ(dlg_->windowTitle(), QStringLiteral("Ostrel - [Disconnected]"));
}

TEST_F(MainDlgTest, ControlsCarryTheirCaptionsTooltipsAndPictures) {
    Open();
    // Each button's tooltip and the picture id it must show at start-up.
    const struct {
        int id;
        const char* tooltip;
        int picture;
    } buttons[] = {
        {Ids::kQueueSelectAll, "Select All Queued Items", Ids::kIconQueueSelectAll},
        {Ids::kQueueTransfer, "Transfer All Queued Items So Marked", Ids::kIconQueueTransfer},
        {Ids::kQueueClear, "Clear All Contents From Queue", Ids::kIconQueueClear},
        {Ids::kQueueCancelTransfer, "Cancel Transfer of Queued Items", Ids::kIconQueueCancel},
        {Ids::kHostRename, "Rename Remote File", Ids::kIconHostRename},
        {Ids::kHostOpen, "Open Remote File", Ids::kIconHostOpen},
        {Ids::kHostDelete, "Delete Remote File", Ids::kIconHostDelete},
        {Ids::kHostQueue, "Add Selected Remote Items to Queue", Ids::kIconHostQueue},
        {Ids::kHostTransfer, "Transfer Queue", Ids::kIconHostTransfer},
        {Ids::kClientRename, "Rename Local File", Ids::kIconClientRename},
        {Ids::kClientOpen, "Open Local File", Ids::kIconClientOpen},
        {Ids::kClientDelete, "Delete Local File", Ids::kIconClientDelete},
        {Ids::kClientQueue, "Add Selected Local Items to Queue", Ids::kIconClientQueue},
        {Ids::kClientTransfer, "Transfer Queue", Ids::kIconClientTransfer},
        {Ids::kSaveSession, "Save Session to File", Ids::kIconSaveSession},
        {Ids::kEditSession, "Edit FTP Session Settings", Ids::kIconEditSession},
        {Ids::kDisconnectButton, "Disconnect FTP Session", Ids::kIconDisconnectActive},
        {Ids::kConnectButton, "Connect FTP Session", Ids::kIconConnectIdle},
        {Ids::kSendButton, "Transfer to Remote System (Put)", Ids::kIconSend},
        {Ids::kGetButton, "Transfer to Local System (Get)", Ids::kIconGet},
        {Ids::kOpenSession, "Open Saved Session File", Ids::kIconOpenSession},
        {Ids::kCloseSession, "Close Current Session File", Ids::kIconCloseSession},
        {Ids::kNewSession, "Create a New Session", Ids::kIconNewSession},
    };
    for (const auto& b : buttons) {
        QAbstractButton* button = Button(b.id);
        ASSERT_NE(button, nullptr) << b.id;
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(b.tooltip)) << b.id;
        EXPECT_EQ(ButtonPicture(button), b.picture) << b.id;
        // A null icon or one that draws nothing at 24 by 24 would leave a blank button.
        EXPECT_FALSE(button->icon().isNull()) << b.id;
        EXPECT_FALSE(button->icon().pixmap(24, 24).isNull()) << b.id;
    }
    const struct {
        int id;
        const char* tooltip;
    } others[] = {{Ids::kHostTree, "Remote File System Tree"},
                  {Ids::kClientTree, "Local File System Tree"},
                  {Ids::kQueueList, "Queued Items"},
                  {Ids::kSessionSelector, "Saved Session Selector"},
                  {Ids::kProgressBar, "Progress Indicator"}};
    for (const auto& o : others) {
        EXPECT_EQ(dlg_->Control(o.id)->toolTip(), QString::fromLatin1(o.tooltip)) << o.id;
    }
    // 23 buttons and 5 other controls; the total guards against an entry being dropped from either
    // list.
    EXPECT_EQ(std::size(buttons) + std::size(others), 28u);

    const struct {
        int id;
        const char* caption;
    } captions[] = {{Ids::kOpenSession, "Open Session"},
                    {Ids::kCloseSession, "Close Session"},
                    {Ids::kNewSession, "New Session"},
                    {Ids::kEditSession, "Edit Session"},
                    {Ids::kSaveSession, "Save Session"},
                    {Ids::kConnectButton, "Connect"},
                    {Ids::kDisconnectButton, "Disconnect"},
                    {Ids::kGetButton, "Get"},
                    {Ids::kSendButton, "Send"},
                    {Ids::kClientQueue, "Queue Local Items"},
                    {Ids::kClientTransfer, "Transfer Queue"},
                    {Ids::kHostRename, "Rename Remote File"},
                    {Ids::kQueueCancelTransfer, "Cancel Transfer"},
                    {Ids::kQueueClear, "Clear Queue"}};
    for (const auto& c : captions) {
        // The captions are the buttons' accessible names.
        EXPECT_EQ(Button(c.id)->accessibleName(), QString::fromLatin1(c.caption)) << c.id;
    }
    const struct {
        int id;
        const char* text;
    } labels[] = {{Ids::kSessionLabel, "Session:"},
                  {Ids::kClientLabel, "Client"},
                  {Ids::kHostLabel, "Host"},
                  {Ids::kDirectionLabel, "Send Files"},
                  {Ids::kStatusLine, "..."}};
    for (const auto& l : labels) {
        // The direction label starts on Send, and the status line starts as "...".
        EXPECT_EQ(qobject_cast<QLabel*>(dlg_->Control(l.id))->text(), QString::fromLatin1(l.text));
    }
    EXPECT_FALSE(dlg_->windowIcon().isNull());

    QTreeView* queue = dlg_->QueueList();
    ASSERT_EQ(queue->model()->columnCount(), 4);
    const QStringList headers{"Status", "Action", "Client File Name", "Host File Name"};
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(queue->model()->headerData(column, Qt::Horizontal).toString(), headers[column]);
    }
    // Extended selection allows ranges and Ctrl-clicks in the queue.
    EXPECT_EQ(queue->selectionMode(), QAbstractItemView::ExtendedSelection);
    // Each of the 16 images must draw at 16 by 16, the size used in the trees.
    ASSERT_EQ(dlg_->ImageList().size(), 16u);
    for (const QIcon& image : dlg_->ImageList()) {
        EXPECT_FALSE(image.pixmap(16, 16).isNull());
    }
}

}  // namespace
