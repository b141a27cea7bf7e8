#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

#include "core/log/LogRing.h"

class LogLinesModel;
class Messenger;
class QListView;
class QPushButton;

// The Log pane: what every worker said to its server and heard back, with the time and
// the worker's number, newest at the bottom. The lines live in a LogRing of the last
// 10,000; the pane keeps them while hidden and draws only while shown, at most four
// times a second, so a long run costs the screen nothing until the user looks. The view
// is a list over the ring: a line is formatted only when it is drawn, and a refresh
// moves rows, never the text of thousands of lines, so the window stays quick however
// fast the lines come.
// User-interface thread only.
class LogPane : public QWidget {
    Q_OBJECT
public:
    // Asks where to save the log; an empty answer cancels.
    using FileDialog = std::function<QString()>;

    LogPane(Messenger& messenger, QWidget* parent = nullptr);

    void Append(const LogLines& lines);
    const LogRing& Ring() const { return ring_; }

    // The selected lines, or the whole log when nothing is selected, to the clipboard.
    void Copy();
    // Asks for a file and writes the whole log there; a failure shows "Save file
    // operation failed." with the system's code and reason.
    void Save();
    bool SaveTo(const QString& path);
    void SetFileDialog(FileDialog dialog) { fileDialog_ = std::move(dialog); }

    // What the pane shows now (for the tests and the screenshots).
    QString ShownText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Refresh();

    Messenger& messenger_;
    LogRing ring_;
    LogLinesModel* model_ = nullptr;
    QListView* view_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QTimer refresh_;
    FileDialog fileDialog_;
};
