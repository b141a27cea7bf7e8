#pragma once

#include <QDialog>
#include <QIcon>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "core/worker/LoginGate.h"
#include "gui/base/CommandTable.h"
#include "gui/base/MainControls.h"
#include "gui/editor/EditorPool.h"
#include "gui/execution/QueueRunner.h"
#include "gui/localfiles/LocalFileCommands.h"
#include "gui/opener/FileOpener.h"
#include "gui/worker/WorkerPool.h"

class CFtpWorkerDlg;
class HelpCommands;
class LogPane;
class Messenger;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QTreeView;
class QTreeWidget;
class QueueCommands;
class QueueModel;
class QueueRecovery;
class SessionCommands;
class SettingsStore;
class TreeCommands;

// Ostrel's main window (template 1790): session toolbar, the client and host trees with
// their command buttons, the transfer queue, the worker buttons, a status line and a
// progress bar. It routes every command id through one CommandTable, shows the connected
// or disconnected state, owns the workers and lays its controls out on every resize.
//
// Finding controls: every control of the template has its id in decimal as objectName
// ("1490", "1690", ...). The worker buttons are all named "7009" and carry their index in
// the property "workerIndex"; button pictures are recorded in the property "pictureId".
// Menu entries are QActions named by their command id; the main menu bar is named
// "2080" and the context menus "2060" (client), "2070" (host) and "2090" (queue).
//
// Start-up: the first time the window is made visible (exec() or show()) it runs its
// initialisation, then shows itself maximised; the tip of the day and the session editor
// follow once the window is on screen.
class CMainDlg : public QDialog {
    Q_OBJECT
public:
    CMainDlg(SettingsStore& store, Messenger& messenger, QWidget* parent = nullptr);
    ~CMainDlg() override;

    // The application's tip of the day, shown at start-up unless switched off.
    void SetTipOfTheDay(std::function<void()> showTip) { showTipOfTheDay_ = std::move(showTip); }
    // Runs the session editor modally and returns its result (1 for OK). Until one is
    // given, EditSession (command 1230 and the last start-up step) does nothing.
    void SetSessionEditor(std::function<int()> runEditor) {
        runSessionEditor_ = std::move(runEditor);
    }
    // What start-up does last, once the window is on screen, in place of the session
    // editor: connecting to an address, opening a session file from the command line.
    void SetFirstStep(std::function<void()> step) { firstStep_ = std::move(step); }
    // Runs the splash window modally. Once given, it shows during start-up and answers
    // About (1090); until then 1090 has no handler.
    void SetSplash(std::function<void()> runSplash);

    // Every menu entry, button and context-menu entry arrives here with its id.
    void OnCommand(int id);
    CommandTable& Commands() { return commands_; }

    // The connected display: title, host root, connection switch, then a connection and a
    // host listing on idle workers. With openFolders (texts ending in "/", outermost
    // first) the root gets that chain of folders and the innermost is listed instead.
    void ShowConnected(const QStringList& openFolders = {});
    // Workers for the stored settings, then the connected display: what a start with an
    // address or a session file does in place of the session editor.
    void ConnectWithStoredSettings(const QStringList& openFolders = {});
    // The disconnected display; closes no connection (the workers own them).
    void ShowDisconnected();
    // The title's "[Connected, TLS]", "[Connected, SSH]" or "[Connected, plain FTP]" once a
    // worker has logged in: protected only when every logged-in worker is.
    void ShowProtection();
    // Command 1230: the disconnected display, then the session editor without workers;
    // OK builds the workers from the new settings and connects.
    void EditSession();
    // Releases the workers and their buttons and, when build is set, creates "Members"
    // of them anew (at least one).
    void RebuildWorkers(bool build);
    // Places every control for the current client rectangle.
    void Layout();
    // Starts a host search for the host tree's current item (the root when none is).
    void ListHostFolder();

    // The area below the menu bar that the layout fills.
    QRect ClientRect() const;

