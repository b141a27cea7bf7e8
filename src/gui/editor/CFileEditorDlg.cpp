#include "gui/editor/CFileEditorDlg.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <malloc.h>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "core/editor/TextFiles.h"
#include "core/settings/Ids.h"
#include "core/settings/Messenger.h"
#include "core/worker/FtpWorkerContext.h"
#include "gui/base/IconLibrary.h"
#include "gui/base/KeyboardAccess.h"
#include "gui/dialogs/CRenameDlg.h"
#include "gui/worker/CFtpWorkerDlg.h"

namespace {

// A file goes into the text a piece at a time, for as long at a time as the window may
// go without answering; the progress bar is updated this often while it is read.
constexpr qsizetype kLoadPieceBytes = 64 * 1024;
constexpr qint64 kSliceMs = 12;
constexpr int kProgressMs = 50;
constexpr int kProgressSteps = 1000;

constexpr int kMargin = 5;
constexpr int kButton = 35;
constexpr int kNameHeight = 17;

QString Filter() {
    return QCoreApplication::translate(
        "CFileEditorDlg",
        "Text Files (*.txt *.TXT);;Internet Files (*.htm);;Internet Files (*.html);;All Files (*)");
}

QString RunFileDialog(QWidget* parent, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, QString(), QString(), Filter());
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().front();
}

// Runs events until worker is idle (or gone).
void WaitWhileBusy(CFtpWorkerDlg* worker) {
    QPointer<CFtpWorkerDlg> guarded(worker);
    while (guarded != nullptr && guarded->IsBusy()) {
        QEventLoop loop;
        QObject::connect(guarded, &CFtpWorkerDlg::OperationEnded, &loop, &QEventLoop::quit);
        QObject::connect(guarded, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

QIcon ButtonIcon(const char* themeName, int iconId) {
    return QIcon::fromTheme(QLatin1String(themeName), IconLibrary::Icon(iconId));
}

}  // namespace

HostTextTarget::HostTextTarget(std::function<void(const QString&)> preview,
                               std::function<void(const QByteArray&)> file, QWidget* parent)
    : QWidget(parent), preview_(std::move(preview)), file_(std::move(file)) {
    hide();
}

CFileEditorDlg::CFileEditorDlg(SettingsStore& store, Messenger& messenger, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      store_(store),
      messenger_(messenger) {
    setObjectName(QString::number(Ids::kFileEditorDialog));
    setWindowTitle(tr("Ostrel - File Editor"));
    setWindowIcon(IconLibrary::Icon(Ids::kIconApp));
    setModal(false);
    askOpenPath_ = [this] { return RunFileDialog(this, QFileDialog::AcceptOpen); };
    askSavePath_ = [this] { return RunFileDialog(this, QFileDialog::AcceptSave); };
    askName_ = [this](const QString& oldName, QString& newName) {
        CRenameDlg dialog(this);
        return dialog.AskName(oldName, newName);
    };
    makeWorker_ = [this] {
        auto worker = std::make_unique<CFtpWorkerDlg>(store_, messenger_, nullptr);
        if (logSink_) {
            worker->SetLogSink(logSink_, logNumber_);
        }
        return worker;
    };
    BuildControls();
    resize(700, 500);
    ready_ = true;
}

CFileEditorDlg::~CFileEditorDlg() {
    StopHostOpen();
}

void CFileEditorDlg::BuildControls() {
    // The buttons show pictures only: each gets a name a screen reader speaks.
    auto button = [this](int id, const char* theme, int iconId, const char* name, const char* tip) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::number(id));
        b->setIcon(ButtonIcon(theme, iconId));
        b->setIconSize(QSize(24, 24));
        b->setToolTip(tr(tip));
        b->setAccessibleName(tr(name));
        // Enter in the text area is a line break; no button takes it.
        b->setAutoDefault(false);
        b->setDefault(false);
        return b;
    };
    closeButton_ = button(Ids::kEditorClose, "window-close", Ids::kIconEditorClose,
                          QT_TR_NOOP("Close File"), QT_TR_NOOP("Close"));
    openButton_ = button(Ids::kEditorOpenLocal, "document-open", Ids::kIconEditorOpen,
                         QT_TR_NOOP("Open File"), QT_TR_NOOP("Open a local file."));
    newButton_ = button(Ids::kEditorNewText, "document-new", Ids::kIconEditorNew,
                        QT_TR_NOOP("New File"), QT_TR_NOOP("Create a new file."));
    saveButton_ = button(Ids::kEditorSaveLocal, "document-save", Ids::kIconEditorSaveLocal,
                         QT_TR_NOOP("Save Locally"), QT_TR_NOOP("Save file to local drive."));
    sendButton_ = button(Ids::kEditorSaveToHost, "document-send", Ids::kIconEditorSaveToHost,
                         QT_TR_NOOP("Save to Host"), QT_TR_NOOP("Save file to Host."));

    fileName_ = new QLabel(this);
    fileName_->setObjectName(QString::number(Ids::kEditorFileName));
    fileName_->setAlignment(Qt::AlignCenter);

    // Below the name, where the progress bar shows while a file loads or saves.
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("ReadOnlyNote"));
    note_->setAlignment(Qt::AlignCenter);
    note_->setText(
        tr("Read only: the file holds zero (NUL) bytes, which saving from here would lose."));
    note_->hide();

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QString::number(Ids::kEditorProgress));
    progress_->setTextVisible(false);
    progress_->hide();

    textArea_ = new QPlainTextEdit(this);
    textArea_->setObjectName(QString::number(Ids::kEditorText));
    textArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textArea_->setLineWrapMode(QPlainTextEdit::NoWrap);
    KeyboardAccess::LeaveTextWithCtrlTab(textArea_);

    connect(textArea_, &QPlainTextEdit::textChanged, this, [this] {
        if (ready_ && !settingText_) {
            modified_ = true;
        }
    });
    connect(newButton_, &QPushButton::clicked, this, &CFileEditorDlg::NewText);
    connect(closeButton_, &QPushButton::clicked, this, &CFileEditorDlg::NewText);
    connect(openButton_, &QPushButton::clicked, this, &CFileEditorDlg::OpenLocalFile);
    connect(saveButton_, &QPushButton::clicked, this, [this] { SaveLocalFile(); });
    connect(sendButton_, &QPushButton::clicked, this, &CFileEditorDlg::SaveToHost);
}

