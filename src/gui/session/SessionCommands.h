#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class CommandTable;
class HistoryComboBox;
class Messenger;
class QLabel;
class QProgressBar;
class QWidget;
class QueueModel;
class SettingsStore;

// The session commands of the main window: New (1100), Open (1330), Save (1490, also the
// Enter key), Save As (1460), Close (1200) and the session selector's drop-down and
// close-up. A session is the settings store's connection values, the queue's rows, the
// file name in the selector and the window's modified flag; there is no session object.
//
// Saving and opening run on the user-interface thread with the wait cursor, the status
// line and the progress bar. A long file is read in steps that let the window repaint and
// its timers run (user input waits until the file is read). A save that fails is reported
// and keeps the session modified, so Close and Exit stop instead of throwing the queue
// away.
class SessionCommands : public QObject {
    Q_OBJECT
public:
    // What the commands need from the window.
    struct Window {
        QWidget* parent = nullptr;  // of the file dialogs
        HistoryComboBox* selector = nullptr;
        QLabel* statusLine = nullptr;
        QProgressBar* progressBar = nullptr;
        std::function<bool()> isModified;
        std::function<void(bool)> setModified;
        // The connection switch's two buttons only (title, host tree and workers stay).
        std::function<void(bool connected)> setConnectionSwitch;
        std::function<void()> showDisconnected;
        std::function<void()> showConnected;
    };

    enum class FileDialogKind { Open, SaveAs };
    // Asks for a session file; an empty text means Cancel.
    using FileDialog = std::function<QString(FileDialogKind)>;

    enum class SaveResult { Saved, NoName, Failed };

    SessionCommands(SettingsStore& store, Messenger& messenger, QueueModel& queue, Window window,
                    QObject* parent = nullptr);

    // Registers the commands in the window's command table and follows the selector.
    void Register(CommandTable& commands);
    // Replaces the file dialogs (tests script them, as they script the Messenger).
    void SetFileDialog(FileDialog dialog) { fileDialog_ = std::move(dialog); }

    void New();
    void Open();
    // Save and Save As; false when nothing was saved.
    SaveResult Save();
    void SaveAs();
    // Asks "Save session?" when the queue changed, then empties the queue and the
    // selector. Returns false, keeping everything, when the save the user asked for
    // failed.
    bool Close();
    // A session file named from outside (the command line): the selector takes its name,
    // so Save writes back to it, and the file is read.
    void OpenNamed(const QString& path);
    void OnDropDown();
    void OnCloseUp();

    // The file operations: SaveSessionFile writes the file the selector names (asking
    // for a name when it names none); OpenSessionFile reads path, or the file the
    // selector names, or one the open-file dialog asks for.
    SaveResult SaveSessionFile();
    void OpenSessionFile(const QString& path);
    // Reads the queue and the connection settings of the file a crash left behind
    // (QueueRecovery); the selector keeps its name and the session counts as changed.
    void RestoreQueue(const QString& path);

    // "New Ostrel Session.xfr", and any name without a folder, lives in the home folder.
    static QString AbsoluteSessionName(const QString& name);

signals:
    // A save has written the whole session.
    void SessionSaved();

private:
    QString SelectorName() const;
    void SetSelectorName(const QString& name);
    void EndFileOperation();
    void ReconnectIfServerChanged(const QString& serverBefore);
    // Reads a session file's text into the store and the queue; what went wrong, if
    // anything (a refused file changes nothing).
    QString ReadSessionText(QByteArray bytes);
    // Reads the file at path into the store and the queue; the message to show when it
    // could not be read or was refused.
    std::optional<QString> ReadSessionFile(const QString& path);
    QString AskFile(FileDialogKind kind);

    SettingsStore& store_;
    Messenger& messenger_;
    QueueModel& queue_;
    Window window_;
    FileDialog fileDialog_;
};
