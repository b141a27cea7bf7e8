#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

#include "core/log/LogRing.h"

class Messenger;
class QPlainTextEdit;
class QPushButton;

// The Log pane: what every worker said to its server and heard back, with the time and
// the worker's number, newest at the bottom. The lines live in a LogRing of the last
// 10,000; the pane keeps them while hidden and draws only while shown, at most four
// times a second, so a long run costs the screen nothing until the user looks.
// User-interface thread only.
class LogPane : public QWidget {
    Q_OBJECT
public:
    // Asks where to save the log; an empty answer cancels.
    using FileDialog = std::function<QString()>;

    LogPane(Messenger& messenger, QWidget* parent = nullptr);

    void Append(const LogLines& lines);
    const LogRing& Ring() const { return ring_; }

    // The selected text, or the whole log when nothing is selected, to the clipboard.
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
    QPlainTextEdit* text_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QTimer refresh_;
    qint64 shown_ = 0;  // the ring's TotalAppended() as the view last showed it
    FileDialog fileDialog_;
};
