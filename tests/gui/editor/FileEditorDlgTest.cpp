#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/editor/EditorText.h"
#include "core/settings/Ids.h"
#include "core/settings/PasswordScrambler.h"
#include "core/settings/SettingsKeys.h"
#include "gui/editor/CFileEditorDlg.h"
#include "gui/editor/EditorPool.h"
#include "gui/worker/CFtpWorkerDlg.h"
#include "support/EventWait.h"
#include "support/FtpTestServer.h"
#include "support/LocalFiles.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedMessenger.h"
#include "support/TempSettings.h"

// The text editor window: loading, the modified flag and its questions, saving locally
// and to a real server.

namespace {

const QString kSaveChanges = QStringLiteral("Save changes?");

class FileEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor_ = std::make_unique<CFileEditorDlg>(settings_.Store(), messenger_);
        editor_->SetOpenFileDialog([this] { return Answer(openAnswers_); });
        editor_->SetSaveFileDialog([this] {
            ++saveDialogs_;
            return Answer(saveAnswers_);
        });
        editor_->SetAskName([this](const QString&, QString& name) {
            name = hostNameAnswer_;
            return hostNameAnswer_.isEmpty() ? 2 : 1;
        });
    }

    static QString Answer(QStringList& answers) {
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    QString Local(const QString& name) const { return dir_.filePath(name); }
    void Click(int id) { editor_->findChild<QPushButton*>(QString::number(id))->click(); }
    void Type(const QString& text) {
        auto* area = editor_->findChild<QPlainTextEdit*>(QString::number(Ids::kEditorText));
        area->moveCursor(QTextCursor::End);
        QTest::keyClicks(area, text);
    }
    QString FileName() const {
        return editor_->findChild<QLabel*>(QString::number(Ids::kEditorFileName))->text();
    }

    TempSettings settings_;
    ScriptedMessenger messenger_;
    QTemporaryDir dir_;
    std::unique_ptr<CFileEditorDlg> editor_;
    QStringList openAnswers_;
    QStringList saveAnswers_;
    QString hostNameAnswer_;
    int saveDialogs_ = 0;
};

}  // namespace

// A load leaves the flag clear, an edit sets it, and a save writes the file back with
// the line ends it had.
TEST_F(FileEditorTest, EditsAreSavedWithTheFilesOwnLineEnds) {
    ASSERT_TRUE(WriteLocal(Local("lf.txt"), "one\ntwo\n"));
    editor_->LoadLocalFile(Local("lf.txt"));
    EXPECT_TRUE(editor_->IsInUse());
    EXPECT_TRUE(editor_->isVisible());
    EXPECT_EQ(FileName(), Local("lf.txt"));
    EXPECT_FALSE(editor_->IsModified());
    Type("three");
    EXPECT_TRUE(editor_->IsModified());
    saveAnswers_ << Local("saved.txt");
    Click(Ids::kEditorSaveLocal);
    EXPECT_FALSE(editor_->IsModified());
    EXPECT_EQ(ReadLocal(Local("saved.txt")), QByteArray("one\ntwo\nthree"));
    EXPECT_EQ(FileName(), Local("saved.txt"));

    ASSERT_TRUE(WriteLocal(Local("crlf.txt"), "a\r\nb\r\n"));
    openAnswers_ << Local("crlf.txt");
    Click(Ids::kEditorOpenLocal);
    EXPECT_EQ(editor_->Text(), QString("a\nb\n"));
    saveAnswers_ << Local("crlf.txt");
    Type("c");
    Click(Ids::kEditorSaveLocal);
    EXPECT_EQ(ReadLocal(Local("crlf.txt")), QByteArray("a\r\nb\r\nc"));
    EXPECT_TRUE(messenger_.Texts().isEmpty()) << messenger_.Texts().join("|").toStdString();
}

