#include "gui/session/SessionCommands.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>

#include <optional>
#include <span>

#include "core/queue/QueueModel.h"
#include "core/session/SessionFile.h"
#include "core/session/SessionFileIo.h"
#include "core/settings/Ids.h"
#include "core/settings/MessageTexts.h"
#include "core/settings/Messenger.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/PasswordScrambler.h"
#include "core/settings/SessionPassword.h"
#include "core/settings/SettingsStore.h"
#include "gui/base/CommandTable.h"
#include "gui/base/HistoryComboBox.h"
#include "gui/base/WaitCursor.h"

namespace {

const QString kIdleStatus = QStringLiteral("...");
const QString kSessionPrefix = QString::fromLatin1(Settings::kSessionHistory);

// Lines read, and rows added to the queue, between two looks at the event loop: each
// step stays well below what a user notices as a pause.
constexpr int kLinesPerStep = 2048;
constexpr size_t kRowsPerStep = 2500;

QString CodeText(const QString& operation, const SessionFileIo::FileError& error) {
    return FileOperationFailedText(operation, error.code, error.text);
}

QString PlainText(const QString& operation, const QString& text) {
    return QCoreApplication::translate("MessageTexts", "%1 file operation failed.\r\n\r\n%2")
        .arg(QCoreApplication::translate("MessageTexts", operation.toUtf8().constData()), text);
}

void LetTheWindowBreathe() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString DefaultFileDialog(QWidget* parent, SessionCommands::FileDialogKind kind) {
    QFileDialog dialog(parent);
    // Session files from Windows may end in ".XFR"; Linux names are case-sensitive.
    dialog.setNameFilters({SessionCommands::tr("Ostrel Session Files (*.xfr *.XFR)"),
                           SessionCommands::tr("All Files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("xfr"));
    if (kind == SessionCommands::FileDialogKind::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        // The dialog asks before an existing file is replaced.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().constFirst();
}

}  // namespace

SessionCommands::SessionCommands(SettingsStore& store, Messenger& messenger, QueueModel& queue,
                                 Window window, QObject* parent)
    : QObject(parent),
      store_(store),
      messenger_(messenger),
      queue_(queue),
      window_(std::move(window)) {
    fileDialog_ = [parent = window_.parent](FileDialogKind kind) {
        return DefaultFileDialog(parent, kind);
    };
}

void SessionCommands::Register(CommandTable& commands) {
    commands.Set(Ids::kNewSession, [this] { New(); });
    commands.Set(Ids::kOpenSession, [this] { Open(); });
    commands.Set(Ids::kSaveSession, [this] { Save(); });
    commands.Set(Ids::kSaveSessionAs, [this] { SaveAs(); });
    commands.Set(Ids::kCloseSession, [this] { Close(); });
    connect(window_.selector, &HistoryComboBox::DropDown, this, &SessionCommands::OnDropDown);
    // After the list has closed and the chosen entry has become the current one.
    connect(window_.selector, &HistoryComboBox::CloseUp, this, &SessionCommands::OnCloseUp,
            Qt::QueuedConnection);
}

QString SessionCommands::AbsoluteSessionName(const QString& name) {
    if (name.isEmpty() || !QFileInfo(name).isRelative()) {
        return name;
    }
    return QDir::home().absoluteFilePath(name);
}

QString SessionCommands::SelectorName() const {
    // The chosen entry's text is the edit text; a typed name is too.
    return window_.selector->currentText();
}

void SessionCommands::SetSelectorName(const QString& name) {
    window_.selector->setCurrentIndex(-1);
    window_.selector->setEditText(name);
}

QString SessionCommands::AskFile(FileDialogKind kind) {
    return fileDialog_ ? fileDialog_(kind) : QString();
}

void SessionCommands::EndFileOperation() {
    window_.statusLine->setText(kIdleStatus);
    window_.progressBar->setRange(0, 100);
    window_.progressBar->setValue(0);
}

void SessionCommands::ReconnectIfServerChanged(const QString& serverBefore) {
    if (store_.Read(Settings::LastServer) != serverBefore) {
        window_.showDisconnected();
        window_.showConnected();
    }
}

// --- Commands ---------------------------------------------------------------------------

void SessionCommands::New() {
    if (!Close()) {
        return;
    }
    SetSelectorName(tr("New Ostrel Session.xfr"));
}

void SessionCommands::Open() {
    if (!Close()) {
        return;
    }
    const QString serverBefore = store_.Read(Settings::LastServer);
    OpenSessionFile(QString());
    // The title and the host tree name the server the workers now log in to.
    ReconnectIfServerChanged(serverBefore);
}

SessionCommands::SaveResult SessionCommands::Save() {
    return SaveSessionFile();
}

void SessionCommands::SaveAs() {
    const QString chosen = AskFile(FileDialogKind::SaveAs);
    if (chosen.isEmpty()) {
        return;
    }
    SetSelectorName(chosen);
    SaveSessionFile();
}

bool SessionCommands::Close() {
    if (window_.isModified() &&
        messenger_.Show(tr("Save session?"), MessageButtons::YesNo, MessageIcon::Question) ==
            kResultYes &&
        SaveSessionFile() == SaveResult::Failed) {
        return false;
    }
    queue_.Clear();
    SetSelectorName(QString());
    window_.setConnectionSwitch(false);
    window_.setModified(false);
    return true;
}

void SessionCommands::OpenNamed(const QString& path) {
    if (!Close()) {
        return;
    }
    SetSelectorName(path);
    OpenSessionFile(path);
}

void SessionCommands::OnDropDown() {
    Close();
    window_.selector->SetEntries(store_.HistoryEntries(kSessionPrefix));
}

void SessionCommands::OnCloseUp() {
    const QString serverBefore = store_.Read(Settings::LastServer);
    const int chosen = window_.selector->currentIndex();
    if (chosen >= 0) {
        const QString name = window_.selector->itemText(chosen);
        if (!Close()) {
            return;
        }
        SetSelectorName(name);
        OpenSessionFile(name);
    }
    ReconnectIfServerChanged(serverBefore);
}

// --- Files ------------------------------------------------------------------------------

SessionCommands::SaveResult SessionCommands::SaveSessionFile() {
    QString name = SelectorName();
    if (name.isEmpty()) {
        // Save As: the chosen name goes into the selector and is saved under.
        name = AskFile(FileDialogKind::SaveAs);
        if (name.isEmpty()) {
            // Nothing was saved, so the session keeps counting as changed.
            EndFileOperation();
            return SaveResult::NoName;
        }
        SetSelectorName(name);
    }
    const QString absolute = AbsoluteSessionName(name);
    if (absolute != name) {
        SetSelectorName(absolute);
        name = absolute;
    }

    std::optional<QString> failure;
    {
        WaitCursor wait;
        window_.statusLine->setText(tr("Saving Session to File..."));
        window_.progressBar->setRange(0, queue_.ItemCount());
        window_.progressBar->setValue(0);
        SessionFile::Header header;
        header.timeText =
            QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
        header.sessionKey = store_.HistoryAdd(kSessionPrefix, name);
        header.lastServer = store_.Read(Settings::LastServer);
        header.lastUser = store_.Read(Settings::LastUser);
        // Session files keep the scrambled password, wherever Ostrel keeps it; a password
        // given on the command line is for that run only and never goes into one.
        header.lastPass = SessionPassword::ForSessionFile(store_);
        header.members = store_.Read(Settings::Members);
        header.timeout = store_.Read(Settings::TimeoutInWorker);
        const SessionFile::Written written = SessionFile::Write(header, queue_.Items());
        SessionFileIo::FileError error;
        if (!SessionFileIo::SaveFileAtomically(name, written.bytes, &error)) {
            failure = CodeText(QStringLiteral("Save"), error);
        } else if (const QString leftOut = SessionFile::LeftOutText(written); !leftOut.isEmpty()) {
            failure = PlainText(QStringLiteral("Save"), leftOut);
        }
        window_.progressBar->setValue(queue_.ItemCount());
        EndFileOperation();
    }
    if (failure) {
        // The session stays modified: Close and Exit ask again rather than drop the rows.
        messenger_.Warn(*failure);
        return SaveResult::Failed;
    }
    window_.setModified(false);
    emit SessionSaved();
    return SaveResult::Saved;
}

void SessionCommands::OpenSessionFile(const QString& path) {
    QString name = path;
    if (name.isEmpty()) {
        name = SelectorName();
        if (name.isEmpty()) {
            name = AskFile(FileDialogKind::Open);
            if (!name.isEmpty()) {
                SetSelectorName(name);
            }
        }
    }
    std::optional<QString> failure;
    {
        WaitCursor wait;
        window_.statusLine->setText(tr("Opening Session File..."));
        window_.progressBar->setValue(0);
        name = AbsoluteSessionName(name);
        if (!name.isEmpty()) {
            store_.HistoryAdd(kSessionPrefix, name);
            failure = ReadSessionFile(name);
        }
        EndFileOperation();
    }
    window_.setModified(false);
    if (failure) {
        messenger_.Warn(*failure);
    }
}

void SessionCommands::RestoreQueue(const QString& path) {
    std::optional<QString> failure;
    {
        WaitCursor wait;
        window_.statusLine->setText(tr("Opening Session File..."));
        window_.progressBar->setValue(0);
        failure = ReadSessionFile(path);
        EndFileOperation();
    }
    // The rows are in no session file: Close asks whether to save them.
    window_.setModified(!failure.has_value());
    if (failure) {
        messenger_.Warn(*failure);
    }
}

std::optional<QString> SessionCommands::ReadSessionFile(const QString& path) {
    QByteArray bytes;
    SessionFileIo::FileError error;
    switch (SessionFileIo::ReadWholeFile(path, SessionFile::kMaxFileBytes, &bytes, &error)) {
        case SessionFileIo::ReadResult::CannotOpen:
            return tr("ERROR:  Could not open Ostrel session file [%1]").arg(path);
        case SessionFileIo::ReadResult::Failed:
            return CodeText(QStringLiteral("Open"), error);
        case SessionFileIo::ReadResult::Ok:
            break;
    }
    if (const QString refusal = SessionFile::Reader::Refusal(bytes); !refusal.isEmpty()) {
        return PlainText(QStringLiteral("Open"), refusal);
    }
    if (const QString problem = ReadSessionText(std::move(bytes)); !problem.isEmpty()) {
        return PlainText(QStringLiteral("Open"), problem);
    }
    return std::nullopt;
}

QString SessionCommands::ReadSessionText(QByteArray bytes) {
    QHash<QString, QString> values;
    for (const SettingDef* def : {&Settings::LastServer, &Settings::LastUser, &Settings::FtpHomeDir,
                                  &Settings::BrakkenHDir, &Settings::BrakkenCDir}) {
        values.insert(QString::fromLatin1(def->name), store_.Read(*def));
    }
    SessionFile::Reader reader(std::move(bytes), values);
    window_.progressBar->setRange(0, static_cast<int>(reader.Size()));
    // Read everything first: the store then changes in one go, before any row of the file
    // is in the queue, so a running queue never starts a new row on the old server.
    SessionFile::Content content;
    for (bool more = true; more;) {
        more = reader.ReadLines(kLinesPerStep);
        SessionFile::Content step = reader.Take();
        content.settings.insert(content.settings.end(), step.settings.begin(), step.settings.end());
        content.rows.insert(content.rows.end(), std::make_move_iterator(step.rows.begin()),
                            std::make_move_iterator(step.rows.end()));
        content.rowsLeftOut += step.rowsLeftOut;
        if (!step.failure.isEmpty()) {
            return step.failure;  // nothing of a refused file is used
        }
        window_.progressBar->setValue(static_cast<int>(reader.Position()));
        LetTheWindowBreathe();
    }
    const QString section = QString::fromLatin1(Settings::kSettingsSection);
    const QString lastPass = QString::fromLatin1(Settings::LastPass.name);
    for (const SessionFile::SettingWrite& write : content.settings) {
        if (write.name != lastPass) {
            store_.WriteString(section, write.name, write.value);
        }
    }
    // The password goes where passwords are kept (the keyring, when there is one), for
    // the server and user the file has just set. An empty one only keeps the previous
    // server's password from being sent, so it takes nothing out of the keyring.
    for (const SessionFile::SettingWrite& write : content.settings) {
        if (write.name != lastPass) {
            continue;
        }
        if (write.value.isEmpty() || store_.KeyringInUse() == nullptr) {
            store_.Write(Settings::LastPass, write.value);  // as stored, without a keyring
        } else {
            SessionPassword::Write(store_, PasswordScrambler::DecodeFromStore(write.value));
        }
    }
    for (size_t first = 0; first < content.rows.size(); first += kRowsPerStep) {
        const size_t last = std::min(content.rows.size(), first + kRowsPerStep);
        queue_.AddItems(std::span<const QueueItem>(content.rows).subspan(first, last - first));
        LetTheWindowBreathe();
    }
    return SessionFile::LeftOutOnReadText(content.rowsLeftOut);
}
