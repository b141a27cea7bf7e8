#pragma once

#include <QDialog>
#include <QPointer>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

#include "core/editor/EditorText.h"
#include "core/editor/TextFiles.h"
#include "core/log/LogLine.h"

class CFtpWorkerDlg;
class Messenger;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class SettingsStore;

// Receives one host file from a worker: previews of its text through the "plainText"
// property, then the whole file's bytes through "fileBytes". The editor makes a new one
// for every host open and deletes it when it stops waiting for that file (closed, or
// loaded with something else), so late text from the worker finds no target and is
// dropped.
class HostTextTarget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString plainText READ plainText WRITE setPlainText)
    Q_PROPERTY(QByteArray fileBytes READ fileBytes WRITE setFileBytes)
public:
    HostTextTarget(std::function<void(const QString&)> preview,
                   std::function<void(const QByteArray&)> file, QWidget* parent);
    QString plainText() const { return {}; }
    void setPlainText(const QString& text) { preview_(text); }
    QByteArray fileBytes() const { return {}; }
    void setFileBytes(const QByteArray& bytes) { file_(bytes); }

private:
    std::function<void(const QString&)> preview_;
    std::function<void(const QByteArray&)> file_;
};

// A simple text editor window (template 1830): shows one local or host file, saves it to
// a local file or sends it to the host. The main window keeps a pool of them; one is free
// while IsInUse() is false.
//
// Text is held with '\n' line ends and saved with the line ends and encoding it was
// loaded with; a host file is read by the same rules as a local one. What the text
// cannot give back is said: a file with zero bytes is shown read-only, with a note why,
// and a file whose line ends are mixed asks, when first saved, before they are made
// alike. Only the user's edits set the modified flag; text set by the program
// (loads, the worker's host text) does not. Unsaved text is never dropped without the
// user's word: before it would be, "Save changes?" and the save dialog come up, and
// cancelling that dialog is the user's choice to drop it.
//
// User-interface thread only. A worker attached by OpenHostFile belongs to the main
// window's pool and is never destroyed here; one that SaveToHost creates is, once its
// upload has ended.
class CFileEditorDlg : public QDialog {
    Q_OBJECT
public:
    CFileEditorDlg(SettingsStore& store, Messenger& messenger, QWidget* parent = nullptr);
    ~CFileEditorDlg() override;

    // What the window asks the user for; tests replace them. The file dialogs return the
    // chosen path or an empty string; askName returns 1 (OK) or 2 and the new name.
    void SetOpenFileDialog(std::function<QString()> ask) { askOpenPath_ = std::move(ask); }
    void SetSaveFileDialog(std::function<QString()> ask) { askSavePath_ = std::move(ask); }
    void SetAskName(std::function<int(const QString& oldName, QString& newName)> ask) {
        askName_ = std::move(ask);
    }
    // Makes the worker that SaveToHost uses when the editor has no free one.
    void SetWorkerFactory(std::function<std::unique_ptr<CFtpWorkerDlg>()> make) {
        makeWorker_ = std::move(make);
    }
    // Where the conversation of the worker the editor makes for itself goes (the Log
    // pane), its lines numbered number.
    void SetLogSink(std::function<void(const LogLines& lines)> sink, int number) {
        logSink_ = std::move(sink);
        logNumber_ = number;
    }

    void NewText();
    void OpenLocalFile();
    // Shows the file's text; a file that cannot be read is reported and changes nothing.
    void LoadLocalFile(const QString& path);
    // Returns true when the text was written.
    bool SaveLocalFile();
    void SaveToHost();
    // Has worker read the host file into this editor (the worker is not owned).
    void OpenHostFile(const QString& hostName, CFtpWorkerDlg* worker, int queueRow);
    // Hides the window and makes the editor free; no question (see OfferToSave).
    void CloseEditor();
    // When the text has unsaved changes: "Save changes?", then the save dialog.
    void OfferToSave();

    // Waits, with events flowing, until an upload that SaveToHost started has ended, so
    // the file on the host is whole before the editor's workers go.
    void WaitForUpload();
    // Whether one of the editor's own waits (a dialog of SaveToHost, its upload) is under
    // way further down the call stack: the window must not be deleted before it ends.
    bool IsWaiting() const { return openWaits_ > 0; }
    // For an editor that IsWaiting: it deletes itself once its wait has ended.
    void DeleteWhenWaitEnds() { deleteWhenWaitEnds_ = true; }

    bool IsInUse() const { return inUse_; }
    bool IsModified() const { return modified_; }
    // The text cannot be saved without losing part of the file (its zero bytes).
    bool IsReadOnly() const { return readOnly_; }
    QString LocalPath() const { return localPath_; }
    QString HostFileName() const { return hostFileName_; }
    QString Text() const;
    LineEnd TextLineEnd() const { return lineEnd_; }

public slots:
    // Esc and the close box.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // One local file being read, shared by the window and the thread that reads it.
    struct LocalLoad {
        std::atomic<qint64> done{0};
        std::atomic<qint64> total{0};
        bool ok = false;
        TextFileError error;
        EditorText notes;  // without the text, which is in the pieces
        std::deque<QString> pieces;
    };
    // Counts one of the editor's own waits for as long as it lives; the last one to end
    // deletes an editor that was released meanwhile.
    class WaitScope {
    public:
        explicit WaitScope(CFileEditorDlg& editor);
        ~WaitScope();
        WaitScope(const WaitScope&) = delete;
        WaitScope& operator=(const WaitScope&) = delete;

    private:
        CFileEditorDlg& editor_;
    };

    static void ReadPieces(LocalLoad& load, const QString& path);
    bool InsertPieces(LocalLoad& load, quint64 generation);
    void ApplyNotes(const EditorText& text);
    void BuildControls();
    void Layout();
    void SetText(const EditorText& text);
    void ApplyHostPreview(const QString& text);
    void ApplyHostFile(const QByteArray& bytes);
    bool MayMakeLineEndsAlike();
    void StopHostOpen();
    void ShowFileName(const QString& name);
    void SendToHost();
    void WaitUntilIdle(CFtpWorkerDlg* worker);
    QString AskSavePath();

    SettingsStore& store_;
    Messenger& messenger_;
    std::function<QString()> askOpenPath_;
    std::function<QString()> askSavePath_;
    std::function<int(const QString&, QString&)> askName_;
    std::function<std::unique_ptr<CFtpWorkerDlg>()> makeWorker_;
    std::function<void(const LogLines& lines)> logSink_;
    int logNumber_ = 0;

    QPushButton* newButton_ = nullptr;
    QPushButton* openButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* sendButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QLabel* fileName_ = nullptr;
    QLabel* note_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPlainTextEdit* textArea_ = nullptr;

    bool ready_ = false;
    bool modified_ = false;
    bool settingText_ = false;
    bool inUse_ = false;
    bool sending_ = false;
    bool loading_ = false;
    quint64 loadGeneration_ = 0;
    bool readOnly_ = false;
    bool mixedLineEnds_ = false;
    QString localPath_;
    QString hostFileName_;
    LineEnd lineEnd_ = LineEnd::Lf;
    TextEncoding encoding_ = TextEncoding::Utf8;
    QPointer<CFtpWorkerDlg> worker_;
    QPointer<CFtpWorkerDlg> uploadWorker_;
    QPointer<HostTextTarget> hostTarget_;
    int openWaits_ = 0;
    bool deleteWhenWaitEnds_ = false;
};