// Every way of dropping changed text asks first: Close (9007), opening another file, Esc.
// Cancelling the save dialog is the user's word to drop it.
TEST_F(FileEditorTest, ChangedTextIsNeverDroppedWithoutAQuestion) {
    ASSERT_TRUE(WriteLocal(Local("a.txt"), "a\n"));
    editor_->LoadLocalFile(Local("a.txt"));

    Click(Ids::kEditorClose);  // nothing changed: cleared at once
    EXPECT_TRUE(messenger_.Texts().isEmpty());
    EXPECT_EQ(editor_->Text(), QString());

    Type("draft");
    Click(Ids::kEditorClose);  // save dialog cancelled
    EXPECT_EQ(messenger_.Texts(), QStringList{kSaveChanges});
    EXPECT_EQ(saveDialogs_, 1);
    EXPECT_EQ(editor_->Text(), QString());
    EXPECT_FALSE(editor_->IsModified());
    EXPECT_TRUE(editor_->isVisible());

    Type("kept");
    saveAnswers_ << Local("kept.txt");
    openAnswers_ << Local("a.txt");
    Click(Ids::kEditorOpenLocal);
    EXPECT_EQ(ReadLocal(Local("kept.txt")), QByteArray("kept"));
    EXPECT_EQ(editor_->Text(), QString("a\n"));

    Type("esc");
    saveAnswers_ << Local("esc.txt");
    QTest::keyClick(editor_.get(), Qt::Key_Escape);
    EXPECT_EQ(ReadLocal(Local("esc.txt")), QByteArray("a\nesc"));
    EXPECT_FALSE(editor_->IsInUse());
    EXPECT_FALSE(editor_->isVisible());
    EXPECT_EQ(FileName(), QString("..."));
    EXPECT_EQ(messenger_.Texts().size(), 3);

    // The pool asks for each editor's changes before it lets them go (session edit, exit).
    EditorPool pool(settings_.Store(), messenger_);
    pool.SetConfigure(
        [this](CFileEditorDlg& e) { e.SetSaveFileDialog([this] { return Local("pool.txt"); }); });
    pool.Build(2, nullptr);
    ASSERT_EQ(pool.FirstFree(), pool.Editor(0));
    pool.Editor(0)->LoadLocalFile(Local("a.txt"));
    EXPECT_EQ(pool.FirstFree(), pool.Editor(1));
    auto* area = pool.Editor(0)->findChild<QPlainTextEdit*>(QString::number(Ids::kEditorText));
    QTest::keyClicks(area, "p");
    messenger_.Clear();
    pool.Release();
    EXPECT_EQ(messenger_.Texts(), QStringList{kSaveChanges});
    EXPECT_EQ(ReadLocal(Local("pool.txt")), QByteArray("pa\n"));
}

TEST_F(FileEditorTest, FailedSaveKeepsTheTextMarkedAndTheOldFileWhole) {
    ASSERT_TRUE(WriteLocal(Local("a.txt"), "a\n"));
    editor_->LoadLocalFile(Local("a.txt"));
    Type("x");
    saveAnswers_ << Local("no/such/folder/a.txt");
    Click(Ids::kEditorSaveLocal);
    EXPECT_EQ(messenger_.Texts(),
              QStringList{"Save file operation failed.\r\n\r\nCode:  2\r\n\r\n" +
                          Local("no/such/folder/a.txt") + ": No such file or directory"});
    EXPECT_TRUE(editor_->IsModified());
    EXPECT_EQ(FileName(), Local("a.txt"));
}

// Only regular files of a sane size open, read-only ones included; a refusal is
// reported and leaves the editor free.
TEST_F(FileEditorTest, LoadsReadOnlyFilesAndRefusesOthersWithAMessage) {
    ASSERT_TRUE(WriteLocal(Local("ro.txt"), QByteArray("r\0o\n", 4)));
    ASSERT_EQ(::chmod(QFile::encodeName(Local("ro.txt")).constData(), 0444), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(Local("fifo")).constData(), 0600), 0);
    editor_->LoadLocalFile(Local("fifo"));
    EXPECT_EQ(messenger_.Texts(), QStringList{"Open file operation failed.\r\n\r\nCode:  22"
                                              "\r\n\r\nNot a regular file"});
    EXPECT_FALSE(editor_->IsInUse());
    EXPECT_FALSE(editor_->isVisible());
    editor_->LoadLocalFile(Local("ro.txt"));
    EXPECT_TRUE(editor_->IsInUse());
    EXPECT_EQ(editor_->Text(), QString("ro\n"));
}

