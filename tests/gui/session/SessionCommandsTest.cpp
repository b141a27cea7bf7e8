#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>

#include <sys/stat.h>
#include <unistd.h>

#include "core/queue/QueueModel.h"
#include "core/session/RecoveryFile.h"
#include "core/settings/Ids.h"
#include "core/settings/PasswordScrambler.h"
#include "core/settings/SettingsKeys.h"
#include "gui/base/HistoryComboBox.h"
#include "gui/main/CMainDlg.h"
#include "gui/session/SessionCommands.h"
#include "gui/worker/CFtpWorkerDlg.h"
#include "support/EventWait.h"
#include "support/FtpTestServer.h"
#include "support/LocalFiles.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedMessenger.h"
#include "support/TempSettings.h"

// The session commands in the main window: the save question, failed saves that keep the
// queue, the selector's history, reconnecting to the server a file names, and where a
// name without a folder goes. File dialogs are scripted like the message boxes.

namespace {

using Kind = SessionCommands::FileDialogKind;

class SessionCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Names without a folder go to the home folder: a private one.
        oldHome_ = qgetenv("HOME");
        qputenv("HOME", home_.path().toUtf8());
        settings_.Store().Write(Settings::Members, "1");
        settings_.Store().Write(Settings::LastServer, "old.example");
        dlg_ = std::make_unique<CMainDlg>(settings_.Store(), messenger_);
        dlg_->show();
        QCoreApplication::processEvents();
        // No workers: showing the connected window logs in nowhere.
        dlg_->RebuildWorkers(false);
        dlg_->Sessions().SetFileDialog([this](Kind kind) {
            asked_.push_back(kind);
            if (answers_.empty()) {
                return QString();
            }
            const QString answer = answers_.front();
            answers_.pop_front();
            return answer;
        });
        selector_ = qobject_cast<HistoryComboBox*>(dlg_->Control(Ids::kSessionSelector));
        ASSERT_NE(selector_, nullptr);
    }
    void TearDown() override {
        dlg_.reset();
        qputenv("HOME", oldHome_);
    }

    QueueModel& Queue() { return dlg_->Queue(); }
    void AddRows(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            Queue().Add("Send", QStringLiteral("/l/") + name, name);
        }
    }
    QStringList HostNames() {
        QStringList names;
        for (int row = 0; row < Queue().ItemCount(); ++row) {
            names << Queue().ItemText(row, QueueModel::HostNameColumn);
        }
        return names;
    }
    void Run(int id) { dlg_->OnCommand(id); }
    bool ConnectPressed() {
        return qobject_cast<QPushButton*>(dlg_->Control(Ids::kConnectButton))->isChecked();
    }
    // Opens the selector's list, picks entry (or none), closes it.
    void PickFromHistory(int entry) {
        selector_->showPopup();
        if (entry >= 0) {
            selector_->setCurrentIndex(entry);
        }
        selector_->hidePopup();
        QCoreApplication::processEvents();
    }
    QString Path(const QString& name) const { return files_.filePath(name); }

    QTemporaryDir home_;
    QTemporaryDir files_;
    QByteArray oldHome_;
    TempSettings settings_;
    ScriptedMessenger messenger_;
    std::unique_ptr<CMainDlg> dlg_;
    HistoryComboBox* selector_ = nullptr;
    std::deque<QString> answers_;
    std::vector<Kind> asked_;
};