    // What other parts of the window work with.
    QWidget* Control(int id) const { return controls_.Control(id); }
    QTreeWidget* ClientTree() const { return controls_.clientTree; }
    QTreeWidget* HostTree() const { return controls_.hostTree; }
    // The queue list shows the queue model; workers mark rows through the list's model.
    QTreeView* QueueList() const { return controls_.queueList; }
    QueueModel& Queue() const { return *queue_; }
    QueueCommands& QueueActions() const { return *queueCommands_; }
    // New, Open, Save, Save As, Close and the session selector.
    SessionCommands& Sessions() const { return *sessions_; }
    QLabel* DirectionLabel() const { return controls_.directionLabel; }
    QLabel* StatusLine() const { return controls_.statusLine; }
    QProgressBar* ProgressBar() const { return controls_.progressBar; }
    // The client and host trees with their commands.
    TreeCommands& Trees() const { return *trees_; }
    bool IsGetDirection() const;
    bool IsConnectPressed() const;
    // The shared image list (16 pictures; empty before initialisation).
    const std::vector<QIcon>& ImageList() const { return imageList_; }
    QIcon Image(int index) const;
    // Workers: Count() is 0 while the pool is absent.
    const WorkerPool& Workers() const { return workers_; }
    // The text editors, one per worker, built and released with them.
    EditorPool& Editors() { return editors_; }
    // Opens files and addresses with the desktop's default application; tests put in
    // one that records instead of starting anything.
    FileOpener& Opener() { return *opener_; }
    void SetFileOpener(std::unique_ptr<FileOpener> opener);
    // Keeps the queue in the recovery file at path from now on, after offering back the
    // queue a crash left there. Start-up calls it; a window without it keeps nothing.
    void KeepQueueSafe(const QString& path);
    QueueRecovery* Recovery() const { return recovery_.get(); }
    // Runs the queue on the workers (Transfer, Cancel Transfer, timer 2360).
    QueueRunner& Runner() { return *runner_; }
    // Delete, Open, Rename and New Directory on the local disk.
    LocalFileCommands& LocalFiles() { return *localFiles_; }
    QMenu* ContextMenu(int menuId) const;
    // The Log pane under the window's controls: hidden at first, Queue "Lo&g" (Ctrl+L,
    // command 8100) shows and hides it.
    LogPane* LogPanel() const { return logPane_; }
    bool LogShown() const { return logShown_; }
    QMenuBar* MenuBar() const { return menuBar_; }

    bool SessionModified() const { return sessionModified_; }
    void SetSessionModified(bool modified) { sessionModified_ = modified; }

    void setVisible(bool visible) override;
    // Escape and the close box arrive here: the exit confirmation.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void OnInitDialog();
    void FinishStartUp();
    void RegisterCommands();
    void ConnectContextMenus();

    void OnCancel();
    void OnConnectionSwitch();
    void OnSessionConnect();
    void OnSessionDisconnect();
    void OnDirectionSwitch();
    bool CloseSession();
    void LoadDriveList();
    void WorkerVisibility();
    void OnUpdateTimer();
    void DestroyWindow();

    void SetConnectionSwitch(bool connected);
    void OnLoginAccepted();
    void OnLoginRefused();
    void ShowHostRoot(const QString& text, int image);
    void PlaceMenuBar();
    void ToggleLog();

    SettingsStore& store_;
    Messenger& messenger_;
    std::function<void()> showTipOfTheDay_;
    std::function<int()> runSessionEditor_;
    std::function<void()> runSplash_;
    std::function<void()> firstStep_;

    CommandTable commands_;
    QueueModel* queue_ = nullptr;  // a child of the window, as the list that shows it
    MainControls controls_;
    std::unique_ptr<QueueCommands> queueCommands_;
    std::unique_ptr<SessionCommands> sessions_;
    std::unique_ptr<QueueRecovery> recovery_;
    QMenuBar* menuBar_ = nullptr;
    QMenu* clientMenu_ = nullptr;
    QMenu* hostMenu_ = nullptr;
    QMenu* queueMenu_ = nullptr;
    std::vector<QIcon> imageList_;
    // Outlives the workers, whose logins it decides between.
    LoginGate loginGate_;
    WorkerPool workers_;
    EditorPool editors_;
    std::unique_ptr<FileOpener> opener_;
    std::unique_ptr<HelpCommands> help_;
    std::unique_ptr<QueueRunner> runner_;
    std::unique_ptr<LocalFileCommands> localFiles_;
    std::unique_ptr<TreeCommands> trees_;
    QTimer updateTimer_;  // 2350 "Update Timer"; a child, so it is found by its id
    LogPane* logPane_ = nullptr;  // a child of the window
    bool logShown_ = false;

    bool initialised_ = false;
    bool destroyed_ = false;
    bool layoutReady_ = false;
    bool sessionModified_ = false;
    int workerCount_ = 10;
};