// What the editor's text cannot give back is said before anything is lost: a file with
// zero bytes opens read-only with a note why; a file whose line ends are mixed asks at its
// first save, and No saves nothing.
TEST_F(FileEditorTest, WhatTheTextCannotKeepIsSaidBeforeAnythingIsLost) {
    auto* area = editor_->findChild<QPlainTextEdit*>(QString::number(Ids::kEditorText));
    const QByteArray binary("bin\0ary\n", 8);
    ASSERT_TRUE(WriteLocal(Local("bin.dat"), binary));
    editor_->LoadLocalFile(Local("bin.dat"));
    EXPECT_EQ(editor_->Text(), QString("binary\n"));
    EXPECT_TRUE(area->isReadOnly());
    auto* note = editor_->findChild<QLabel*>("ReadOnlyNote");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains("zero (NUL) bytes")) << note->text().toStdString();
    saveAnswers_ << Local("bin.dat");
    editor_->SaveLocalFile();
    editor_->SaveToHost();
    EXPECT_EQ(saveDialogs_, 0);
    EXPECT_EQ(ReadLocal(Local("bin.dat")), binary);
    saveAnswers_.clear();

    ASSERT_TRUE(WriteLocal(Local("mixed.txt"), "a\r\nb\nc"));
    editor_->LoadLocalFile(Local("mixed.txt"));
    EXPECT_FALSE(area->isReadOnly());
    EXPECT_FALSE(note->isVisible());
    Type("!");
    messenger_.Script({kResultNo});
    saveAnswers_ << Local("mixed.txt");
    Click(Ids::kEditorSaveLocal);
    EXPECT_EQ(saveDialogs_, 0);
    EXPECT_TRUE(editor_->IsModified());
    EXPECT_EQ(ReadLocal(Local("mixed.txt")), QByteArray("a\r\nb\nc"));
    ASSERT_EQ(messenger_.Texts().size(), 1);
    EXPECT_TRUE(messenger_.Texts()[0].contains("end in more than one way"))
        << messenger_.Texts()[0].toStdString();
    EXPECT_TRUE(messenger_.Texts()[0].contains("CR LF")) << messenger_.Texts()[0].toStdString();

    Click(Ids::kEditorSaveLocal);  // Yes
    EXPECT_EQ(ReadLocal(Local("mixed.txt")), QByteArray("a\r\nb\r\nc!"));
    Type("?");
    saveAnswers_ << Local("mixed.txt");
    Click(Ids::kEditorSaveLocal);  // alike now: no second question
    EXPECT_EQ(ReadLocal(Local("mixed.txt")), QByteArray("a\r\nb\r\nc!?"));
    EXPECT_EQ(messenger_.Texts().size(), 2);
}

// A large file is read while the window keeps answering, with the progress bar showing
// how far it has come, and arrives whole.
TEST_F(FileEditorTest, ALargeFileLoadsWhileTheWindowAnswers) {
    QByteArray big;
    for (int i = 0; big.size() < 2 * 1024 * 1024; ++i) {
        big += "line " + QByteArray::number(i) + (i % 7 == 0 ? " gr\xc3\xbc\xc3\x9f\n" : "\n");
    }
    ASSERT_TRUE(WriteLocal(Local("big.txt"), big));
    auto* bar = editor_->findChild<QProgressBar*>(QString::number(Ids::kEditorProgress));
    ASSERT_NE(bar, nullptr);
    bool answeredWithProgress = false;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { answeredWithProgress |= bar->isVisible(); });
    beat.start(1);
    editor_->LoadLocalFile(Local("big.txt"));
    beat.stop();
    EXPECT_TRUE(answeredWithProgress);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(editor_->isEnabled());
    EXPECT_EQ(editor_->Text(), DecodeEditorText(big).text);
    EXPECT_FALSE(editor_->IsModified());
    EXPECT_EQ(FileName(), Local("big.txt"));
    Type("!");
    EXPECT_TRUE(editor_->IsModified());
}

