/*
 * Tests an SFTP connection against a local SSH test server that each test starts with StartServer,
 * with a client folder (client_) for local files and two known_hosts files, the user's and
 * Ostrel's own. The first tests cover host key checking and the trust question, with a callback in
 * Options deciding whether an unknown or changed key is accepted. Later tests cover login by
 * password, key, passphrase or agent, then file operations, listings, the text reader, cancel,
 * stalls, progress and log lines, and speed limits. SftpCutTest sends the connection through a
 * CuttingProxy relay that breaks connections, to test retries and resume.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "SftpTestSetup.h"
#include "core/host/HostConnection.h"
#include "core/sftp/HostKeyTrust.h"
#include "support/CuttingProxy.h"
#include "support/LocalFiles.h"
#include "support/QStringPrinter.h"
#include "support/RandomBytes.h"
#include "support/ScriptedMessenger.h"

namespace {

// Returns the first entry whose name equals name exactly, case included, as a pointer into
// listing, or nullptr; the pointer stays good only while listing is neither refilled nor
// destroyed.
const HostEntry* Find(const HostListing& listing, const QString& name) {
    for (const HostEntry& entry : listing) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

// The question a connection puts, recorded, answered with answer.
struct RecordedQuestions {
    // Guards asked against concurrent calls from connections on different threads.
    std::mutex mutex;
    // Every question in the order it was asked; a test checks it is empty to prove no question was
    // put.
    std::vector<std::pair<SshHostKey, KnownHostResult>> asked;

    // The lambda captures this, so the recorder must outlive every connection given the callback.
    std::function<bool(const SshHostKey&, const KnownHostResult&)> Answer(bool answer) {
        return [this, answer](const SshHostKey& key, const KnownHostResult& result) {
            const std::lock_guard lock(mutex);
            asked.emplace_back(key, result);
            return answer;
        };
    }
};

}  // namespace

// The host key is checked before anything of the login goes out.
TEST_F(SftpTest, UnknownHostKeyIsAskedAndRefusalSendsNoLogin) {
    StartServer();
    RecordedQuestions questions;
    SftpConnection::Options options = Options();
    // Refusing means the login can only fail at the trust step, before any authentication method
    // is tried.
    options.trustHostKey = questions.Answer(false);
    auto connection = Connection(options, server_->Password());
    HostError error;
    // Login reports failure through its return value and fills error with the kind and text
    // checked next.
    EXPECT_FALSE(connection->Login(&error));
    EXPECT_EQ(error.kind, HostErrorKind::Transport);
    EXPECT_TRUE(error.text.contains(QStringLiteral("not trusted"))) << error.text.toStdString();
    // Exactly one question: a refused key must not be asked about again within the same login.
    ASSERT_EQ(questions.asked.size(), 1u);
    const auto& [key, result] = questions.asked.front();
    // No line for this server was added to any known_hosts file, so the lookup reports Unknown
    // rather than Changed.
    EXPECT_EQ(result.state, KnownHostState::Unknown);
    EXPECT_EQ(key.typeName, QStringLiteral("ED25519"));
    EXPECT_EQ(key.fingerprint, server_->Fingerprint());  // as ssh-keygen -l writes it
    EXPECT_EQ(key.knownHostsLine, server_->KnownHostsLine());
    // sshd logs every method a client tries ("Failed password", "Failed none", ...).
    EXPECT_FALSE(server_->Log().contains("Failed")) << server_->Log().toStdString();
    // No "Accepted" line either, so no login method got as far as the server.
    EXPECT_FALSE(server_->Log().contains("Accepted")) << server_->Log().toStdString();
}

// Every case ends with a callback that would refuse, so a successful login proves the key was
// matched without a question.
TEST_F(SftpTest, KnownHostKeysPassWithoutAQuestion) {
    StartServer();
    const QByteArray line = server_->KnownHostsLine();
    const QString knownHosts = SshFolder() + QStringLiteral("/known_hosts");
    struct Case {
        const char* name;
        std::function<void()> list;
    };
    // Each case writes the server's line in a different form or place, or next to a conflicting
    // line for another host.
    const Case cases[] = {
        {"plain line in ~/.ssh/known_hosts", [&] { AddKnownHost(line); }},
        {"hashed line in ~/.ssh/known_hosts",
         [&] {
             AddKnownHost(line);
             // ssh-keygen -H hashes the host names in place; its exit status is not checked, so
             // the "|1|" prefix check below confirms the hashing happened.
             QProcess::execute(
                 QStringLiteral("ssh-keygen"),
                 {QStringLiteral("-q"), QStringLiteral("-H"), QStringLiteral("-f"), knownHosts});
             ASSERT_TRUE(ReadLocal(knownHosts).startsWith("|1|"))
                 << ReadLocal(knownHosts).toStdString();
         }},
        {"line in Ostrel's own file",
         [&] { ASSERT_TRUE(WriteLocal(OwnKnownHosts(), "# kept by Ostrel\n" + line + '\n')); }},
        {"another host's changed key does not matter",
         [&] {
             AddKnownHost("[127.0.0.2]:22 " +
                          server_->OtherKnownHostsLine().split(' ').mid(1).join(' '));
             AddKnownHost(line);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are removed before each case, so a line left by an earlier case cannot let a
        // later one pass.
        QFile::remove(knownHosts);
        QFile::remove(OwnKnownHosts());
        c.list();
        // A fresh recorder for each case, so questions from earlier cases do not count.
        RecordedQuestions questions;
        SftpConnection::Options options = Options();
        options.trustHostKey = questions.Answer(false);
        auto connection = Connection(options, server_->Password());
        HostError error;
        EXPECT_TRUE(connection->Login(&error)) << error.text.toStdString();
        EXPECT_TRUE(questions.asked.empty());
    }
}

// The user's known_hosts names a different key for this host and port, so the lookup reports a
// changed key.
TEST_F(SftpTest, ChangedKeyIsAWarningNamingBothFingerprints) {
    StartServer();
    AddKnownHost(server_->OtherKnownHostsLine());
    ScriptedMessenger messenger;
    SftpConnection::Options options = Options();
    // HostKeyTrust::Decide turns the lookup result into a question through the messenger and
    // writes Ostrel's file when the answer is Always.
    options.trustHostKey = [&](const SshHostKey& key, const KnownHostResult& result) {
        return HostKeyTrust::Decide(messenger, OwnKnownHosts(), key, result);
    };
    auto connection = Connection(options, server_->Password());
    HostError error;
    EXPECT_FALSE(connection->Login(&error));  // unscripted: Don't Trust
    // One question per login attempt; TrustQuestions keeps every question the messenger was asked.
    ASSERT_EQ(messenger.TrustQuestions().size(), 1);
    const QString question = messenger.TrustQuestions().front();
    EXPECT_TRUE(question.contains(QStringLiteral("CHANGED"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("intercepting"))) << question.toStdString();
    // The question must name both the key the server sent and the one on file, so the user can
    // compare them.
    EXPECT_TRUE(question.contains(server_->Fingerprint())) << question.toStdString();
    EXPECT_TRUE(question.contains(server_->OtherFingerprint())) << question.toStdString();
    // The refusal happened before authentication: no failed method in the server's log.
    EXPECT_FALSE(server_->Log().contains("Failed"));

    // Trusting the new key always writes it to Ostrel's file, which then outweighs the
    // old line in the user's file.
    messenger.ScriptTrust({TrustAnswer::Always});
    // This connection gets the scripted Always answer and logs in.
    auto trusting = Connection(options, server_->Password());
    EXPECT_TRUE(trusting->Login(&error)) << error.text.toStdString();
    // Nothing more is scripted here; the login succeeds only because Ostrel's file now matches,
    // with the old user line still present.
    auto later = Connection(options, server_->Password());
    EXPECT_TRUE(later->Login(&error)) << error.text.toStdString();
    // Two questions in all, the refused one and the Always one; the later login asked nothing.
    EXPECT_EQ(messenger.TrustQuestions().size(), 2);
}

TEST_F(SftpTest, TrustAlwaysWritesOstrelsFileAndTrustOnceWritesNothing) {
    StartServer();
    ScriptedMessenger messenger;
    SftpConnection::Options options = Options();
    options.trustHostKey = [&](const SshHostKey& key, const KnownHostResult& result) {
        return HostKeyTrust::Decide(messenger, OwnKnownHosts(), key, result);
    };
    // Once trusts this login only and must leave no trace on disk.
    messenger.ScriptTrust({TrustAnswer::Once});
    HostError error;
    EXPECT_TRUE(Connection(options, server_->Password())->Login(&error))
        << error.text.toStdString();
    // Not even an empty file is created for a Once answer.
    EXPECT_FALSE(QFile::exists(OwnKnownHosts()));
    const QString question = messenger.TrustQuestions().front();
    // The question names the key type and its fingerprint.
    EXPECT_TRUE(question.contains(QStringLiteral("ED25519")));
    EXPECT_TRUE(question.contains(server_->Fingerprint()));

    // A fresh messenger stands for the next run of Ostrel.
    ScriptedMessenger nextRun;
    // From here on, new connections built from options ask nextRun instead of the first messenger.
    options.trustHostKey = [&](const SshHostKey& key, const KnownHostResult& result) {
        return HostKeyTrust::Decide(nextRun, OwnKnownHosts(), key, result);
    };
    nextRun.ScriptTrust({TrustAnswer::Always});
    EXPECT_TRUE(Connection(options, server_->Password())->Login(&error))
        << error.text.toStdString();
    // Ostrel's file holds exactly the server's line followed by a newline, and nothing else.
    EXPECT_EQ(ReadLocal(OwnKnownHosts()), server_->KnownHostsLine() + '\n');
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(OwnKnownHosts()).constData(), &info), 0);
    // Permission bits 0600: owner read and write only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // OpenSSH's own client accepts the line as written.
    const int openssh = QProcess::execute(
        QStringLiteral("ssh-keygen"),
        {QStringLiteral("-F"), QStringLiteral("[127.0.0.1]:%1").arg(server_->Port()),
         QStringLiteral("-f"), OwnKnownHosts()});
    // ssh-keygen -F exits 0 when it finds a line for the host; ports other than 22 are written in
    // the bracketed [host]:port form.
    EXPECT_EQ(openssh, 0);
    ScriptedMessenger thirdRun;
    options.trustHostKey = [&](const SshHostKey& key, const KnownHostResult& result) {
        return HostKeyTrust::Decide(thirdRun, OwnKnownHosts(), key, result);
    };
    EXPECT_TRUE(Connection(options, server_->Password())->Login(&error))
        << error.text.toStdString();
    // The line written by Always satisfies the third run with no question at all.
    EXPECT_TRUE(thirdRun.TrustQuestions().isEmpty());
}

// Workers meeting the same key wait for one question.
TEST_F(SftpTest, WorkersMeetingTheSameKeyShareOneQuestion) {
    StartServer();
    ScriptedMessenger messenger;
    // Only one answer is scripted; an unscripted question means Don't Trust, so if each worker
    // asked, some logins would fail and the count below would fall short of four.
    messenger.ScriptTrust({TrustAnswer::Once});
    SftpConnection::Options options = Options();
    options.trustHostKey = [&](const SshHostKey& key, const KnownHostResult& result) {
        return HostKeyTrust::Decide(messenger, OwnKnownHosts(), key, result);
    };
    // Atomic because four threads add to it at once.
    std::atomic<int> loggedIn{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) {
        // Each worker builds its own connection; options and the messenger are shared by reference
        // with all of them.
        workers.emplace_back([&] {
            HostError error;
            loggedIn += Connection(options, server_->Password())->Login(&error) ? 1 : 0;
        });
    }
    // Join every worker before the counts are checked.
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(loggedIn, 4);
    EXPECT_EQ(messenger.TrustQuestions().size(), 1);
}

TEST_F(SftpTest, LogsInWithPasswordKeyPassphraseOrAgent) {
    StartServer();
    // The server's key is trusted beforehand, so no question interferes with the login methods
    // under test.
    TrustServer();
    HostError error;
    {
        SCOPED_TRACE("password");
        EXPECT_TRUE(Connection(Options(), server_->Password())->Login(&error))
            << error.text.toStdString();
        // A wrong password must fail with the server's refusal, not a transport error.
        auto wrong = Connection(Options(), QStringLiteral("wrong"));
        EXPECT_FALSE(wrong->Login(&error));
        EXPECT_TRUE(error.text.contains(QStringLiteral("refused the login")))
            << error.text.toStdString();
        // The error text must not echo the password that was tried.
        EXPECT_FALSE(error.text.contains(QStringLiteral("wrong")));
    }
    {
        SCOPED_TRACE("key without passphrase, no password");
        InstallKey(server_->PlainKey(), QStringLiteral("id_ed25519"));
        // An empty password leaves the installed key as the only way in.
        EXPECT_TRUE(Connection(Options(), QString())->Login(&error)) << error.text.toStdString();
        // The key is removed so the blocks below cannot log in with it.
        QFile::remove(SshFolder() + QStringLiteral("/id_ed25519"));
        QFile::remove(SshFolder() + QStringLiteral("/id_ed25519.pub"));
    }
    {
        SCOPED_TRACE("key with a passphrase, asked once");
        InstallKey(server_->LockedKey(), QStringLiteral("id_ecdsa"));
        QStringList asked;
        SftpConnection::Options options = Options();
        // Records the key path each time and gives a wrong passphrase first, then the right one.
        options.askPassphrase = [&](const QString& keyFile, QString* passphrase) {
            asked << keyFile;
            *passphrase =
                asked.size() == 1 ? QStringLiteral("not it") : SshTestServer::LockedKeyPassphrase();
            return true;
        };
        EXPECT_TRUE(Connection(options, QString())->Login(&error)) << error.text.toStdString();
        // The same key was asked about twice: a wrong passphrase leads to a new question for that
        // key rather than skipping it.
        EXPECT_EQ(asked, QStringList({SshFolder() + QStringLiteral("/id_ecdsa"),
                                      SshFolder() + QStringLiteral("/id_ecdsa")}));
        // Declined: the key is skipped and the password still works.
        options.askPassphrase = [](const QString&, QString*) { return false; };
        // Declined passphrase and no password: no method remains, so the login fails.
        EXPECT_FALSE(Connection(options, QString())->Login(&error));
        EXPECT_TRUE(Connection(options, server_->Password())->Login(&error))
            << error.text.toStdString();
        QFile::remove(SshFolder() + QStringLiteral("/id_ecdsa"));
        QFile::remove(SshFolder() + QStringLiteral("/id_ecdsa.pub"));
    }
    {
        SCOPED_TRACE("agent");
        SftpConnection::Options options = Options();
        // StartAgent returns the agent's socket path; an empty path means no agent could be
        // started.
        options.agentSocket = server_->StartAgent();
        ASSERT_FALSE(options.agentSocket.isEmpty());
        EXPECT_TRUE(Connection(options, QString())->Login(&error)) << error.text.toStdString();
    }
    // At least one of the key or agent logins above was accepted by the server as a public key
    // login.
    EXPECT_TRUE(server_->Log().contains("Accepted publickey")) << server_->Log().toStdString();
}

TEST_F(SftpTest, EveryOperationOnARealServer) {
    StartServer();
    // LoggedIn returns a connection that has already logged in.
    auto connection = LoggedIn();
    // Right after login the current folder is the server user's home.
    EXPECT_EQ(connection->CurrentDirectory(), server_->Home());
    HostError error;

    // Sizes around the request size and the pipeline's depth, and nothing at all.
    for (const qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(32 * 1024),
                                 qsizetype(32 * 1024 + 1), qsizetype(3 * 1024 * 1024 + 7)}) {
        // The size is traced so a failure names which one broke.
        SCOPED_TRACE(size);
        const QByteArray data = RandomBytes(size);
        ASSERT_TRUE(WriteLocal(Local(QStringLiteral("up.bin")), data));
        ASSERT_TRUE(
            connection->PutFile(Local(QStringLiteral("up.bin")), QStringLiteral("up.bin"), &error))
            << error.text.toStdString();
        // Compares the bytes on the server side, independently of the connection's own download.
        EXPECT_EQ(server_->ReadFile(QStringLiteral("up.bin")), data);
        ASSERT_TRUE(connection->GetFile(QStringLiteral("up.bin"), Local(QStringLiteral("down.bin")),
                                        &error))
            << error.text.toStdString();
        EXPECT_EQ(ReadLocal(Local(QStringLiteral("down.bin"))), data);
    }

    // Folders, and an absolute path as well as one relative to the login folder.
    EXPECT_TRUE(connection->CreateDirectory(QStringLiteral("made"), &error))
        << error.text.toStdString();
    // An absolute path under home lands in the folder just made through the relative path.
    EXPECT_TRUE(connection->PutFile(Local(QStringLiteral("up.bin")),
                                    server_->Home() + QStringLiteral("/made/inside.bin"), &error));
    // Both paths are relative to the login folder; the file moves from made/ up into home.
    EXPECT_TRUE(
        connection->Rename(QStringLiteral("made/inside.bin"), QStringLiteral("moved.bin"), &error))
        << error.text.toStdString();
    EXPECT_TRUE(server_->Exists(QStringLiteral("moved.bin")));
    // Removing the folder succeeds only because the rename emptied it.
    EXPECT_TRUE(connection->RemoveDirectory(QStringLiteral("made"), &error))
        << error.text.toStdString();
    EXPECT_TRUE(connection->Remove(QStringLiteral("moved.bin"), &error))
        << error.text.toStdString();
    EXPECT_FALSE(server_->Exists(QStringLiteral("moved.bin")));

    // What a file that exists looks like, for the question about it.
    HostFileInfo info;
    // up.bin still holds the last loop size, 3 * 1024 * 1024 + 7 = 3,145,735 bytes.
    ASSERT_TRUE(connection->FileInfo(QStringLiteral("up.bin"), &info, &error))
        << error.text.toStdString();
    EXPECT_EQ(info.size, 3 * 1024 * 1024 + 7);
    // Times are compared in whole seconds.
    EXPECT_EQ(
        info.modified.toSecsSinceEpoch(),
        QFileInfo(server_->Home() + QStringLiteral("/up.bin")).lastModified().toSecsSinceEpoch());
    EXPECT_FALSE(connection->FileInfo(QStringLiteral("missing"), &info, &error));

    // Refusals are the server's: the status, and nothing changes locally.
    ASSERT_TRUE(WriteLocal(Local(QStringLiteral("keep.txt")), "old"));
    // A failed download of a missing file leaves the existing keep.txt untouched.
    EXPECT_FALSE(
        connection->GetFile(QStringLiteral("missing"), Local(QStringLiteral("keep.txt")), &error));
    EXPECT_EQ(error.kind, HostErrorKind::ServerReply);
    EXPECT_EQ(error.code, 2);  // SSH_FX_NO_SUCH_FILE
    EXPECT_EQ(ReadLocal(Local(QStringLiteral("keep.txt"))), "old");
    // Removing a missing file is also reported as the server's reply.
    EXPECT_FALSE(connection->Remove(QStringLiteral("missing"), &error));
    EXPECT_EQ(error.kind, HostErrorKind::ServerReply);
    EXPECT_FALSE(connection->RemoveDirectory(QStringLiteral("up.bin"), &error));
    EXPECT_FALSE(connection->Rename(QStringLiteral("missing"), QStringLiteral("x"), &error));
    // A name with a newline ends as Refused, a kind distinct from the server replies above.
    EXPECT_FALSE(connection->Remove(QStringLiteral("bad\nname"), &error));
    EXPECT_EQ(error.kind, HostErrorKind::Refused);
    // The session survived all of it.
    EXPECT_TRUE(connection->List(QString(), nullptr, &error)) << error.text.toStdString();
    // No temporary file was left behind.
    EXPECT_EQ(QDir(client_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({QStringLiteral("down.bin"), QStringLiteral("keep.txt"),
                           QStringLiteral("up.bin")}));
}

TEST_F(SftpTest, ListsFoldersFilesAndLinksToFolders) {
    StartServer();
    // Builds docs with a folder, a 5-byte file, links to the folder, to the file, to nothing and
    // to themselves, and a file with a non-ASCII name.
    ASSERT_TRUE(server_->MakeDirectory(QStringLiteral("docs/inner")));
    ASSERT_TRUE(server_->WriteFile(QStringLiteral("docs/a.txt"), "12345"));
    ASSERT_TRUE(server_->MakeSymlink(QStringLiteral("docs/to-inner"), QStringLiteral("inner")));
    ASSERT_TRUE(server_->MakeSymlink(QStringLiteral("docs/to-file"), QStringLiteral("a.txt")));
    ASSERT_TRUE(server_->MakeSymlink(QStringLiteral("docs/nowhere"), QStringLiteral("missing")));
    ASSERT_TRUE(server_->MakeSymlink(QStringLiteral("docs/loop"), QStringLiteral("loop")));
    ASSERT_TRUE(server_->WriteFile(QString::fromUtf8("docs/\xc3\xa9t\xc3\xa9.txt"), "x"));
    auto connection = LoggedIn();
    HostListing listing;
    HostError error;
    // A bare folder name, a wildcard and an absolute path with a trailing slash must all list the
    // same folder.
    for (const QString& path : {QStringLiteral("docs"), QStringLiteral("docs/*"),
                                server_->Home() + QStringLiteral("/docs/")}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(connection->List(path, &listing, &error)) << error.text.toStdString();
        // Seven entries: inner, a.txt, the four links and the non-ASCII file; "." and ".." are not
        // counted.
        ASSERT_EQ(listing.size(), 7u);
        EXPECT_TRUE(Find(listing, QStringLiteral("inner"))->isDirectory);
        EXPECT_EQ(Find(listing, QStringLiteral("a.txt"))->size, 5);
        EXPECT_FALSE(Find(listing, QStringLiteral("a.txt"))->isDirectory);
        EXPECT_TRUE(Find(listing, QStringLiteral("to-inner"))->isDirectory);
        EXPECT_TRUE(Find(listing, QStringLiteral("to-inner"))->isLink);
        EXPECT_FALSE(Find(listing, QStringLiteral("to-file"))->isDirectory);
        // Links whose target cannot be resolved, dangling or pointing to themselves, are listed as
        // folders.
        EXPECT_TRUE(Find(listing, QStringLiteral("nowhere"))->isDirectory);
        EXPECT_TRUE(Find(listing, QStringLiteral("loop"))->isDirectory);
        // The UTF-8 name from the server comes back as the same Unicode text.
        EXPECT_NE(Find(listing, QString::fromUtf8("\xc3\xa9t\xc3\xa9.txt")), nullptr);
    }
    // A link to a folder opens like the folder.
    ASSERT_TRUE(connection->List(QStringLiteral("docs/to-inner"), &listing, &error));
    // Listing through the link shows inner's contents, which are empty.
    EXPECT_TRUE(listing.empty());
    // The bounds of FTP listings hold here too.
    SftpConnection::Options bounded = Options();
    // A limit of 3 against seven entries makes the listing fail as a whole instead of being cut
    // short.
    bounded.listingEntryLimit = 3;
    auto small = Connection(bounded, server_->Password());
    EXPECT_FALSE(small->List(QStringLiteral("docs"), &listing, &error));
    EXPECT_TRUE(error.text.contains(QStringLiteral("more than 3 entries")))
        << error.text.toStdString();
}

TEST_F(SftpTest, EditorReadsAndSavesText) {
    StartServer();
    QByteArray text;
    // 20,000 CRLF lines, large enough to take many reads.
    for (int i = 0; i < 20000; ++i) {
        text += "line " + QByteArray::number(i) + "\r\n";  // bytes arrive as they are
    }
    ASSERT_TRUE(server_->WriteFile(QStringLiteral("notes.txt"), text));
    auto connection = LoggedIn();
    HostError error;
    std::unique_ptr<HostTextReader> reader =
        connection->OpenTextFile(QStringLiteral("notes.txt"), &error);
    ASSERT_TRUE(reader) << error.text.toStdString();
    // Length is the file's size in bytes, with the line endings unchanged.
    EXPECT_EQ(reader->Length(), text.size());
    // While the reader is open the connection does nothing else.
    EXPECT_FALSE(connection->Remove(QStringLiteral("notes.txt"), &error));
    QByteArray read;
    char buffer[1000];
    // Reads until Read returns 0 at the end, or a negative value on error; each pass appends only
    // count bytes of the buffer.
    for (qint64 count = 0; (count = reader->Read(buffer, sizeof(buffer), &error)) > 0;) {
        read.append(buffer, count);
    }
    EXPECT_EQ(read, text);
    // Close after a full read hands the connection back.
    reader->Close();
    // Closed early, the session goes on.
    reader = connection->OpenTextFile(QStringLiteral("notes.txt"), &error);
    ASSERT_TRUE(reader);
    EXPECT_GT(reader->Read(buffer, 10, &error), 0);
    // Destroying the reader without Close must also release the connection, since PutFile follows
    // at once.
    reader.reset();
    ASSERT_TRUE(WriteLocal(Local(QStringLiteral("saved.txt")), "edited\n"));
    EXPECT_TRUE(connection->PutFile(Local(QStringLiteral("saved.txt")), QStringLiteral("notes.txt"),
                                    &error))
        << error.text.toStdString();
    EXPECT_EQ(server_->ReadFile(QStringLiteral("notes.txt")), "edited\n");
    // A missing file gives a null reader.
    EXPECT_FALSE(connection->OpenTextFile(QStringLiteral("missing.txt"), &error));
}

// A cancel from another thread ends a transfer at once and keeps the old local file;
// after ClearCancel the connection logs in again by itself.
TEST_F(SftpTest, CancelFromAnotherThread) {
    StartServer();
    // 64 MiB, so the download is still running when the cancel arrives.
    ASSERT_TRUE(server_->WriteFile(QStringLiteral("big.bin"), RandomBytes(64 * 1024 * 1024)));
    auto connection = LoggedIn();
    // The old local contents, which a cancelled download must not replace.
    ASSERT_TRUE(WriteLocal(Local(QStringLiteral("big.bin")), "old"));
    HostError error;
    // The canceller waits for this flag so it starts watching only once the download is about to
    // begin.
    std::atomic<bool> started{false};
    std::thread canceller([&] {
        while (!started) {
            std::this_thread::yield();
        }
        // The transfer has begun when the partial file grows.
        while (QDir(client_.path()).entryInfoList(QDir::Files | QDir::Hidden).size() < 2) {
            std::this_thread::yield();
        }
        // Cancel is called from a thread other than the one running GetFile.
        connection->Cancel();
    });
    started = true;
    EXPECT_FALSE(
        connection->GetFile(QStringLiteral("big.bin"), Local(QStringLiteral("big.bin")), &error));
    canceller.join();
    EXPECT_EQ(error.kind, HostErrorKind::Cancelled);
    // The download wrote to a separate partial file, the second file counted above, so the target
    // keeps "old".
    EXPECT_EQ(ReadLocal(Local(QStringLiteral("big.bin"))), "old");
    // The cancel stays in force for later operations until ClearCancel.
    EXPECT_FALSE(connection->List(QString(), nullptr, &error));
    EXPECT_EQ(error.kind, HostErrorKind::Cancelled);
    connection->ClearCancel();
    HostListing listing;
    EXPECT_TRUE(connection->List(QString(), &listing, &error)) << error.text.toStdString();
    // The new listing shows the server's home with big.bin in it.
    EXPECT_NE(Find(listing, QStringLiteral("big.bin")), nullptr);
}

// A server that stops answering fails the operation as stalled.
TEST_F(SftpTest, StalledServerFailsAsStalled) {
    StartServer();
    ASSERT_TRUE(server_->WriteFile(QStringLiteral("f.txt"), "x"));
    SftpConnection::Options options = Options();
    // A stall is declared after 2 seconds without progress.
    options.stallTimeoutSeconds = 2;
    auto connection = LoggedIn(options);
    // The server processes serving this session; SIGSTOP freezes them, so the connection stays
    // open but nothing answers.
    const QList<int> session = server_->SessionProcesses();
    ASSERT_FALSE(session.isEmpty());
    for (const int pid : session) {
        ::kill(pid, SIGSTOP);
    }
    HostError error;
    // The operation fails as Stalled rather than waiting for ever.
    EXPECT_FALSE(connection->List(QString(), nullptr, &error));
    EXPECT_EQ(error.kind, HostErrorKind::Stalled) << error.text.toStdString();
    for (const int pid : session) {
        ::kill(pid, SIGCONT);
    }
    // Once the processes run again, the same connection works.
    EXPECT_TRUE(connection->List(QString(), nullptr, &error)) << error.text.toStdString();
}

// The user may take longer over the question than the stall time-out: the watchdog waits
// for the answer instead of ending the login.
TEST_F(SftpTest, SlowAnswerToTheQuestionIsNoStall) {
    StartServer();
    SftpConnection::Options options = Options();
    // The 1-second stall timeout is shorter than the 2.5 seconds the callback takes below.
    options.stallTimeoutSeconds = 1;
    options.trustHostKey = [](const SshHostKey&, const KnownHostResult&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // a user reading
        return true;
    };
    HostError error;
    EXPECT_TRUE(Connection(options, server_->Password())->Login(&error))
        << error.text.toStdString();
}

// The worker's progress and Log pane hear an SFTP transfer as they hear an FTP one: the
// file's bytes out of its size, the requests with the server's answers, the handshake in
// one line, never the password; a speed limit holds the file to it.
TEST_F(SftpTest, ProgressConversationAndSpeedLimit) {
    StartServer();
    // Collects progress pairs and log lines marked "> " for sent, "< " for received and "* " for
    // anything else.
    class Recorder : public ConnectionMonitor {
    public:
        void TransferProgress(qint64 done, qint64 total) override {
            progress.emplace_back(done, total);
        }
        void ConversationLine(LogLine::Kind kind, const QString& text) override {
            const char* mark = kind == LogLine::Kind::Sent       ? "> "
                               : kind == LogLine::Kind::Received ? "< "
                                                                 : "* ";
            lines << QLatin1String(mark) + text;
        }
        std::vector<std::pair<qint64, qint64>> progress;
        QStringList lines;
    } monitor;
    TrustServer();
    auto connection = Connection(Options(), server_->Password());
    // The monitor is set before Login, so the handshake line is recorded too.
    connection->SetMonitor(&monitor);
    HostError error;
    ASSERT_TRUE(connection->Login(&error)) << error.text.toStdString();

    // 320 KiB is 327,680 bytes.
    constexpr qint64 kSize = 320 * 1024;
    const QByteArray data = RandomBytes(kSize);
    ASSERT_TRUE(server_->WriteFile(QStringLiteral("paced.bin"), data));
    // 128 kB/s: 320 KiB take at least two and a half seconds.
    connection->SetSpeedLimits(128 * 1024, 0);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(connection->GetFile(QStringLiteral("paced.bin"), Local(QStringLiteral("paced.bin")),
                                    &error))
        << error.text.toStdString();
    EXPECT_GE(clock.elapsed(), 2400);
    EXPECT_EQ(ReadLocal(Local(QStringLiteral("paced.bin"))), data);
    ASSERT_FALSE(monitor.progress.empty());
    // Progress starts at (0, size) and ends at (size, size).
    EXPECT_EQ(monitor.progress.front(), std::make_pair(qint64(0), kSize));
    EXPECT_EQ(monitor.progress.back(), std::make_pair(kSize, kSize));

    // Cleared so the upload's progress is checked on its own.
    monitor.progress.clear();
    // Only the upload is limited now.
    connection->SetSpeedLimits(0, 128 * 1024);
    clock.restart();
    ASSERT_TRUE(
        connection->PutFile(Local(QStringLiteral("paced.bin")), QStringLiteral("back.bin"), &error))
        << error.text.toStdString();
    EXPECT_GE(clock.elapsed(), 2400);
    EXPECT_EQ(server_->ReadFile(QStringLiteral("back.bin")), data);
    ASSERT_FALSE(monitor.progress.empty());
    EXPECT_EQ(monitor.progress.back(), std::make_pair(kSize, kSize));

    // A failing remove, so the last log line is the server's error.
    EXPECT_FALSE(connection->Remove(QStringLiteral("missing.txt"), &error));
    const std::string log = monitor.lines.join(QLatin1Char('\n')).toStdString();
    // The handshake appears as exactly one "* SSH: ..." line.
    EXPECT_EQ(monitor.lines.filter(QRegularExpression(QStringLiteral("^\\* SSH: .+logged in as ")))
                  .size(),
              1)
        << log;
    for (const QString& expected :
         {QStringLiteral("> OPEN paced.bin (read)"), QStringLiteral("> OPEN back.bin (write)"),
          QStringLiteral("> REMOVE missing.txt")}) {
        EXPECT_TRUE(monitor.lines.contains(expected)) << expected.toStdString() << " in\n" << log;
    }
    // Exactly two lines contain "< OK".
    EXPECT_EQ(monitor.lines.filter(QStringLiteral("< OK")).size(), 2) << log;
    // The last line is the failed remove's reply, in the same text the error carries.
    EXPECT_EQ(monitor.lines.last(), QStringLiteral("< ") + error.text);
    // The password appears nowhere in the conversation.
    EXPECT_EQ(log.find(server_->Password().toStdString()), std::string::npos);
}

namespace {

// A connection to the server through a relay that cuts every connection it carries after
// cutAfter bytes in one direction; the host key is taken as it comes (the relay's port is
// not the one known_hosts names).
class SftpCutTest : public SftpTest {
protected:
    // If StartServer leaves server_ null, no relay is made; the callers check server_ and return
    // at once.
    void StartCutting(qint64 cutAfter, CuttingProxy::Direction direction) {
        StartServer();
        if (server_ == nullptr) {
            return;
        }
        // The relay forwards to the server's port and counts the bytes it carries and the
        // connections it cuts.
        proxy_ = std::make_unique<CuttingProxy>(server_->Port(), cutAfter, direction);
        // Port 0 means the relay could not listen.
        ASSERT_NE(proxy_->Port(), 0);
    }
    // Builds a connection to the relay's port that trusts any key, with retries attempts and a 10
    // ms base pause between them.
    std::unique_ptr<SftpConnection> Relayed(int retries) const {
        SftpConnection::Options options = Options();
        options.trustHostKey = [](const SshHostKey&, const KnownHostResult&) { return true; };
        options.transferRetries = retries;
        options.retryPauseBase = std::chrono::milliseconds(10);
        return std::make_unique<SftpConnection>(
            QStringLiteral("sftp://127.0.0.1:%1").arg(proxy_->Port()), server_->User(),
            server_->Password(), std::move(options));
    }
    // Hidden and system files are included so that a leftover partial file would show.
    QStringList LocalNames() const {
        return QDir(client_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    std::unique_ptr<CuttingProxy> proxy_;
};

// Cut again and again (every connection after 1 MiB): with the retries allowed each
// attempt goes on from where the last one stopped and the file arrives whole; without,
// the download fails as a failure that may pass and leaves the old local file alone, and
// a resume goes on from the partial file each cut download leaves.
TEST_F(SftpCutTest, ACutDownloadIsTriedAgainAndResumedFromWhereItStopped) {
    // Every relayed connection is cut after 1 MiB from the server.
    StartCutting(1024 * 1024, CuttingProxy::Direction::FromServer);
    if (server_ == nullptr) {
        return;
    }
    const QByteArray data = RandomBytes(5 * 1024 * 1024);
    ASSERT_TRUE(server_->WriteFile(QStringLiteral("big.bin"), data));
    const QString local = Local(QStringLiteral("big.bin"));
    ASSERT_TRUE(WriteLocal(local, "the old file"));
    HostError error;
    // Without retries the first cut ends the download as a Transport failure.
    EXPECT_FALSE(Relayed(0)->GetFile(QStringLiteral("big.bin"), local, &error));
    EXPECT_EQ(error.kind, HostErrorKind::Transport) << error.text.toStdString();
    EXPECT_EQ(ReadLocal(local), "the old file");
    // No partial file is left behind after the failure.
    EXPECT_EQ(LocalNames(), QStringList{"big.bin"});

    // Cuts from the failed run above are not counted.
    const int cutsBefore = proxy_->Cuts();
    ASSERT_TRUE(Relayed(20)->GetFile(QStringLiteral("big.bin"), local, &error))
        << error.text.toStdString();
    EXPECT_TRUE(ReadLocal(local) == data);
    // A 5 MiB file over connections carrying at most 1 MiB each needs at least five cuts.
    EXPECT_GE(proxy_->Cuts() - cutsBefore, 5) << "no attempt carried more than 1 MiB";
    EXPECT_EQ(LocalNames(), QStringList{"big.bin"});

    // The old contents are written back before the resume runs.
    ASSERT_TRUE(WriteLocal(local, "the old file"));
    // Resume state carried from run to run; partialPath names the partial file kept between them.
    HostResume resume;
    qint64 kept = 0;
    bool whole = false;
    int runs = 0;
    // Up to 20 runs with no retries each, every run resuming from the partial file.
    for (; runs < 20 && !whole; ++runs) {
        whole = Relayed(0)->ResumeGetFile(QStringLiteral("big.bin"), local, &resume, &error);
        if (!whole) {
            // A failed run must keep its partial file for the next run.
            ASSERT_FALSE(resume.partialPath.isEmpty()) << error.text.toStdString();
            // Never back to the start. A run may add nothing: on a loaded machine the
            // connection can be cut before its first reply arrives.
            EXPECT_GE(QFileInfo(resume.partialPath).size(), kept)
                << "run " << runs << ": " << error.text.toStdString();
            // The size reached so far; the next run must not fall below it.
            kept = QFileInfo(resume.partialPath).size();
            // The target keeps its old contents until the file is whole.
            EXPECT_EQ(ReadLocal(local), "the old file");
        }
    }
    ASSERT_TRUE(whole) << error.text.toStdString();
    // One run carries at most 1 MiB, so 5 MiB cannot arrive in the first run.
    EXPECT_GE(runs, 2);
    EXPECT_TRUE(ReadLocal(local) == data);
    // A whole file clears partialPath, and its partial file is gone.
    EXPECT_TRUE(resume.partialPath.isEmpty());
    EXPECT_EQ(LocalNames(), QStringList{"big.bin"});
}

// The same for an upload: each retry writes on from the host file's size.
TEST_F(SftpCutTest, ACutUploadIsTriedAgainFromTheHostFilesSize) {
    // This time the cut comes from the client's side, after 1 MiB sent.
    StartCutting(1024 * 1024, CuttingProxy::Direction::ToServer);
    if (server_ == nullptr) {
        return;
    }
    const QByteArray data = RandomBytes(5 * 1024 * 1024);
    const QString local = Local(QStringLiteral("up.bin"));
    ASSERT_TRUE(WriteLocal(local, data));
    HostError error;
    // Without retries the cut upload fails as Transport.
    EXPECT_FALSE(Relayed(0)->PutFile(local, QStringLiteral("up.bin"), &error));
    EXPECT_EQ(error.kind, HostErrorKind::Transport) << error.text.toStdString();
    const int cutsBefore = proxy_->Cuts();
    ASSERT_TRUE(Relayed(20)->PutFile(local, QStringLiteral("up.bin"), &error))
        << error.text.toStdString();
    EXPECT_TRUE(server_->ReadFile(QStringLiteral("up.bin")) == data);
    // The same bound as for the download: at least five cuts for 5 MiB.
    EXPECT_GE(proxy_->Cuts() - cutsBefore, 5) << "no attempt carried more than 1 MiB";
}

// Resume with nothing cut: a download reads only what the local file lacks, an upload
// writes only what the host file lacks; a host file larger than the local one is not a
// part of it and is replaced, with a note.
TEST_F(SftpCutTest, ResumeMovesOnlyWhatIsMissing) {
    // Here a cutAfter of 0 is the relay that cuts nothing, as the comment above says; it still
    // counts bytes for the check below.
    StartCutting(0, CuttingProxy::Direction::FromServer);
    if (server_ == nullptr) {
        return;
    }
    const QByteArray data = RandomBytes(4 * 1024 * 1024);
    ASSERT_TRUE(server_->WriteFile(QStringLiteral("down.bin"), data));
    const QString local = Local(QStringLiteral("down.bin"));
    // The local file already holds the first 3 MiB of the 4 MiB.
    ASSERT_TRUE(WriteLocal(local, data.left(3 * 1024 * 1024)));
    auto connection = Relayed(0);
    HostError error;
    HostResume resume;
    // fromTarget makes the resume continue from the existing target file itself.
    resume.fromTarget = true;
    ASSERT_TRUE(connection->ResumeGetFile(QStringLiteral("down.bin"), local, &resume, &error))
        << error.text.toStdString();
    EXPECT_TRUE(ReadLocal(local) == data);
    EXPECT_TRUE(resume.note.isEmpty()) << resume.note.toStdString();
    // Under 2 MiB from the server: the missing 1 MiB plus protocol overhead, not the whole 4 MiB.
    EXPECT_LT(proxy_->BytesFromServer(), 2 * 1024 * 1024) << "the first 3 MiB were not read";

    const QString up = Local(QStringLiteral("up.bin"));
    ASSERT_TRUE(WriteLocal(up, data));
    // The host file holds the first 1,000 bytes of the data.
    ASSERT_TRUE(server_->WriteFile(QStringLiteral("up.bin"), data.left(1000)));
    QString note;
    // Only the bytes from 1,000 onward are written, and no note is made.
    ASSERT_TRUE(connection->ResumePutFile(up, QStringLiteral("up.bin"), &note, &error))
        << error.text.toStdString();
    EXPECT_TRUE(server_->ReadFile(QStringLiteral("up.bin")) == data);
    EXPECT_TRUE(note.isEmpty()) << note.toStdString();

    // The 5-byte local file is now shorter than the 4 MiB host file, so the host file is replaced
    // and a note is made.
    ASSERT_TRUE(WriteLocal(up, "short"));
    ASSERT_TRUE(connection->ResumePutFile(up, QStringLiteral("up.bin"), &note, &error))
        << error.text.toStdString();
    EXPECT_EQ(server_->ReadFile(QStringLiteral("up.bin")), "short");
    EXPECT_FALSE(note.isEmpty());
}

}  // namespace
