#pragma once

#include <QObject>

#include <functional>
#include <vector>

class CommandTable;
class Messenger;
class QTreeView;
class QueueModel;

// The queue list's behaviour in the main window: shows the queue model in the list view,
// carries out the queue commands on the selected rows (Top 1410, Up 1440, Down 1370,
// Bottom 1340, Clear 1350, Delete 1360, Reset Status 1380, Select All 1450), runs Top and
// Reset Status on a double click, scrolls to the end when rows are added, and reports
// every change of a row or of the selection through modified (the session then counts
// as changed). Each command acts on all selected rows at once.
class QueueCommands : public QObject {
    Q_OBJECT
public:
    QueueCommands(QTreeView* view, QueueModel& model, Messenger& messenger,
                  std::function<void()> modified, QObject* parent = nullptr);

    // Registers the queue commands in the window's command table.
    void Register(CommandTable& commands);

    // The selected row numbers, in ascending order.
    std::vector<int> SelectedRows() const;

    void MoveToTop();
    void MoveUp();
    void MoveDown();
    void MoveToBottom();
    void ResetStatus();
    void SelectAll();
    // Both ask first; only Yes goes on.
    void Clear();
    void DeleteSelected();

private:
    void ScrollToEnd();

    QTreeView* view_;
    QueueModel& model_;
    Messenger& messenger_;
    std::function<void()> modified_;
    bool scrollQueued_ = false;
};