namespace {

class FileEditorHostTest : public FileEditorTest {
protected:
    static void SetUpTestSuite() {
        QString whyNot;
        FtpTestServer::Config config;
        server_ = FtpTestServer::Start(config, &whyNot).release();
        if (server_ == nullptr) {
            ADD_FAILURE() << whyNot.toStdString();
        }
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(server_, nullptr);
        FileEditorTest::SetUp();
        SettingsStore& store = settings_.Store();
        store.Write(Settings::LastServer, server_->ServerText());
        store.Write(Settings::LastUser, server_->User());
        store.Write(Settings::LastPass, PasswordScrambler::EncodeForStore(server_->Password()));
        worker_ = std::make_unique<CFtpWorkerDlg>(settings_.Store(), messenger_);
    }

    static FtpTestServer* server_;
    std::unique_ptr<CFtpWorkerDlg> worker_;
};

FtpTestServer* FileEditorHostTest::server_ = nullptr;

}  // namespace

// A host file opens through a worker, is edited and goes back to the host: the upload
// is not cancelled by the editor letting go of its worker, and its failure is reported.
TEST_F(FileEditorHostTest, RoundTripToTheHostAndBack) {
    // Host text is read as text: its lines arrive with LF.
    ASSERT_TRUE(server_->WriteFile("notes.txt", "first\nsecond\n"));
    editor_->OpenHostFile("notes.txt", worker_.get(), -1);
    EXPECT_TRUE(editor_->IsInUse());
    ASSERT_TRUE(WaitUntil([this] { return !worker_->IsBusy(); }));
    EXPECT_EQ(editor_->Text(), QString("first\nsecond\n"));
    EXPECT_FALSE(editor_->IsModified());
    EXPECT_EQ(FileName(), QString("notes.txt"));

    Type("third");
    saveAnswers_ << Local("notes.txt");
    hostNameAnswer_ = "edited.txt";
    Click(Ids::kEditorSaveToHost);
    // SaveToHost returns once the upload has ended.
    EXPECT_FALSE(worker_->IsBusy());
    EXPECT_EQ(ReadLocal(Local("notes.txt")), QByteArray("first\nsecond\nthird"));
    EXPECT_EQ(server_->ReadFile("edited.txt"), QByteArray("first\nsecond\nthird"));
    EXPECT_FALSE(editor_->IsModified());
    EXPECT_TRUE(messenger_.Texts().isEmpty()) << messenger_.Texts().join("|").toStdString();

    // With no worker of its own the editor makes one for the upload; its conversation
    // goes to the Log pane's sink under the editor's number.
    LogLines logged;
    editor_->SetLogSink([&logged](const LogLines& lines) { logged += lines; }, 5);
    const auto storeLogged = [&logged] {
        for (const LogLine& line : logged) {
            if (line.worker == 5 && line.kind == LogLine::Kind::Sent && line.text.startsWith("STOR ")) {
                return true;
            }
        }
        return false;
    };
    saveAnswers_ << Local("notes.txt");
    hostNameAnswer_ = "no/such/folder/x.txt";
    Click(Ids::kEditorSaveToHost);
    ASSERT_EQ(messenger_.Texts().size(), 1);
    EXPECT_TRUE(messenger_.Texts()[0].startsWith("Status Update:\r\n\r\nCode:  "))
        << messenger_.Texts()[0].toStdString();
    EXPECT_TRUE(WaitUntil(storeLogged)) << logged.size() << " lines, none a STOR of worker 5";

    // Cancelling the name writes the local file and sends nothing.
    messenger_.Clear();
    Type("!");
    saveAnswers_ << Local("only-local.txt");
    hostNameAnswer_.clear();
    Click(Ids::kEditorSaveToHost);
    EXPECT_EQ(ReadLocal(Local("only-local.txt")), QByteArray("first\nsecond\nthird!"));
    EXPECT_TRUE(messenger_.Texts().isEmpty());
}

