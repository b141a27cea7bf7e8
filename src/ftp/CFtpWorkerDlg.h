#pragma once

#include <QDialog>

class Messenger;
class QTreeWidget;
class QTreeWidgetItem;
class SettingsStore;

// A worker: a small progress window that owns one FTP connection and the thread that
// runs its server operations. (Interface first; the operations arrive with the workers.)
class CFtpWorkerDlg : public QDialog {
    Q_OBJECT
public:
    CFtpWorkerDlg(SettingsStore& store, Messenger& messenger, QWidget* parent = nullptr);
    ~CFtpWorkerDlg() override;

    void SetWorkerIndex(int index) { workerIndex_ = index; }
    int WorkerIndex() const { return workerIndex_; }
    bool IsBusy() const;
    bool IsInServerCall() const;

    void StartConnect();
    void StartHostSearch(QTreeWidget* hostTree, QTreeWidgetItem* item);

    // Returns only when no thread of this window can touch its context any more.
    void DestroyWindow();

private:
    SettingsStore& store_;
    Messenger& messenger_;
    int workerIndex_ = 0;
};