// The queue kept safe from a crash: written (for its owner only) soon after it changes
// while rows have work ahead, removed when none has or when the session is saved, and
// offered back at the next start, where No throws it away and Yes brings the rows back
// "Pending", with the connection the file names.
TEST_F(SessionCommandsTest, TheQueueIsKeptSafeFromACrashAndOfferedBack) {
    const QString path = Path("state/ostrel/recovery.xfr");
    dlg_->KeepQueueSafe(path);
    EXPECT_TRUE(messenger_.Texts().isEmpty()) << "no file, no question";

    AddRows({"a.txt", "b.txt"});
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(path); }));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    SessionFile::Content content;
    SessionFileIo::FileError error;
    ASSERT_EQ(RecoveryFile::Load(path, {}, &content, &error), SessionFileIo::ReadResult::Ok);
    ASSERT_EQ(content.rows.size(), 2u);
    EXPECT_EQ(content.rows[1].hostName, "b.txt");

    Queue().SetItemStatus(0, "Success");
    Queue().SetItemStatus(1, "Skipped");
    ASSERT_TRUE(WaitUntil([&] { return !QFile::exists(path); })) << "nothing left to do";

    AddRows({"c.txt"});
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(path); }));
    answers_ = {Path("saved.xfr")};
    Run(Ids::kSaveSession);
    EXPECT_FALSE(QFile::exists(path)) << "saved by the user";

    // What a crash leaves behind, and the next start.
    SessionFile::Header header;
    header.lastServer = "crashed.example";
    header.members = "1";
    ASSERT_TRUE(RecoveryFile::Update(path, header,
                                     {{"Failed", "Get", "/l/x.txt", "x.txt"},
                                      {"Transfer of Files...", "Get", "/l/y.txt", "y.txt"}},
                                     &error));
    for (const int answer : {kResultNo, kResultYes}) {
        SCOPED_TRACE(answer == kResultYes ? "Yes" : "No");
        dlg_ = std::make_unique<CMainDlg>(settings_.Store(), messenger_);
        messenger_.Clear();
        messenger_.Script({answer});
        dlg_->KeepQueueSafe(path);
        ASSERT_EQ(messenger_.Texts().size(), 1u);
        EXPECT_TRUE(messenger_.Texts()[0].contains(path)) << messenger_.Texts()[0].toStdString();
        EXPECT_TRUE(messenger_.Texts()[0].endsWith("Bring the queue back?"));
        if (answer == kResultNo) {
            EXPECT_FALSE(QFile::exists(path));
            EXPECT_EQ(Queue().ItemCount(), 0);
            ASSERT_TRUE(RecoveryFile::Update(
                path, header,
                {{"Pending", "Get", "/l/x.txt", "x.txt"}, {"Pending", "Get", "/l/y.txt", "y.txt"}},
                &error));
        }
    }
    EXPECT_EQ(HostNames(), (QStringList{"x.txt", "y.txt"}));
    EXPECT_EQ(Queue().ItemText(1, QueueModel::StatusColumn), "Pending");
    EXPECT_EQ(settings_.Store().Read(Settings::LastServer), "crashed.example");
    dlg_.reset();
    EXPECT_TRUE(QFile::exists(path)) << "still work to do: kept until it is done or saved";
}

TEST_F(SessionCommandsTest, CloseAsksBeforeAChangedQueueIsThrownAway) {
    dlg_->ShowConnected();
    selector_->setEditText(Path("kept.xfr"));
    AddRows({"a", "b"});
    ASSERT_TRUE(dlg_->SessionModified());

    // No: nothing written, the queue and the name go, the switch shows Disconnect while
    // the title stays.
    messenger_.Script({kResultNo});
    Run(Ids::kCloseSession);
    EXPECT_EQ(messenger_.Texts(), QStringList{"Save session?"});
    EXPECT_EQ(messenger_.Messages().front().icon, MessageIcon::Question);
    EXPECT_FALSE(QFile::exists(Path("kept.xfr")));
    EXPECT_EQ(Queue().ItemCount(), 0);
    EXPECT_EQ(selector_->currentText(), QString());
    EXPECT_FALSE(ConnectPressed());
    EXPECT_EQ(dlg_->windowTitle(), "Ostrel - [Connecting] - old.example");
    EXPECT_FALSE(dlg_->SessionModified());

    // Yes: saved first. Then the file opens again with its rows, "Pending".
    selector_->setEditText(Path("kept.xfr"));
    AddRows({"a", "b"});
    Queue().SetItemStatus(0, "Success");
    messenger_.Clear();
    messenger_.Script({kResultYes});
    Run(Ids::kCloseSession);
    ASSERT_TRUE(QFile::exists(Path("kept.xfr")));
    EXPECT_EQ(Queue().ItemCount(), 0);
    dlg_->Sessions().OpenSessionFile(Path("kept.xfr"));
    EXPECT_EQ(HostNames(), (QStringList{"a", "b"}));
    EXPECT_EQ(Queue().ItemText(0, 0), "Pending");
    EXPECT_FALSE(dlg_->SessionModified());
    EXPECT_EQ(messenger_.Texts(), QStringList{"Save session?"});
}

