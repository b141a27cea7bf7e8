#pragma once

#include <QString>

#include <functional>

class ClientTree;
class CommandTable;
class EditorPool;
class Messenger;
class QLabel;
class QProgressBar;

// The client commands that act at once on the local disk, on the checked items of the
// client tree (the current item is checked first): Delete (1140), Open (1150), Rename
// (1160) and New Directory (7006). A file or folder that cannot be deleted or renamed
// stays checked; nothing else is said about it. The root names no file and is skipped.
class LocalFileCommands {
public:
    // open hands a path to the desktop's default application (the window's FileOpener).
    LocalFileCommands(ClientTree& tree, EditorPool& editors,
                      std::function<bool(const QString&)> open, Messenger& messenger,
                      QLabel* statusLine, QProgressBar* progressBar);

    void Register(CommandTable& commands);
    // The name question of Rename and New Directory; a CRenameDlg unless set.
    void SetAskName(std::function<int(const QString& oldName, QString& newName)> askName) {
        askName_ = std::move(askName);
    }

    void DeleteClientItems();
    void OpenClientItems();
    void RenameClientItems();
    void NewClientDirectory();

private:
    void CheckCurrentItem();

    ClientTree& tree_;
    EditorPool& editors_;
    std::function<bool(const QString&)> open_;
    Messenger& messenger_;
    QLabel* statusLine_;
    QProgressBar* progressBar_;
    std::function<int(const QString&, QString&)> askName_;
};