void CFileEditorDlg::Layout() {
    if (!ready_) {
        return;
    }
    const QRect client = rect();
    int x = kMargin;
    for (QPushButton* b : {closeButton_, openButton_, newButton_, saveButton_, sendButton_}) {
        b->setGeometry(x, kMargin, kButton, kButton);
        x += kButton;
    }
    x += kMargin;
    const int width = std::max(0, client.width() - x - kMargin);
    fileName_->setGeometry(x, kMargin, width, kNameHeight);
    progress_->setGeometry(x, kMargin + kNameHeight, width, kNameHeight);
    note_->setGeometry(progress_->geometry());
    const int top = kMargin + kButton + 4;
    textArea_->setGeometry(kMargin, top, std::max(0, client.width() - 2 * kMargin),
                           std::max(0, client.height() - top - 6));
    update();
}

void CFileEditorDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Layout();
}

void CFileEditorDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Layout();
}

QString CFileEditorDlg::Text() const {
    return textArea_->toPlainText();
}

void CFileEditorDlg::ShowFileName(const QString& name) {
    fileName_->setText(name);
}

void CFileEditorDlg::SetText(const EditorText& text) {
    settingText_ = true;
    textArea_->setPlainText(text.text);
    settingText_ = false;
    ApplyNotes(text);
}

void CFileEditorDlg::ApplyNotes(const EditorText& text) {
    lineEnd_ = text.lineEnd;
    encoding_ = text.encoding;
    mixedLineEnds_ = text.mixedLineEnds;
    readOnly_ = text.zeroBytes;
    textArea_->setReadOnly(readOnly_);
    saveButton_->setEnabled(!readOnly_);
    sendButton_->setEnabled(!readOnly_);
    note_->setVisible(readOnly_);
}

// Asked before the first save of a file whose line ends are mixed.
bool CFileEditorDlg::MayMakeLineEndsAlike() {
    if (!mixedLineEnds_) {
        return true;
    }
    const char* style = lineEnd_ == LineEnd::CrLf ? "CR LF" : lineEnd_ == LineEnd::Cr ? "CR" : "LF";
    return messenger_.AskYesNo(
        tr("The lines of this file end in more than one way. Saving ends them "
           "all with %1, as its first line does.\r\n\r\nSave it so?")
            .arg(QLatin1String(style)));
}

QString CFileEditorDlg::AskSavePath() {
    return askSavePath_ ? askSavePath_() : QString();
}

// ------------------------------------------------------------------------ commands

void CFileEditorDlg::OfferToSave() {
    if (!modified_) {
        return;
    }
    messenger_.Show(tr("Save changes?"), MessageButtons::Ok, MessageIcon::Exclamation);
    SaveLocalFile();
}

void CFileEditorDlg::NewText() {
    OfferToSave();
    ShowFileName(QString());
    SetText(EditorText{});
    modified_ = false;
}