TEST_F(SessionCommandsTest, FailedSaveKeepsTheSessionAndStopsCloseAndExit) {
    // A read-only file in a read-only folder, or (as root, who may write anywhere) a path
    // below a file.
    QDir(files_.path()).mkdir("ro");
    QString target = Path("ro/s.xfr");
    ASSERT_TRUE(WriteLocal(target, "old file"));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0444), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(Path("ro")).constData(), 0555), 0);
    int code = EACCES;
    if (::access(QFile::encodeName(Path("ro")).constData(), W_OK) == 0) {
        ASSERT_TRUE(WriteLocal(Path("plain"), "x"));
        target = Path("plain/s.xfr");
        code = ENOTDIR;
    }
    const QString failed =
        QStringLiteral("Save file operation failed.\r\n\r\nCode:  %1\r\n\r\n%2: %3")
            .arg(code)
            .arg(target, QString::fromLocal8Bit(strerror(code)));

    selector_->setEditText(target);
    AddRows({"a"});
    Run(Ids::kSaveSession);
    EXPECT_EQ(messenger_.Texts(), QStringList{failed});
    EXPECT_TRUE(dlg_->SessionModified());
    EXPECT_EQ(ReadLocal(Path("ro/s.xfr")), "old file");
    EXPECT_EQ(dlg_->StatusLine()->text(), "...");

    // Exit: Yes to leaving, Yes to saving, the save fails: the window stays with its rows.
    messenger_.Clear();
    messenger_.Script({kResultYes, kResultYes});
    dlg_->reject();
    EXPECT_EQ(messenger_.Texts(), (QStringList{"Exit Ostrel now?", "Save session?", failed}));
    EXPECT_TRUE(dlg_->isVisible());
    EXPECT_EQ(HostNames(), QStringList{"a"});
    ::chmod(QFile::encodeName(Path("ro")).constData(), 0755);

    // Rows the format cannot carry are reported; the others are saved.
    selector_->setEditText(Path("s.xfr"));
    Queue().Append("Send", "/l/a|b", "a|b");
    messenger_.Clear();
    Run(Ids::kSaveSession);
    EXPECT_EQ(messenger_.Texts(),
              QStringList{"Save file operation failed.\r\n\r\n1 queue row(s) were not saved: a "
                          "session file cannot carry names that hold \"|\" or a line break, nor "
                          "local names with \".\", \"..\" or \"//\"."});
    EXPECT_TRUE(dlg_->SessionModified());
    EXPECT_TRUE(ReadLocal(Path("s.xfr")).endsWith("\r\nSend|/l/a|a\r\n"));
}