// A host file is read as a local one is: Latin-1 text comes back byte for byte, and
// zero bytes make it read-only.
TEST_F(FileEditorHostTest, HostTextIsReadByTheRulesOfLocalText) {
    ASSERT_TRUE(server_->WriteFile("latin1.txt", "gr\xfc\xdf\n"));
    editor_->OpenHostFile("latin1.txt", worker_.get(), -1);
    ASSERT_TRUE(WaitUntil([this] { return !worker_->IsBusy(); }));
    EXPECT_EQ(editor_->Text(), QString::fromLatin1("gr\xfc\xdf\n"));
    Type("!");
    saveAnswers_ << Local("latin1.txt");
    hostNameAnswer_ = "latin1-back.txt";
    Click(Ids::kEditorSaveToHost);
    EXPECT_EQ(server_->ReadFile("latin1-back.txt"), QByteArray("gr\xfc\xdf\n!"));

    ASSERT_TRUE(server_->WriteFile("zero.dat", QByteArray("a\0b\n", 4)));
    editor_->OpenHostFile("zero.dat", worker_.get(), -1);
    ASSERT_TRUE(WaitUntil([this] { return !worker_->IsBusy(); }));
    EXPECT_EQ(editor_->Text(), QString("ab\n"));
    EXPECT_TRUE(
        editor_->findChild<QPlainTextEdit*>(QString::number(Ids::kEditorText))->isReadOnly());
    EXPECT_TRUE(messenger_.Texts().isEmpty()) << messenger_.Texts().join("|").toStdString();
}

// Text still on its way for an open the editor gave up (Esc, then another file) is
// dropped instead of landing over the new file.
TEST_F(FileEditorHostTest, LateHostTextIsDropped) {
    ASSERT_TRUE(server_->WriteFile("big.txt", QByteArray(4 * 1024 * 1024, 'h')));
    ASSERT_TRUE(WriteLocal(Local("mine.txt"), "mine\n"));
    editor_->OpenHostFile("big.txt", worker_.get(), -1);
    editor_->reject();
    EXPECT_FALSE(editor_->IsInUse());
    editor_->LoadLocalFile(Local("mine.txt"));
    ASSERT_TRUE(WaitUntil([this] { return !worker_->IsBusy(); }));
    QTest::qWait(0);
    EXPECT_EQ(editor_->Text(), QString("mine\n"));
    EXPECT_FALSE(editor_->IsModified());
}

// Session > Edit and Exit release the editors while one of them may be waiting for its
// upload (the main window's commands run inside that wait): the upload ends whole, and
// the editor is deleted only once its wait is over, not under it.
TEST_F(FileEditorHostTest, ReleasingThePoolDuringAnUploadLetsItEndWhole) {
    QByteArray content;
    for (int i = 0; content.size() < 2 * 1024 * 1024; ++i) {
        content += "line " + QByteArray::number(i) + "\n";
    }
    ASSERT_TRUE(WriteLocal(Local("big.txt"), content));
    EditorPool pool(settings_.Store(), messenger_);
    pool.SetConfigure([this](CFileEditorDlg& e) {
        e.SetSaveFileDialog([this] { return Local("big.txt"); });
        e.SetAskName([](const QString&, QString& name) {
            name = "uploaded.txt";
            return 1;
        });
    });
    pool.Build(1, nullptr);
    QPointer<CFileEditorDlg> editor = pool.Editor(0);
    editor->LoadLocalFile(Local("big.txt"));

    // Runs first thing inside the editor's wait: the queued call was posted before the
    // worker could post its end.
    bool ranInsideTheWait = false;
    bool editorLivedThrough = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            // The editor is disabled while it waits for its upload.
            ranInsideTheWait = editor != nullptr && !editor->isEnabled();
            pool.Release();
            editorLivedThrough = editor != nullptr;
        },
        Qt::QueuedConnection);
    editor->findChild<QPushButton*>(QString::number(Ids::kEditorSaveToHost))->click();

    EXPECT_TRUE(ranInsideTheWait);
    EXPECT_TRUE(editorLivedThrough);
    EXPECT_FALSE(pool.Exists());
    EXPECT_EQ(server_->ReadFile("uploaded.txt"), content);
    EXPECT_TRUE(WaitUntil([&] { return editor == nullptr; })) << "the editor was never deleted";
    EXPECT_TRUE(messenger_.Texts().isEmpty()) << messenger_.Texts().join("|").toStdString();
}