void CFileEditorDlg::OpenLocalFile() {
    OfferToSave();
    const QString path = askOpenPath_ ? askOpenPath_() : QString();
    if (!path.isEmpty()) {
        LoadLocalFile(path);
    }
}

void CFileEditorDlg::LoadLocalFile(const QString& path) {
    if (path.isEmpty() || loading_) {
        return;
    }
    WaitScope wait(*this);
    // However the load ends, the window is usable again.
    struct Ending {
        CFileEditorDlg& editor;
        ~Ending() {
            editor.progress_->hide();
            editor.note_->setVisible(editor.readOnly_);
            editor.setEnabled(true);
            editor.loading_ = false;
        }
    } ending{*this};
    loading_ = true;
    const bool wasVisible = isVisible();
    if (!wasVisible) {
        show();
    }
    raise();
    setEnabled(false);
    progress_->setRange(0, kProgressSteps);
    progress_->setValue(0);
    note_->hide();
    progress_->show();

    // Reading and decoding run on a thread of their own; the window keeps answering
    // meanwhile and shows how far the load has come.
    auto load = std::make_shared<LocalLoad>();
    QThread* thread = QThread::create([load, path] { ReadPieces(*load, path); });
    QEventLoop loop;
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    QTimer progressTimer;
    connect(&progressTimer, &QTimer::timeout, this, [this, load] {
        progress_->setValue(static_cast<int>(load->done.load() * kProgressSteps /
                                             std::max<qint64>(1, load->total.load())));
    });
    progressTimer.start(kProgressMs);
    const quint64 generation = loadGeneration_;
    thread->start();
    loop.exec();
    thread->wait();
    delete thread;
    progressTimer.stop();

    if (generation != loadGeneration_) {
        return;  // closed, or the editors released, while it loaded
    }
    if (!load->ok) {
        if (!wasVisible && !inUse_) {
            hide();
        }
        messenger_.Warn(OpenFailedText(load->error));
        return;
    }
    // What a host open still sends belongs to a file this window no longer shows.
    StopHostOpen();
    localPath_ = path;
    ShowFileName(path);
    inUse_ = true;
    if (InsertPieces(*load, generation)) {
        ApplyNotes(load->notes);
        modified_ = false;
    }
}

void CFileEditorDlg::ReadPieces(LocalLoad& load, const QString& path) {
    QByteArray bytes;
    if (!ReadTextFile(path, &bytes, &load.error)) {
        return;
    }
    load.total = bytes.size();
    EditorTextPieces pieces(bytes, kLoadPieceBytes);
    QString piece;
    while (pieces.Next(&piece)) {
        load.pieces.push_back(std::move(piece));
        load.done = pieces.BytesDone() / 2;  // the first half of the way
    }
    load.notes = pieces.Notes();
    load.ok = true;
}

// Puts the pieces into the text area a few at a time, letting the window run between
// them, so a large file shows without the window freezing. Each piece is let go once
// it is in, so the text is not held twice. False if the load was given up meanwhile.
bool CFileEditorDlg::InsertPieces(LocalLoad& load, quint64 generation) {
    QTextDocument* document = textArea_->document();
    settingText_ = true;
    document->setUndoRedoEnabled(false);  // an undo step would hold the whole text again
    textArea_->clear();
    QTextCursor cursor(document);
    const qint64 total = std::max<qint64>(1, load.total);
    qint64 inserted = 0;
    while (!load.pieces.empty()) {
        QElapsedTimer slice;
        slice.start();
        cursor.beginEditBlock();
        do {
            inserted += load.pieces.front().size();
            cursor.insertText(load.pieces.front());
            load.pieces.pop_front();
        } while (!load.pieces.empty() && slice.elapsed() < kSliceMs);
        cursor.endEditBlock();
        // The pieces were made on the reading thread, whose free memory the allocator
        // keeps for it; handed back now, it does not add to the text's own.
        malloc_trim(0);
        progress_->setValue(static_cast<int>(kProgressSteps / 2 + std::min(inserted, total) *
                                                                      kProgressSteps / 2 / total));
        QCoreApplication::processEvents();
        if (generation != loadGeneration_) {
            break;
        }
    }
    settingText_ = false;
    document->setUndoRedoEnabled(true);
    textArea_->moveCursor(QTextCursor::Start);
    return generation == loadGeneration_;
}