// What a file cannot carry is said, on opening and on saving: a file whose placeholders
// would grow a value past the line bound changes nothing; rows whose local names are not
// plain are left out of an open; a user or server name with "|" is left out of a save.
TEST_F(SessionCommandsTest, WhatAFileCannotCarryIsSaid) {
    QByteArray growing = "|SETTINGS|Settings|LastServer|" + QByteArray(1000, 's') + "\r\n";
    for (int i = 0; i < 12; ++i) {
        growing += "|SETTINGS|Settings|LastServer|^FTPServer^^FTPServer^\r\nGet|/l/g|g\r\n";
    }
    ASSERT_TRUE(WriteLocal(Path("growing.xfr"), growing));
    dlg_->Sessions().OpenSessionFile(Path("growing.xfr"));
    EXPECT_EQ(messenger_.Texts(),
              QStringList{"Open file operation failed.\r\n\r\nLine 14 grows longer than 65536 "
                          "characters when its placeholders are filled in"});
    EXPECT_EQ(settings_.Store().Read(Settings::LastServer), "old.example");
    EXPECT_FALSE(ReadLocal(settings_.Path()).contains("sss"));
    EXPECT_EQ(Queue().ItemCount(), 0);

    messenger_.Clear();
    ASSERT_TRUE(WriteLocal(Path("dots.xfr"), "Get|/l/dl/../.bashrc|x\r\nGet|/l/dl/y|y\r\n"));
    dlg_->Sessions().OpenSessionFile(Path("dots.xfr"));
    EXPECT_EQ(messenger_.Texts(),
              QStringList{"Open file operation failed.\r\n\r\n1 queue row(s) were not read: "
                          "their local names are not plain paths (they hold \".\", \"..\" or "
                          "\"//\")."});
    EXPECT_EQ(HostNames(), QStringList{"y"});

    messenger_.Clear();
    settings_.Store().Write(Settings::LastUser, "me|you");
    selector_->setEditText(Path("user.xfr"));
    dlg_->SetSessionModified(true);
    Run(Ids::kSaveSession);
    EXPECT_EQ(messenger_.Texts(),
              QStringList{"Save file operation failed.\r\n\r\n1 setting(s) were not saved "
                          "(LastUser): their values hold \"|\" or a line break, which a session "
                          "file cannot carry."});
    EXPECT_TRUE(dlg_->SessionModified());
    EXPECT_FALSE(ReadLocal(Path("user.xfr")).contains("me|you"));
}

TEST_F(SessionCommandsTest, NewOpenAndSaveAsName) {
    // Save right after New: the home folder, and an absolute name in the history.
    Run(Ids::kNewSession);
    EXPECT_EQ(selector_->currentText(), "New Ostrel Session.xfr");
    AddRows({"a"});
    Run(Ids::kSaveSession);
    const QString saved = QDir(home_.path()).filePath("New Ostrel Session.xfr");
    EXPECT_TRUE(QFile::exists(saved));
    EXPECT_EQ(settings_.Store().HistoryEntries("SESSION"), QStringList{saved});
    EXPECT_EQ(selector_->currentText(), saved);
    EXPECT_TRUE(asked_.empty());

    // Open, then Cancel in the dialog: an empty session.
    Run(Ids::kOpenSession);
    EXPECT_EQ(asked_, std::vector<Kind>{Kind::Open});
    EXPECT_EQ(Queue().ItemCount(), 0);
    EXPECT_EQ(selector_->currentText(), QString());

    // Open with a file chosen; Save As under another name; Save As cancelled does nothing.
    answers_ = {saved, Path("other.xfr")};
    Run(Ids::kOpenSession);
    EXPECT_EQ(HostNames(), QStringList{"a"});
    EXPECT_EQ(selector_->currentText(), saved);
    Run(Ids::kSaveSessionAs);
    EXPECT_TRUE(QFile::exists(Path("other.xfr")));
    EXPECT_EQ(selector_->currentText(), Path("other.xfr"));
    AddRows({"b"});
    Run(Ids::kSaveSessionAs);
    EXPECT_TRUE(dlg_->SessionModified());
    EXPECT_EQ(selector_->currentText(), Path("other.xfr"));

    // Save with an empty selector asks for a name; cancelled, the session stays changed.
    selector_->setEditText(QString());
    Run(Ids::kSaveSession);
    EXPECT_TRUE(dlg_->SessionModified());
    EXPECT_EQ(asked_.back(), Kind::SaveAs);
    EXPECT_TRUE(messenger_.Texts().isEmpty());
}

TEST_F(SessionCommandsTest, HistoryDropDownCloseUpAndAMissingFile) {
    ASSERT_TRUE(
        WriteLocal(Path("new.xfr"), "|SETTINGS|Settings|LastServer|new.example\r\nGet|/l/x|x\r\n"));
    settings_.Store().HistoryAdd("SESSION", Path("gone.xfr"));
    settings_.Store().HistoryAdd("SESSION", Path("new.xfr"));
    settings_.Store().Write(Settings::LastPass, PasswordScrambler::EncodeForStore("secret"));
    AddRows({"a"});

    // The drop-down closes the session first, with its question, even if nothing is
    // chosen; the list shows the history in slot order.
    messenger_.Script({kResultNo});
    PickFromHistory(-1);
    EXPECT_EQ(messenger_.Texts(), QStringList{"Save session?"});
    EXPECT_EQ(Queue().ItemCount(), 0);
    ASSERT_EQ(selector_->count(), 2);
    EXPECT_EQ(selector_->itemText(0), Path("gone.xfr"));
    EXPECT_EQ(selector_->itemText(1), Path("new.xfr"));

    // An entry naming another server: opened without a dialog, the window reconnects, and
    // the old server's password does not follow the file to the new one.
    PickFromHistory(1);
    EXPECT_TRUE(asked_.empty());
    EXPECT_EQ(HostNames(), QStringList{"x"});
    EXPECT_EQ(dlg_->windowTitle(), "Ostrel - [Connecting] - new.example");
    EXPECT_EQ(dlg_->HostTree()->topLevelItem(0)->text(0), "new.example");
    EXPECT_EQ(settings_.Store().Read(Settings::LastPass), QString());
    EXPECT_EQ(selector_->currentText(), Path("new.xfr"));

    // A file that cannot be opened: the message names it, the queue stays as it was.
    messenger_.Clear();
    dlg_->Sessions().OpenSessionFile(Path("gone.xfr"));
    EXPECT_EQ(messenger_.Texts(), QStringList{QStringLiteral("ERROR:  Could not open Ostrel "
                                                             "session file [") +
                                              Path("gone.xfr") + "]"});
    EXPECT_EQ(HostNames(), QStringList{"x"});
    EXPECT_EQ(dlg_->StatusLine()->text(), "...");
}

// After a session file names another server, a worker that is logged in to the old one
// logs in to the new one for its next operation.
TEST_F(SessionCommandsTest, WorkersFollowTheServerAFileNames) {
    QString whyNot;
    auto first = FtpTestServer::Start(FtpTestServer::Config{}, &whyNot);
    auto second = FtpTestServer::Start(FtpTestServer::Config{}, &whyNot);
    ASSERT_TRUE(first && second) << whyNot.toStdString();
    ASSERT_TRUE(first->WriteFile("one.bin", "first server"));
    ASSERT_TRUE(second->WriteFile("two.bin", "second server"));
    SettingsStore& store = settings_.Store();
    store.Write(Settings::LastServer, first->ServerText());
    store.Write(Settings::LastUser, first->User());
    store.Write(Settings::LastPass, PasswordScrambler::EncodeForStore(first->Password()));
    const QString session =
        QStringLiteral(
            "|SETTINGS|Settings|LastServer|%1\r\n|SETTINGS|Settings|LastUser|%2\r\n"
            "|SETTINGS|Settings|LastPass|%3\r\nGet|%4|two.bin\r\n")
            .arg(second->ServerText(), second->User(),
                 PasswordScrambler::EncodeForStore(second->Password()), Path("two.bin"));
    ASSERT_TRUE(WriteLocal(Path("second.xfr"), session.toUtf8()));

    CFtpWorkerDlg worker(store, messenger_);
    worker.StartTransfer("Get", Path("one.bin"), "one.bin");
    ASSERT_TRUE(WaitUntil([&] { return !worker.IsBusy(); }));
    ASSERT_EQ(ReadLocal(Path("one.bin")), "first server");

    dlg_->Sessions().OpenSessionFile(Path("second.xfr"));
    ASSERT_EQ(Queue().ItemCount(), 1);
    worker.StartQueueTransfer("Get", Path("two.bin"), "two.bin", 0, dlg_->QueueList());
    ASSERT_TRUE(WaitUntil([&] { return !worker.IsBusy(); }));
    EXPECT_EQ(Queue().ItemText(0, 0), "Success");
    EXPECT_EQ(ReadLocal(Path("two.bin")), "second server");
    EXPECT_TRUE(messenger_.Texts().isEmpty()) << messenger_.Texts().join("|").toStdString();
}

}  // namespace