bool CFileEditorDlg::SaveLocalFile() {
    if (readOnly_ || !MayMakeLineEndsAlike()) {
        return false;
    }
    const QString path = AskSavePath();
    if (path.isEmpty()) {
        return false;
    }
    const QByteArray bytes = EncodeEditorText(Text(), lineEnd_, encoding_);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->show();
    TextFileError error;
    const bool saved = SaveTextFile(path, bytes, &error);
    progress_->hide();
    if (!saved) {
        // The text stays marked as unsaved, so it is not dropped later without a question.
        messenger_.Warn(SaveFailedText(error));
        return false;
    }
    localPath_ = path;
    ShowFileName(path);
    modified_ = false;
    mixedLineEnds_ = false;  // they are alike now
    return true;
}

void CFileEditorDlg::SaveToHost() {
    if (sending_) {
        return;
    }
    // The dialogs and the upload below let events run: the main window may be asked to
    // rebuild its editors meanwhile, and must not delete this one under them.
    WaitScope wait(*this);
    SendToHost();
}

CFileEditorDlg::WaitScope::WaitScope(CFileEditorDlg& editor) : editor_(editor) {
    ++editor_.openWaits_;
}

CFileEditorDlg::WaitScope::~WaitScope() {
    if (--editor_.openWaits_ == 0 && editor_.deleteWhenWaitEnds_) {
        editor_.deleteLater();
    }
}

void CFileEditorDlg::SendToHost() {
    // The text goes to the host from a local file, which is saved first.
    if (!SaveLocalFile()) {
        return;
    }
    QString hostName;
    if (!askName_ || askName_(QStringLiteral("/"), hostName) != 1 || hostName.isEmpty()) {
        return;
    }
    // The editors were released while the dialogs were open: nothing is sent any more.
    if (deleteWhenWaitEnds_) {
        return;
    }
    // A pool worker attached by a host open may have been handed other work since; then
    // the upload gets a worker of its own.
    std::unique_ptr<CFtpWorkerDlg> own;
    CFtpWorkerDlg* worker = worker_;
    if (worker == nullptr || worker->IsBusy()) {
        own = makeWorker_ ? makeWorker_() : nullptr;
        worker = own.get();
    }
    if (worker == nullptr) {
        return;
    }
    worker->StartTransfer(QStringLiteral("Send"), localPath_, hostName);
    uploadWorker_ = worker;
    // Wait for the upload to end, with events flowing: destroying a worker cancels
    // what it runs, and the worker may have a question for the user.
    WaitUntilIdle(worker);
    uploadWorker_ = nullptr;
    if (own != nullptr) {
        own->DestroyWindow();
    }
    worker_ = nullptr;
}

void CFileEditorDlg::WaitForUpload() {
    WaitWhileBusy(uploadWorker_);
}

void CFileEditorDlg::WaitUntilIdle(CFtpWorkerDlg* worker) {
    sending_ = true;
    setEnabled(false);
    WaitWhileBusy(worker);
    setEnabled(true);
    sending_ = false;
}

void CFileEditorDlg::OpenHostFile(const QString& hostName, CFtpWorkerDlg* worker, int queueRow) {
    if (worker == nullptr || hostName.isEmpty()) {
        return;
    }
    StopHostOpen();
    if (!isVisible()) {
        show();
    }
    raise();
    worker_ = worker;
    hostFileName_ = hostName;
    ShowFileName(hostName);
    hostTarget_ =
        new HostTextTarget([this](const QString& text) { ApplyHostPreview(text); },
                           [this](const QByteArray& bytes) { ApplyHostFile(bytes); }, this);
    worker->StartOpenHostFile(hostName, hostTarget_, queueRow);
    inUse_ = true;
}

void CFileEditorDlg::ApplyHostPreview(const QString& text) {
    SetText(NormaliseEditorText(text));
    modified_ = false;
}

void CFileEditorDlg::ApplyHostFile(const QByteArray& bytes) {
    SetText(DecodeEditorText(bytes));
    modified_ = false;
}

void CFileEditorDlg::StopHostOpen() {
    if (hostTarget_ == nullptr) {
        return;
    }
    delete hostTarget_;
    hostTarget_ = nullptr;
    // The read still running for it is of no use any more.
    if (worker_ != nullptr && worker_->IsBusy() &&
        worker_->Context().operation == Ids::kOpOpenFile) {
        worker_->OnCommand(Ids::kWorkerCancel);
    }
}

void CFileEditorDlg::CloseEditor() {
    ++loadGeneration_;  // a load under way is of no use any more
    StopHostOpen();
    worker_ = nullptr;
    localPath_.clear();
    hostFileName_.clear();
    inUse_ = false;
    SetText(EditorText{});
    modified_ = false;
    ShowFileName(QStringLiteral("..."));
    hide();
}

void CFileEditorDlg::reject() {
    if (sending_ || loading_) {
        return;
    }
    OfferToSave();
    CloseEditor();
}
