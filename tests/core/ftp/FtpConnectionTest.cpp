/*
 * Runs FtpConnection against real FTP servers started by FtpTestServer: pyftpdlib, and vsftpd,
 * which is skipped unless the tests run as root. Many tests configure a fault in the server. The
 * fixture holds the server and a temporary local folder, and LoggedIn gives a connection that has
 * already logged in. Parameterised suites repeat the same cases for each server kind, each
 * active-mode fault, each broken download and each cut transfer. Checks use the error kind and
 * code, the commands and events the server records, and the exact names left in the local folder,
 * which show that no temporary or partial file remains.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <tuple>

#include "core/ftp/FtpConnection.h"
#include "core/host/ListedSizes.h"
#include "support/FtpTestServer.h"
#include "support/LocalFiles.h"
#include "support/RandomBytes.h"
#include "support/ScopedEnvironment.h"

namespace {

using Kind = FtpTestServer::Kind;
using Fault = FtpTestServer::Fault;

// Starts a server, or skips the test when vsftpd cannot run here (not root); any other
// failure to start is a failure of the test.
std::unique_ptr<FtpTestServer> StartOrSkip(const FtpTestServer::Config& config, bool* skip) {
    // Only a vsftpd start by a user who is not root counts as a skip; any other failed start is
    // reported as a failure with the server's reason.
    QString whyNot;
    auto server = FtpTestServer::Start(config, &whyNot);
    *skip = !server && config.kind == Kind::Vsftpd && ::geteuid() != 0;
    if (!server && !*skip) {
        ADD_FAILURE() << FtpTestServer::KindName(config.kind) << ": " << whyNot.toStdString();
    }
    return server;
}

// Assigns server_, so it can only be used inside the fixture. GTEST_SKIP and ASSERT_TRUE return
// from the enclosing function, which must therefore return void. The do-while(false) makes the
// macro behave as one statement.
#define START_SERVER(config)                                              \
    do {                                                                  \
        bool skip_ = false;                                               \
        server_ = StartOrSkip(config, &skip_);                            \
        if (skip_) {                                                      \
            GTEST_SKIP() << "vsftpd needs root (it logs in through PAM)"; \
        }                                                                 \
        ASSERT_TRUE(server_);                                             \
    } while (false)

class FtpConnectionTest : public ::testing::Test {
protected:
    // A failed login is recorded as a non-fatal failure and the connection is still returned, so
    // the test goes on and shows what follows.
    std::unique_ptr<FtpConnection> LoggedIn(FtpConnection::Options options = {}) {
        auto connection = std::make_unique<FtpConnection>(server_->ServerText(), server_->User(),
                                                          server_->Password(), options);
        HostError error;
        EXPECT_TRUE(connection->Login(&error)) << error.code << " " << error.text.toStdString();
        return connection;
    }
    QString Local(const QString& name) const { return local_.filePath(name); }
    // Hidden files are listed too, so a leftover dot-named temporary file would show up.
    QStringList LocalNames() const {
        return QDir(local_.path()).entryList(QDir::Files | QDir::Hidden);
    }

    std::unique_ptr<FtpTestServer> server_;
    QTemporaryDir local_;
};

// The same table of cases against every kind of server.
class FtpServerTest : public FtpConnectionTest, public ::testing::WithParamInterface<Kind> {
protected:
    // A skip or assertion in SetUp ends the test before its body runs.
    void SetUp() override {
        FtpTestServer::Config config;
        config.kind = GetParam();
        START_SERVER(config);
    }
};

TEST_P(FtpServerTest, LogsInAndReportsTheLoginFolder) {
    auto connection = LoggedIn();
    EXPECT_TRUE(connection->IsLoggedIn());
    EXPECT_EQ(connection->CurrentDirectory(), server_->LoginFolder());
    // A connection starts in active mode unless its options say otherwise.
    EXPECT_FALSE(connection->IsPassive());
}

TEST_P(FtpServerTest, RoundTripsTenMebibytesByteForByte) {
    const QByteArray data = RandomBytes(10 * 1024 * 1024);
    ASSERT_TRUE(WriteLocal(Local("up.bin"), data));
    auto connection = LoggedIn();
    HostError error;
    ASSERT_TRUE(connection->PutFile(Local("up.bin"), "big.bin", &error))
        << error.text.toStdString();
    EXPECT_TRUE(server_->ReadFile("big.bin") == data);
    ASSERT_TRUE(connection->GetFile("big.bin", Local("down.bin"), &error))
        << error.text.toStdString();
    EXPECT_TRUE(ReadLocal(Local("down.bin")) == data);
    // Only the two files the test made may remain, so downloads and uploads must clean up whatever
    // they used in between.
    EXPECT_EQ(LocalNames(), QStringList({"down.bin", "up.bin"})) << "no temporary file is left";
}

TEST_P(FtpServerTest, RefusedPasswordCarriesTheServerReply) {
    const QString wrong = QStringLiteral("not-the-password");
    FtpConnection connection(server_->ServerText(), server_->User(), wrong);
    HostError error;
    EXPECT_FALSE(connection.Login(&error));
    EXPECT_FALSE(connection.IsLoggedIn());
    EXPECT_EQ(error.kind, HostErrorKind::ServerReply);
    EXPECT_EQ(error.code, 530);
    EXPECT_FALSE(error.text.isEmpty());
    // The error may quote the server's reply but never the password that was sent.
    EXPECT_FALSE(error.text.contains(wrong));
}

// The names hold double spaces, non-ASCII characters, and characters with a meaning in URLs (;, #,
// ? and a percent escape). All of them must travel literally.
TEST_P(FtpServerTest, ListsSpacesUtf8SpecialCharactersAndLinks) {
    ASSERT_TRUE(server_->MakeDirectory("dir with  spaces"));
    ASSERT_TRUE(server_->WriteFile("file with spaces.txt", "x"));
    ASSERT_TRUE(server_->WriteFile(QStringLiteral("Grüße 日本.txt"), "x"));
    ASSERT_TRUE(server_->WriteFile("a;type=a#b?c%41.txt", "x"));
    ASSERT_TRUE(server_->MakeDirectory("sub"));
    ASSERT_TRUE(server_->WriteFile("sub/inner.txt", "x"));
    ASSERT_TRUE(server_->MakeSymlink("link to file", "file with spaces.txt"));
    ASSERT_TRUE(server_->MakeSymlink("link to dir", "sub"));
    auto connection = LoggedIn();
    HostListing entries;
    HostError error;
    ASSERT_TRUE(connection->List("", &entries, &error)) << error.text.toStdString();
    // Entries are sorted by name so the comparison does not depend on the order the server lists
    // them in.
    std::sort(entries.begin(), entries.end(),
              [](const HostEntry& a, const HostEntry& b) { return a.name < b.name; });
    std::vector<std::pair<QString, bool>> seen;
    for (const HostEntry& entry : entries) {
        seen.emplace_back(entry.name, entry.isDirectory);
        // pyftpdlib lists with MLSD, which follows links; vsftpd's LIST shows them.
        EXPECT_EQ(entry.isLink, GetParam() == Kind::Vsftpd && entry.name.startsWith("link"))
            << entry.name.toStdString();
    }
    const std::vector<std::pair<QString, bool>> expected = {
        {QStringLiteral("Grüße 日本.txt"), false},
        {"a;type=a#b?c%41.txt", false},
        {"dir with  spaces", true},
        {"file with spaces.txt", false},
        {"link to dir", true},
        {"link to file", false},
        {"sub", true},
    };
    EXPECT_EQ(seen, expected);

    // A relative folder, one with a trailing slash, one with a wildcard and an absolute path must
    // all list the single file in sub.
    for (const QString& folder : {QStringLiteral("sub"), QStringLiteral("sub/"),
                                  QStringLiteral("sub/*"), server_->LoginFolder() + "/sub"}) {
        ASSERT_TRUE(connection->List(folder, &entries, &error)) << error.text.toStdString();
        ASSERT_EQ(entries.size(), 1u) << folder.toStdString();
        EXPECT_EQ(entries[0].name, QStringLiteral("inner.txt"));
    }
}

// Every operation once as it should work and once as the server refuses it; the
// refusal carries the server's reply code and text.
TEST_P(FtpServerTest, OperationsSucceedOrCarryTheServersRefusal) {
    ASSERT_TRUE(server_->WriteFile("a.txt", "a"));
    ASSERT_TRUE(server_->WriteFile("b.txt", "b"));
    ASSERT_TRUE(server_->WriteFile("abs.txt", "abs"));
    ASSERT_TRUE(server_->WriteFile(QStringLiteral("ü %;#?.txt"), "u"));
    ASSERT_TRUE(server_->MakeDirectory("full"));
    ASSERT_TRUE(server_->WriteFile("full/x.txt", "x"));
    ASSERT_TRUE(server_->MakeDirectory("empty"));
    ASSERT_TRUE(server_->MakeDirectory("existing"));
    ASSERT_TRUE(WriteLocal(Local("local.txt"), "local"));
    // The worker's rule: login folder + "/" + name, "//abs.txt" when the folder is "/".
    const QString absolute = server_->LoginFolder() + "/abs.txt";

    // run performs the operation; effect checks the server or local state afterwards for refused
    // cases as well as successful ones.
    struct Case {
        const char* what;
        std::function<bool(FtpConnection&, HostError*)> run;
        bool succeeds;
        std::function<bool()> effect;
    };
    // The lambdas capture this reference, so they can query the server while the table is being
    // built.
    FtpTestServer& s = *server_;
    const QString local = Local("got.txt");
    const Case cases[] = {
        {"remove a file", [](auto& c, auto* e) { return c.Remove("a.txt", e); }, true,
         [&] { return !s.Exists("a.txt"); }},
        {"remove by absolute path", [&](auto& c, auto* e) { return c.Remove(absolute, e); }, true,
         [&] { return !s.Exists("abs.txt"); }},
        {"remove a missing file", [](auto& c, auto* e) { return c.Remove("missing.txt", e); },
         false, [] { return true; }},
        {"remove an empty directory",
         [](auto& c, auto* e) { return c.RemoveDirectory("empty", e); }, true,
         [&] { return !s.Exists("empty"); }},
        {"remove a directory with entries",
         [](auto& c, auto* e) { return c.RemoveDirectory("full", e); }, false,
         [&] { return s.Exists("full/x.txt"); }},
        {"create a directory", [](auto& c, auto* e) { return c.CreateDirectory("new dir", e); },
         true, [&] { return QFileInfo(s.LocalPath("new dir")).isDir(); }},
        {"create an existing directory",
         [](auto& c, auto* e) { return c.CreateDirectory("existing", e); }, false,
         [] { return true; }},
        {"rename", [](auto& c, auto* e) { return c.Rename("b.txt", "c d.txt", e); }, true,
         [&] { return !s.Exists("b.txt") && s.ReadFile("c d.txt") == "b"; }},
        {"rename a missing file",
         [](auto& c, auto* e) { return c.Rename("missing.txt", "x.txt", e); }, false,
         [&] { return !s.Exists("x.txt"); }},
        {"get a name with URL characters",
         [&](auto& c, auto* e) { return c.GetFile(QStringLiteral("ü %;#?.txt"), local, e); }, true,
         [&] { return ReadLocal(local) == "u"; }},
        {"get a missing file",
         [&](auto& c, auto* e) { return c.GetFile("missing.txt", Local("none.txt"), e); }, false,
         [&] { return !QFile::exists(Local("none.txt")); }},
        {"put into a missing folder",
         [&](auto& c, auto* e) { return c.PutFile(Local("local.txt"), "no/such/x.txt", e); }, false,
         [] { return true; }},
    };
    auto connection = LoggedIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostError error;
        EXPECT_EQ(c.run(*connection, &error), c.succeeds) << error.text.toStdString();
        EXPECT_TRUE(c.effect());
        if (!c.succeeds) {
            EXPECT_EQ(error.kind, HostErrorKind::ServerReply);
            // A refusal carries a permanent reply code between 500 and 553.
            EXPECT_GE(error.code, 500);
            EXPECT_LE(error.code, 553);
            EXPECT_FALSE(error.text.isEmpty());
        }
    }
}

// A queue of removals or renames of names the server does not have must not log in anew
// for each.
TEST_F(FtpConnectionTest, ARefusedCommandKeepsTheConnection) {
    // A default Config starts pyftpdlib with no fault.
    START_SERVER(FtpTestServer::Config{});
    ASSERT_TRUE(server_->MakeDirectory("existing"));
    auto connection = LoggedIn();
    HostError error;
    for (const char* name : {"missing1.txt", "missing2.txt"}) {
        EXPECT_FALSE(connection->Remove(name, &error));
        EXPECT_EQ(error.code, 550);
    }
    EXPECT_FALSE(connection->CreateDirectory("existing", &error));
    // A refused RNFR, and RNTO is not sent after it.
    EXPECT_FALSE(connection->Rename("missing3.txt", "new", &error));
    EXPECT_EQ(error.code, 550);
    EXPECT_TRUE(connection->CreateDirectory("new", &error)) << error.text.toStdString();
    // Exactly one login event shows that refused commands did not cost a new connection.
    EXPECT_EQ(server_->TakeEvents("login"), 1);
}

TEST_P(FtpServerTest, NamesWithLineBreaksOrNulAreRefusedBeforeSending) {
    ASSERT_TRUE(server_->WriteFile("a.txt", "a"));
    auto connection = LoggedIn();
    ASSERT_TRUE(WriteLocal(Local("local.txt"), "x"));
    // A CR LF that would inject a second command, a bare LF, and a trailing NUL.
    const QString bad[] = {"a.txt\r\nDELE a.txt", "x\ny", QStringLiteral("nul") + QChar(u'\0')};
    for (const QString& name : bad) {
        const std::function<bool(HostError*)> operations[] = {
            [&](HostError* e) { return connection->Remove(name, e); },
            [&](HostError* e) { return connection->RemoveDirectory(name, e); },
            [&](HostError* e) { return connection->CreateDirectory(name, e); },
            [&](HostError* e) { return connection->Rename("a.txt", name, e); },
            [&](HostError* e) { return connection->Rename(name, "b.txt", e); },
            [&](HostError* e) { return connection->GetFile(name, Local("got.txt"), e); },
            [&](HostError* e) { return connection->PutFile(Local("local.txt"), name, e); },
            [&](HostError* e) { return connection->List(name, nullptr, e); },
            [&](HostError* e) { return connection->OpenTextFile(name, e) != nullptr; },
        };
        for (const auto& operation : operations) {
            HostError error;
            EXPECT_FALSE(operation(&error));
            // Refused means the name was rejected locally, before anything went to the server.
            EXPECT_EQ(error.kind, HostErrorKind::Refused) << error.text.toStdString();
        }
    }
    // a.txt still holds its content, so the injected DELE never ran, and no local file was
    // created.
    EXPECT_EQ(server_->ReadFile("a.txt"), QByteArray("a"));
    EXPECT_FALSE(QFile::exists(Local("got.txt")));
    HostListing entries;
    // List also accepts a null error pointer.
    EXPECT_TRUE(connection->List("", &entries, nullptr)) << "the connection still works";
    EXPECT_EQ(entries.size(), 1u);
}

TEST_P(FtpServerTest, ReadsAHostFileAsTextWhileItArrives) {
    // Larger than the reader's buffer, so the download pauses and resumes.
    QByteArray text;
    // Lines are appended until the text exceeds 700 KiB.
    for (int i = 0; text.size() < 700 * 1024; ++i) {
        text += "line " + QByteArray::number(i) + " of a text file\n";
    }
    ASSERT_TRUE(server_->WriteFile("notes.txt", text));
    ASSERT_TRUE(server_->WriteFile("empty.txt", ""));
    auto connection = LoggedIn();
    HostError error;
    std::unique_ptr<HostTextReader> reader = connection->OpenTextFile("notes.txt", &error);
    ASSERT_TRUE(reader) << error.text.toStdString();
    EXPECT_EQ(reader->Length(), text.size());
    QByteArray got;
    char buffer[1000];
    qint64 count = 0;
    // Read returns the byte count, and 0 at the end of the file; the loop also stops on a negative
    // count.
    while ((count = reader->Read(buffer, sizeof buffer, &error)) > 0) {
        got.append(buffer, count);
    }
    EXPECT_EQ(count, 0) << error.text.toStdString();
    EXPECT_TRUE(got == text) << "lines end in LF as they do on the host's disk";
    reader->Close();

    reader = connection->OpenTextFile("empty.txt", &error);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->Read(buffer, sizeof buffer, &error), 0);
    // Destroying a reader without calling Close must end its transfer just as well.
    reader.reset();

    EXPECT_FALSE(connection->OpenTextFile("missing.txt", &error));
    EXPECT_EQ(error.code, 550);

    // A reader closed half-way leaves the connection usable.
    reader = connection->OpenTextFile("notes.txt", &error);
    ASSERT_TRUE(reader);
    EXPECT_GT(reader->Read(buffer, sizeof buffer, &error), 0);
    // Abandoning the reader after one read must leave the connection able to run the next
    // download.
    reader.reset();
    ASSERT_TRUE(connection->GetFile("notes.txt", Local("notes.txt"), &error))
        << error.text.toStdString();
    EXPECT_TRUE(ReadLocal(Local("notes.txt")) == text);
}

TEST_P(FtpServerTest, TheServerMayBeNamedInEveryUsualForm) {
    const QString port = QString::number(server_->Port());
    for (const QString& text : {"127.0.0.1:" + port, "ftp://127.0.0.1:" + port,
                                "FTP://127.0.0.1:" + port + "/some/path", "localhost:" + port}) {
        FtpConnection connection(text, server_->User(), server_->Password());
        HostError error;
        EXPECT_TRUE(connection.Login(&error))
            << text.toStdString() << ": " << error.text.toStdString();
    }
    // Refused before anything is sent: a bad server text, a line break in the login.
    const std::tuple<QString, QString, QString> refused[] = {
        {"127.0.0.1:99999", server_->User(), server_->Password()},
        {"127.0.0.1:" + port + "\r\nQUIT", server_->User(), server_->Password()},
        {"127.0.0.1:" + port, server_->User() + "\r\nDELE x", server_->Password()},
        {"127.0.0.1:" + port, server_->User(), server_->Password() + "\nSITE x"},
    };
    for (const auto& [text, user, password] : refused) {
        FtpConnection bad(text, user, password);
        HostError error;
        EXPECT_FALSE(bad.Login(&error));
        EXPECT_EQ(error.kind, HostErrorKind::Refused) << error.text.toStdString();
        // The refusal text holds no line break, even though the rejected input did.
        EXPECT_FALSE(error.text.contains(QLatin1Char('\n'))) << error.text.toStdString();
        HostListing entries;
        // After a refused login, List must fail as well; no operation gets past the check.
        EXPECT_FALSE(bad.List("", &entries, &error)) << "no way around the check";
    }
}

// Resume: a download goes on from the local file's end, an upload from the host file's,
// and either comes out whole; a host file larger than the source is replaced.
TEST_P(FtpServerTest, ResumeContinuesACutCopyInBothDirections) {
    const QByteArray data = RandomBytes(700 * 1024);
    auto connection = LoggedIn();
    HostError error;
    QString note;

    ASSERT_TRUE(server_->WriteFile("down.bin", data));
    // The local file holds the first 300 KiB. fromTarget asks to resume from the local file's end.
    ASSERT_TRUE(WriteLocal(Local("down.bin"), data.left(300 * 1024)));
    HostResume resume;
    resume.fromTarget = true;
    ASSERT_TRUE(connection->ResumeGetFile("down.bin", Local("down.bin"), &resume, &error))
        << error.text.toStdString();
    EXPECT_TRUE(ReadLocal(Local("down.bin")) == data) << ReadLocal(Local("down.bin")).size();
    EXPECT_TRUE(resume.note.isEmpty()) << resume.note.toStdString();
    // After a complete resume there is no note and no partial file left to resume from.
    EXPECT_TRUE(resume.partialPath.isEmpty());

    ASSERT_TRUE(WriteLocal(Local("up.bin"), data));
    // The host file is cut at 123 KiB + 7 bytes, so resuming must work from an offset that is not
    // aligned.
    ASSERT_TRUE(server_->WriteFile("up.bin", data.left(123 * 1024 + 7)));
    ASSERT_TRUE(connection->ResumePutFile(Local("up.bin"), "up.bin", &note, &error))
        << error.text.toStdString();
    EXPECT_TRUE(server_->ReadFile("up.bin") == data);

    // The host file is now twice the size of the source, so the upload cannot continue it and
    // replaces it with the source.
    ASSERT_TRUE(server_->WriteFile("up.bin", data + data));
    ASSERT_TRUE(connection->ResumePutFile(Local("up.bin"), "up.bin", &note, &error))
        << error.text.toStdString();
    EXPECT_TRUE(server_->ReadFile("up.bin") == data);
    EXPECT_EQ(LocalNames(), QStringList({"down.bin", "up.bin"})) << "no temporary file is left";

    HostFileInfo info;
    ASSERT_TRUE(connection->FileInfo("up.bin", &info, &error)) << error.text.toStdString();
    EXPECT_EQ(info.size, data.size());
    EXPECT_TRUE(info.modified.isValid());
    // The time must be valid and within an hour of now, which catches a wrong time zone or unit.
    EXPECT_LT(std::abs(info.modified.secsTo(QDateTime::currentDateTimeUtc())), 3600);
    EXPECT_FALSE(connection->FileInfo("missing.bin", &info, &error));
}

// Each instance is named after the server kind, so a failure shows which server it came from.
INSTANTIATE_TEST_SUITE_P(Servers, FtpServerTest, ::testing::Values(Kind::Pyftpdlib, Kind::Vsftpd),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return std::string(FtpTestServer::KindName(info.param));
                         });

TEST_F(FtpConnectionTest, WorksOverIpv6) {
    FtpTestServer::Config config;
    config.host = QStringLiteral("::1");
    START_SERVER(config);
    ASSERT_TRUE(server_->WriteFile("six.txt", "6"));
    // Both modes are tried over the IPv6 loopback, each with a new connection.
    for (const bool passive : {false, true}) {
        FtpConnection::Options options;
        options.passive = passive;
        auto connection = LoggedIn(options);
        HostError error;
        ASSERT_TRUE(connection->GetFile("six.txt", Local("six.txt"), &error))
            << error.text.toStdString();
        EXPECT_EQ(ReadLocal(Local("six.txt")), QByteArray("6"));
        EXPECT_EQ(connection->IsPassive(), passive);
    }
}

// A server that cannot open the active data connection, because it refuses PORT and
// EPRT or because its connection never arrives (NAT): the connection turns passive for
// the rest of its life and the operation is retried once, without an error.
class ActiveFallbackTest : public FtpConnectionTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(ActiveFallbackTest, TurnsPassiveAndRetries) {
    FtpTestServer::Config config;
    config.fault = GetParam();
    START_SERVER(config);
    ASSERT_TRUE(server_->WriteFile("a.txt", "content"));
    ASSERT_TRUE(server_->MakeDirectory("sub"));
    FtpConnection::Options options;
    // The 1-second limit keeps the wait short when the server never opens the active connection.
    options.activeConnectTimeoutSeconds = 1;
    auto connection = LoggedIn(options);
    HostError error;
    ASSERT_TRUE(connection->GetFile("a.txt", Local("a.txt"), &error)) << error.text.toStdString();
    EXPECT_EQ(ReadLocal(Local("a.txt")), QByteArray("content"));
    EXPECT_TRUE(connection->IsPassive());
    // The event confirms the fault really happened, so the passive result was not reached without
    // it.
    EXPECT_TRUE(server_->WaitForEvent(GetParam() == Fault::RefuseActive ? "refused-active"
                                                                        : "ignored-active"));
    HostListing entries;
    ASSERT_TRUE(connection->List("", &entries, &error)) << error.text.toStdString();
    // Both entries, a.txt and sub, are listed over the now passive connection, with no further
    // fallback.
    EXPECT_EQ(entries.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Faults, ActiveFallbackTest,
                         ::testing::Values(Fault::RefuseActive, Fault::IgnoreActive));

TEST_F(FtpConnectionTest, APassiveReplyNamingAnotherHostIsNotFollowed) {
    FtpTestServer::Config config;
    config.fault = Fault::PasvElsewhere;
    START_SERVER(config);
    ASSERT_TRUE(server_->WriteFile("a.txt", "here"));
    FtpConnection::Options options;
    options.passive = true;
    options.connectTimeoutSeconds = 5;  // a followed reply would wait this long and fail
    auto connection = LoggedIn(options);
    HostError error;
    ASSERT_TRUE(connection->GetFile("a.txt", Local("a.txt"), &error)) << error.text.toStdString();
    EXPECT_EQ(ReadLocal(Local("a.txt")), QByteArray("here"));
    // The event shows that the server did send a reply naming another host, and that the download
    // went to the control connection's host instead.
    EXPECT_TRUE(server_->WaitForEvent("pasv-elsewhere"));
}

// '257 /home/ostrel is the current directory.': the first word, as there are no quotes.
TEST_F(FtpConnectionTest, ALoginFolderWithoutQuotesIsRead) {
    FtpTestServer::Config config;
    config.fault = Fault::UnquotedPwd;
    START_SERVER(config);
    EXPECT_EQ(LoggedIn()->CurrentDirectory(), "/home/ostrel");
}

// libcurl takes a proxy from the environment, as Linux programs do; when the proxy cannot
// be reached, the failure names it and the variable it came from. no_proxy is honoured.
TEST_F(FtpConnectionTest, AFailureThroughAProxyFromTheEnvironmentNamesIt) {
    START_SERVER(FtpTestServer::Config{});
    const ScopedEnvironment noNoProxy("no_proxy", {}, true);
    const ScopedEnvironment noNoProxyUpper("NO_PROXY", {}, true);
    const ScopedEnvironment noFtpProxy("ftp_proxy", {}, true);
    const ScopedEnvironment noFtpProxyUpper("FTP_PROXY", {}, true);
    const ScopedEnvironment noAllProxy("all_proxy", {}, true);
    const ScopedEnvironment noAllProxyUpper("ALL_PROXY", {}, true);
    const QByteArray stale = "http://127.0.0.1:9";  // the discard port: nobody listens
    // Each variable is tried alone, with a proxy that cannot be reached, and the error must name
    // that variable.
    for (const char* variable : {"ftp_proxy", "FTP_PROXY", "all_proxy", "ALL_PROXY"}) {
        SCOPED_TRACE(variable);
        const ScopedEnvironment proxy(variable, stale);
        FtpConnection connection(server_->ServerText(), server_->User(), server_->Password());
        HostError error;
        EXPECT_FALSE(connection.Login(&error));
        EXPECT_EQ(error.kind, HostErrorKind::Transport);
        EXPECT_TRUE(error.text.endsWith(
            QStringLiteral(
                " The connection goes through the proxy http://127.0.0.1:9, which the environment "
                "variable %1 names.")
                .arg(variable)))
            << error.text.toStdString();
        // The same connection object must log in once no_proxy is set; the list holds spaces after
        // its commas.
        const ScopedEnvironment bypass("no_proxy", "localhost, 127.0.0.1");
        EXPECT_TRUE(connection.Login(&error)) << error.text.toStdString();
    }
}

TEST_F(FtpConnectionTest, ALoginFolderWithControlCharactersIsRefused) {
    FtpTestServer::Config config;
    config.fault = Fault::BadLoginFolder;
    START_SERVER(config);
    FtpConnection connection(server_->ServerText(), server_->User(), server_->Password());
    HostError error;
    EXPECT_FALSE(connection.Login(&error));
    EXPECT_FALSE(connection.IsLoggedIn());
    EXPECT_EQ(error.kind, HostErrorKind::Refused);
    // The ESC character from the server's folder name must not appear in the error text.
    EXPECT_FALSE(error.text.contains(QChar(0x1b)));
}

TEST_F(FtpConnectionTest, AListingNameThatCouldLeaveItsFolderIsDropped) {
    FtpTestServer::Config config;
    config.fault = Fault::FixedListing;
    // Only ok.txt survives. The "." and ".." entries are dropped, and so are a directory named
    // "..", "../evil", "a/b" and "/etc/x".
    config.listing =
        "type=cdir; .\r\ntype=pdir; ..\r\ntype=dir; ..\r\ntype=file;size=1; ../evil\r\n"
        "type=file;size=1; a/b\r\ntype=file;size=1; /etc/x\r\n"
        "type=file;size=1; ok.txt\r\n";
    START_SERVER(config);
    auto connection = LoggedIn();
    HostListing entries;
    HostError error;
    ASSERT_TRUE(connection->List("", &entries, &error)) << error.text.toStdString();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, QStringLiteral("ok.txt"));
}

// A lone CR inside a name must not end its line: "victim\rx" would list as a second
// "victim", and removing that entry would remove the real one. Such a name is dropped
// whole, whichever data block its CR and its LF arrive in.
TEST_F(FtpConnectionTest, ACarriageReturnInsideANameDoesNotSplitItsLine) {
    FtpTestServer::Config config;
    config.fault = Fault::FixedListing;
    // The second entry has a CR inside its name, and the third has a CR followed by 70000 bytes
    // before its CR LF, so its CR and LF arrive in different data blocks.
    config.listing =
        "type=file;size=6; victim\r\ntype=file;size=8; victim\rx\r\n"
        "type=file;size=9; victim\r" +
        QByteArray(70000, 'y') + "\r\ntype=file;size=4; last\r\n";
    START_SERVER(config);
    auto connection = LoggedIn();
    HostListing entries;
    HostError error;
    ASSERT_TRUE(connection->List("", &entries, &error)) << error.text.toStdString();
    QStringList names;
    for (const HostEntry& entry : entries) {
        names << entry.name;
    }
    EXPECT_EQ(names, (QStringList{"victim", "last"}));
}

// A file that grew while the server sent it: more bytes arrive than SIZE and the 150
// reply announced. Nothing is cut short and called complete; the old file stays.
TEST_F(FtpConnectionTest, ADownloadThatDoesNotMatchItsAnnouncedSizeIsNotKept) {
    FtpTestServer::Config config;
    config.fault = Fault::ShortSize;
    START_SERVER(config);
    ASSERT_TRUE(server_->WriteFile("grown.bin", RandomBytes(100000)));
    ASSERT_TRUE(WriteLocal(Local("grown.bin"), "the old file"));
    auto connection = LoggedIn();
    HostError error;
    EXPECT_FALSE(connection->GetFile("grown.bin", Local("grown.bin"), &error));
    EXPECT_EQ(error.kind, HostErrorKind::Transport);
    // SIZE announces 99999 bytes but 100000 arrive, and the error names both numbers.
    EXPECT_TRUE(error.text.contains("99999") && error.text.contains("100000"))
        << error.text.toStdString();
    EXPECT_EQ(ReadLocal(Local("grown.bin")), QByteArray("the old file"));
    // The old local file and no temporary file are all that remain.
    EXPECT_EQ(LocalNames(), QStringList{"grown.bin"});
    // The second download goes without SIZE (the 150 reply names the size): its check
    // holds all the same.
    EXPECT_FALSE(connection->GetFile("grown.bin", Local("grown.bin"), &error));
    EXPECT_EQ(error.kind, HostErrorKind::Transport);
    EXPECT_EQ(ReadLocal(Local("grown.bin")), QByteArray("the old file"));
}

// Per file only the round trips the transfer needs: one data connection set-up, TYPE
// once per connection, no CWD, and SIZE only while the server has not shown that its
// 150 reply names the size. Every file still arrives whole. Looking at a target that
// is not there takes one round trip.
TEST_F(FtpConnectionTest, EachFileSendsOnlyTheCommandsItNeeds) {
    const QStringList setUps = {"EPSV", "PASV", "EPRT", "PORT"};
    // All four combinations of a 150 reply that names the size and the passive setting are run,
    // each against a new server.
    for (const auto& [announces, passive] :
         {std::pair{true, true}, {true, false}, {false, true}, {false, false}}) {
        SCOPED_TRACE(QStringLiteral("150 names the size: %1, passive: %2")
                         .arg(announces)
                         .arg(passive)
                         .toStdString());
        FtpTestServer::Config config;
        config.logCommands = true;
        config.announceSize = announces;
        START_SERVER(config);
        const QByteArray data = RandomBytes(4096);
        for (const QString name : {"a.bin", "b.bin", "c.bin"}) {
            ASSERT_TRUE(server_->WriteFile(name, data));
        }
        FtpConnection::Options options;
        options.passive = passive;
        auto connection = LoggedIn(options);
        // The commands from the login are taken and thrown away, so only each transfer's own
        // commands are counted.
        server_->TakeCommands();
        HostError error;
        int round = 0;
        for (const QString name : {"a.bin", "b.bin", "c.bin"}) {
            ASSERT_TRUE(connection->GetFile(name, Local(name), &error)) << error.text.toStdString();
            EXPECT_EQ(ReadLocal(Local(name)), data);
            const QStringList commands = server_->TakeCommands();
            SCOPED_TRACE(commands.join(' ').toStdString());
            // TYPE is sent only for the first file on the connection.
            EXPECT_EQ(commands.count("TYPE"), round == 0 ? 1 : 0);
            // SIZE is skipped only after the first download has shown that the 150 reply names the
            // size.
            EXPECT_EQ(commands.count("SIZE"), announces && round > 0 ? 0 : 1);
            EXPECT_EQ(std::count_if(commands.begin(), commands.end(),
                                    [&](const QString& verb) { return setUps.contains(verb); }),
                      1);
            EXPECT_EQ(commands.count("CWD"), 0);
            EXPECT_EQ(commands.count("RETR"), 1);
            ++round;
        }
        for (const QString name : {"a.bin", "b.bin"}) {
            ASSERT_TRUE(connection->PutFile(Local(name), "up-" + name, &error))
                << error.text.toStdString();
            EXPECT_EQ(server_->ReadFile("up-" + name), data);
            const QStringList commands = server_->TakeCommands();
            SCOPED_TRACE(commands.join(' ').toStdString());
            // An upload needs exactly two commands: one data set-up verb, then STOR.
            EXPECT_EQ(commands.size(), 2);
            EXPECT_TRUE(setUps.contains(commands.value(0)));
            EXPECT_EQ(commands.value(1), "STOR");
        }
        // Looking at a target before a transfer: a missing one costs only SIZE's 550.
        HostFileInfo info;
        EXPECT_FALSE(connection->FileInfo("missing.bin", &info, &error));
        // A missing target costs only SIZE, whose 550 ends the lookup before MDTM.
        EXPECT_EQ(server_->TakeCommands(), QStringList{"SIZE"});
        ASSERT_TRUE(connection->FileInfo("a.bin", &info, &error)) << error.text.toStdString();
        const QStringList commands = server_->TakeCommands();
        EXPECT_EQ(commands.count("SIZE"), 1) << commands.join(' ').toStdString();
        EXPECT_EQ(commands.count("MDTM"), 1) << commands.join(' ').toStdString();
        EXPECT_EQ(info.size, data.size());
        EXPECT_TRUE(info.modified.isValid());
        // The server is stopped here so the next combination can start its own.
        server_.reset();
    }
}

// A download over an existing file keeps its permissions, and one over a symbolic link
// replaces the file the link points at, leaving the link.
TEST_F(FtpConnectionTest, ADownloadOverAFileKeepsItsModeAndWritesThroughALink) {
    START_SERVER(FtpTestServer::Config{});
    ASSERT_TRUE(server_->WriteFile("new.txt", "new"));
    ASSERT_TRUE(WriteLocal(Local("private.txt"), "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(Local("private.txt")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(local_.path()).mkdir("real"));
    ASSERT_TRUE(WriteLocal(Local("real/target.txt"), "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(Local("real/target.txt")).constData(), 0640), 0);
    // The chain runs from "link to link.txt" through link.txt to real/target.txt, with a relative
    // target at each step.
    ASSERT_EQ(::symlink("real/target.txt", QFile::encodeName(Local("link.txt")).constData()), 0);
    ASSERT_EQ(::symlink("link.txt", QFile::encodeName(Local("link to link.txt")).constData()), 0);
    auto connection = LoggedIn();
    // Returns the permission bits, or 0 when stat fails.
    auto mode = [](const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
    };
    for (const char* name : {"private.txt", "link to link.txt"}) {
        HostError error;
        ASSERT_TRUE(connection->GetFile("new.txt", Local(name), &error))
            << error.text.toStdString();
        EXPECT_EQ(ReadLocal(Local(name)), QByteArray("new")) << name;
    }
    EXPECT_EQ(mode(Local("private.txt")), 0600u);
    EXPECT_EQ(mode(Local("real/target.txt")), 0640u);
    // Both links still point where they did, so only the file at the end of the chain was
    // replaced.
    EXPECT_EQ(QFileInfo(Local("link.txt")).symLinkTarget(), Local("real/target.txt"));
    EXPECT_EQ(QFileInfo(Local("link to link.txt")).symLinkTarget(), Local("link.txt"));
    EXPECT_EQ(LocalNames(), QStringList({"link to link.txt", "link.txt", "private.txt"}));
}

// A listing that never ends, as entries or as one endless line, stops with a clear error
// at the connection's bounds instead of filling memory; the connection goes on working.
TEST_F(FtpConnectionTest, AnEndlessListingStopsAtItsBound) {
    const struct {
        Fault fault;
        FtpConnection::Options options;
        const char* expected;
    } cases[] = {
        {Fault::EndlessListing, {}, "more than 1000000 entries"},
        {Fault::EndlessLine,
         [] {
             FtpConnection::Options options;
             options.listingByteLimit = 4 * 1024 * 1024;
             return options;
         }(),
         "larger than 4 MiB"},
    };
    for (const auto& c : cases) {
        FtpTestServer::Config config;
        config.fault = c.fault;
        START_SERVER(config);
        ASSERT_TRUE(server_->WriteFile("a.txt", "a"));
        auto connection = LoggedIn(c.options);
        HostListing entries;
        HostError error;
        EXPECT_FALSE(connection->List("", &entries, &error));
        // The event shows the server really sent the endless listing.
        EXPECT_TRUE(server_->WaitForEvent("endless"));
        EXPECT_EQ(error.kind, HostErrorKind::Transport);
        EXPECT_TRUE(error.text.contains(c.expected)) << error.text.toStdString();
        // Entries stay empty on failure, so no partial listing is returned.
        EXPECT_TRUE(entries.empty());
        // The same connection must still download afterwards.
        ASSERT_TRUE(connection->GetFile("a.txt", Local("a.txt"), &error))
            << error.text.toStdString();
        EXPECT_EQ(ReadLocal(Local("a.txt")), QByteArray("a"));
    }
}

TEST_F(FtpConnectionTest, APasswordQuotedByTheServerIsNotPassedOn) {
    FtpTestServer::Config config;
    config.fault = Fault::EchoPassword;
    START_SERVER(config);
    FtpConnection connection(server_->ServerText(), server_->User(), server_->Password());
    HostError error;
    EXPECT_FALSE(connection.Login(&error));
    EXPECT_EQ(error.code, 530);
    EXPECT_TRUE(error.text.contains(QStringLiteral("is wrong"))) << error.text.toStdString();
    // The reply echoed the password, but the error keeps the rest of the reply text and leaves the
    // password out.
    EXPECT_FALSE(error.text.contains(server_->Password())) << error.text.toStdString();
}

TEST_F(FtpConnectionTest, LocalFileFailuresCarryTheSystemError) {
    START_SERVER(FtpTestServer::Config{});
    ASSERT_TRUE(server_->WriteFile("a.txt", "a"));
    auto connection = LoggedIn();
    HostError error;
    EXPECT_FALSE(connection->GetFile("a.txt", Local("no/such/folder/a.txt"), &error));
    EXPECT_EQ(error.kind, HostErrorKind::LocalFile);
    EXPECT_EQ(error.code, ENOENT);
    // The error names the local path, and its code is the system's errno.
    EXPECT_TRUE(error.text.contains(QStringLiteral("no/such/folder/a.txt")));
    EXPECT_FALSE(connection->PutFile(Local("missing.txt"), "b.txt", &error));
    EXPECT_EQ(error.kind, HostErrorKind::LocalFile);
    EXPECT_EQ(error.code, ENOENT);
    // A failed local open must stop the upload before anything reaches the server.
    EXPECT_FALSE(server_->Exists("b.txt"));
}

TEST_F(FtpConnectionTest, AConnectionClosedWhileIdleLogsInAgainTransparently) {
    FtpTestServer::Config config;
    config.fault = Fault::IdleClose;
    // The server closes the connection, with a 421, after 0.3 seconds idle.
    config.idleSeconds = 0.3;
    START_SERVER(config);
    ASSERT_TRUE(server_->WriteFile("a.txt", "a"));
    auto connection = LoggedIn();
    ASSERT_TRUE(server_->WaitForEvent("disconnected"));  // after its 421
    HostListing entries;
    HostError error;
    // The next List logs in again by itself and succeeds without an error.
    ASSERT_TRUE(connection->List("", &entries, &error)) << error.text.toStdString();
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_EQ(connection->CurrentDirectory(), QStringLiteral("/"));
    EXPECT_TRUE(connection->IsLoggedIn());
}

// Downloads that break off: the local file that was there stays as it was, and no
// temporary file is left beside it.
struct BrokenDownload {
    // The row name becomes the test instance's name.
    const char* name;
    Fault fault;
    // The stall timeout for the row: 60 seconds, so only a cancel or a drop ends the transfer, or
    // 1 second, so the stall itself ends it.
    int stallSeconds;
    bool cancel;
    HostErrorKind expected;
};

class BrokenDownloadTest : public FtpConnectionTest,
                           public ::testing::WithParamInterface<BrokenDownload> {};

TEST_P(BrokenDownloadTest, LeavesTheOldLocalFileIntact) {
    FtpTestServer::Config config;
    config.fault = GetParam().fault;
    // The fault starts after 256 KiB of the 4 MiB file, so the transfer is well under way when it
    // breaks.
    config.afterBytes = 256 * 1024;
    START_SERVER(config);
    ASSERT_TRUE(server_->WriteFile("big.bin", RandomBytes(4 * 1024 * 1024)));
    ASSERT_TRUE(WriteLocal(Local("big.bin"), "the old file"));
    FtpConnection::Options options;
    options.stallTimeoutSeconds = GetParam().stallSeconds;
    options.transferRetries = 0;  // the failure of one attempt, as it is reported
    auto connection = LoggedIn(options);

    HostError error;
    bool ok = true;
    // The download runs on its own thread so the test thread can call Cancel while it is blocked.
    std::thread download([&] { ok = connection->GetFile("big.bin", Local("big.bin"), &error); });
    if (GetParam().cancel) {
        // The cancel only comes after the server reports the stall, so it lands mid-transfer.
        EXPECT_TRUE(server_->WaitForEvent("stalled"));
        connection->Cancel();
    }
    download.join();
    EXPECT_FALSE(ok);
    EXPECT_EQ(error.kind, GetParam().expected) << error.code << " " << error.text.toStdString();
    EXPECT_FALSE(error.text.isEmpty());
    EXPECT_EQ(ReadLocal(Local("big.bin")), QByteArray("the old file"));
    EXPECT_EQ(LocalNames(), QStringList{"big.bin"});

    // Later operations run normally (once the owner has withdrawn its cancel).
    connection->ClearCancel();
    ASSERT_TRUE(server_->WriteFile("small.txt", "small"));
    HostListing entries;
    EXPECT_TRUE(connection->List("", &entries, &error)) << error.text.toStdString();
    EXPECT_EQ(entries.size(), 2u);
}

// A cancel that comes between two operations, just before the next one begins, is not
// lost: that operation stops before it sends anything, and so does every later one
// until the owner withdraws the cancel.
TEST_F(FtpConnectionTest, ACancelJustBeforeAnOperationStopsIt) {
    START_SERVER(FtpTestServer::Config{});
    ASSERT_TRUE(server_->WriteFile("a.txt", "content"));
    ASSERT_TRUE(WriteLocal(Local("up.txt"), "up"));
    auto connection = LoggedIn();

    connection->Cancel();
    HostError error;
    EXPECT_FALSE(connection->GetFile("a.txt", Local("a.txt"), &error));
    EXPECT_EQ(error.kind, HostErrorKind::Cancelled) << error.text.toStdString();
    // No file was created, which shows the operation stopped before any local work.
    EXPECT_EQ(LocalNames(), QStringList{"up.txt"});
    error = HostError{};
    EXPECT_FALSE(connection->PutFile(Local("up.txt"), "up.txt", &error));
    EXPECT_EQ(error.kind, HostErrorKind::Cancelled);
    EXPECT_FALSE(server_->Exists("up.txt"));
    error = HostError{};
    EXPECT_FALSE(connection->Login(&error));
    // Login is stopped by a pending cancel too.
    EXPECT_EQ(error.kind, HostErrorKind::Cancelled);

    connection->ClearCancel();
    EXPECT_TRUE(connection->GetFile("a.txt", Local("a.txt"), &error)) << error.text.toStdString();
    EXPECT_EQ(ReadLocal(Local("a.txt")), QByteArray("content"));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenDownloadTest,
    ::testing::Values(
        BrokenDownload{"cancelled", Fault::StallData, 60, true, HostErrorKind::Cancelled},
        BrokenDownload{"stalled", Fault::StallData, 1, false, HostErrorKind::Stalled},
        BrokenDownload{"dropped", Fault::DropData, 60, false, HostErrorKind::Transport}),
    [](const ::testing::TestParamInfo<BrokenDownload>& info) { return info.param.name; });

// Transfers cut again and again by a server that drops the connection every 256 KiB
// (a reset, which also loses what the client had not read yet): each retry goes on from
// where the last one stopped, so the file arrives whole; with one retry allowed it fails,
// and a download leaves the old local file alone.
struct CutTransfer {
    // The row name becomes the test instance's name.
    const char* name;
    Fault fault;
    bool upload;
};

class CutTransferTest : public FtpConnectionTest,
                        public ::testing::WithParamInterface<CutTransfer> {};

TEST_P(CutTransferTest, EachRetryGoesOnWhereTheLastStopped) {
    FtpTestServer::Config config;
    config.fault = GetParam().fault;
    config.afterBytes = 256 * 1024;
    START_SERVER(config);
    const QByteArray data = RandomBytes(1024 * 1024);
    FtpConnection::Options options;
    // A 10 ms base keeps the retry pauses short.
    options.retryPauseBase = std::chrono::milliseconds(10);
    HostError error;
    // With one retry there are at most two attempts of up to 256 KiB each, at most 512 KiB of the
    // 1 MiB file, so the transfer must fail.
    options.transferRetries = 1;
    if (GetParam().upload) {
        ASSERT_TRUE(WriteLocal(Local("big.bin"), data));
        EXPECT_FALSE(LoggedIn(options)->PutFile(Local("big.bin"), "big.bin", &error));
    } else {
        ASSERT_TRUE(server_->WriteFile("big.bin", data));
        ASSERT_TRUE(WriteLocal(Local("big.bin"), "the old file"));
        EXPECT_FALSE(LoggedIn(options)->GetFile("big.bin", Local("big.bin"), &error));
        EXPECT_EQ(ReadLocal(Local("big.bin")), QByteArray("the old file"));
        EXPECT_EQ(LocalNames(), QStringList{"big.bin"});
    }
    // The final error counts as transient, so a caller may try again later.
    EXPECT_TRUE(FtpRetry::IsTransient(error)) << error.code << " " << error.text.toStdString();
    // Two attempts at least (an attempt cut before any byte arrived is repeated once
    // more, as a lost connection is).
    EXPECT_GE(server_->TakeEvents("dropped"), 2);

    options.transferRetries = 20;
    if (GetParam().upload) {
        ASSERT_TRUE(LoggedIn(options)->PutFile(Local("big.bin"), "big.bin", &error))
            << error.code << " " << error.text.toStdString();
        EXPECT_TRUE(server_->ReadFile("big.bin") == data);
        // 1 MiB in pieces of at most 256 KiB needs at least four attempts, three of them cut.
        EXPECT_GE(server_->TakeEvents("dropped"), 3) << "each attempt moved at most 256 KiB";
        return;
    }
    ASSERT_TRUE(LoggedIn(options)->GetFile("big.bin", Local("big.bin"), &error))
        << error.code << " " << error.text.toStdString();
    EXPECT_TRUE(ReadLocal(Local("big.bin")) == data);
    EXPECT_EQ(LocalNames(), QStringList{"big.bin"});
    EXPECT_GE(server_->TakeEvents("dropped"), 3) << "each attempt moved at most 256 KiB";

    // A download cut for good leaves its temporary file for a later resume, which goes on
    // from it: every run gets a piece, the local file stays as it was until the end.
    ASSERT_TRUE(WriteLocal(Local("big.bin"), "the old file"));
    // With no retries, each ResumeGetFile call makes a single attempt, so each run adds at most
    // one piece.
    options.transferRetries = 0;
    HostResume resume;
    qint64 kept = 0;
    bool whole = false;
    int runs = 0;
    // runs counts only the runs that were cut, because break skips the increment.
    for (; runs < 20 && !whole; ++runs) {
        whole = LoggedIn(options)->ResumeGetFile("big.bin", Local("big.bin"), &resume, &error);
        if (whole) {
            break;
        }
        ASSERT_FALSE(resume.partialPath.isEmpty()) << error.text.toStdString();
        // The partial file must grow on every run, which shows each run continued from the last
        // one.
        EXPECT_GT(QFileInfo(resume.partialPath).size(), kept) << "run " << runs;
        kept = QFileInfo(resume.partialPath).size();
        // The local file keeps its old content until the last piece arrives.
        EXPECT_EQ(ReadLocal(Local("big.bin")), QByteArray("the old file"));
    }
    ASSERT_TRUE(whole) << error.code << " " << error.text.toStdString();
    EXPECT_GE(runs, 2) << "the first run was cut";
    EXPECT_TRUE(ReadLocal(Local("big.bin")) == data);
    // A complete download removes the partial file and clears its path.
    EXPECT_TRUE(resume.partialPath.isEmpty());
    EXPECT_EQ(LocalNames(), QStringList{"big.bin"});
}

INSTANTIATE_TEST_SUITE_P(Faults, CutTransferTest,
                         ::testing::Values(CutTransfer{"download", Fault::DropData, false},
                                           CutTransfer{"upload", Fault::DropUpload, true}),
                         [](const ::testing::TestParamInfo<CutTransfer>& info) {
                             return info.param.name;
                         });

// A data connection that ends early in good order, with 226, is a cut download too: tried
// again from where it stopped, never kept short.
TEST_F(FtpConnectionTest, ADownloadThatEndsShortIsTriedAgainFromWhereItStopped) {
    const QByteArray data = RandomBytes(200 * 1024);
    FtpConnection::Options options;
    options.retryPauseBase = std::chrono::milliseconds(10);
    FtpTestServer::Config config;
    // The server ends the data connection in good order with 226 after 64 KiB, once.
    config.fault = Fault::CloseEarlyOnce;
    config.afterBytes = 64 * 1024;
    config.logCommands = true;
    START_SERVER(config);
    ASSERT_TRUE(server_->WriteFile("a.bin", data));
    HostError error;
    ASSERT_TRUE(LoggedIn(options)->GetFile("a.bin", Local("a.bin"), &error))
        << error.text.toStdString();
    EXPECT_TRUE(ReadLocal(Local("a.bin")) == data);
    EXPECT_EQ(server_->TakeEvents("closed-early"), 1);
    const QStringList commands = server_->TakeCommands();
    // Two RETRs and one REST show the second attempt continued from the cut instead of starting
    // over.
    EXPECT_EQ(commands.count("RETR"), 2) << commands.join(' ').toStdString();
    EXPECT_EQ(commands.count("REST"), 1) << "the retry goes on from the cut";
}

// A size from a listing stands in for SIZE on a server whose 150 reply names none; where
// it and what arrived differ, the server is asked after all, and a file cut short with a
// 226 goes on from where it stopped.
TEST_F(FtpConnectionTest, AListedSizeStandsInForSizeUntilItDisagrees) {
    const QByteArray data = RandomBytes(200 * 1024);
    struct Case {
        const char* name;
        qint64 listed;
        bool cut;
        int sizes;  // SIZE commands expected
        int retrs;
    };
    // Case by case, with the 200 KiB file of 204800 bytes: listed as 204800, no SIZE is needed.
    // Listed as 204790 or 204810, the mismatch after arrival brings one SIZE. Cut after 64 KiB, it
    // takes two SIZEs, two RETRs and one REST.
    for (const Case& c : {Case{"as listed", data.size(), false, 0, 1},
                          Case{"grown since listed", data.size() - 10, false, 1, 1},
                          Case{"shrunk since listed", data.size() + 10, false, 1, 1},
                          Case{"cut with a 226", data.size(), true, 2, 2}}) {
        SCOPED_TRACE(c.name);
        FtpTestServer::Config config;
        config.logCommands = true;
        if (c.cut) {
            config.fault = Fault::CloseEarlyQuiet;
            config.afterBytes = 64 * 1024;
        }
        START_SERVER(config);
        ASSERT_TRUE(server_->WriteFile("a.bin", data));
        FtpConnection::Options options;
        options.retryPauseBase = std::chrono::milliseconds(10);
        auto connection = LoggedIn(options);
        server_->TakeCommands();
        HostResume resume;
        // listedSize is the size a listing gave for this file.
        resume.listedSize = c.listed;
        HostError error;
        ASSERT_TRUE(connection->ResumeGetFile("a.bin", Local("a.bin"), &resume, &error))
            << error.text.toStdString();
        EXPECT_TRUE(ReadLocal(Local("a.bin")) == data);
        const QStringList commands = server_->TakeCommands();
        SCOPED_TRACE(commands.join(' ').toStdString());
        EXPECT_EQ(commands.count("SIZE"), c.sizes);
        EXPECT_EQ(commands.count("RETR"), c.retrs);
        EXPECT_EQ(commands.count("REST"), c.cut ? 1 : 0);
        // The server is stopped so the next case starts from a clean command log.
        server_.reset();
    }
}

// Against a server that names no size when a download begins, the connections of a pool
// list a folder once when a few downloads from it have asked SIZE, and take its sizes from
// there; a file that changed since is asked about after it arrived.
TEST_F(FtpConnectionTest, DownloadsFromOneFolderShareOneListing) {
    FtpTestServer::Config config;
    config.logCommands = true;
    START_SERVER(config);
    ASSERT_TRUE(server_->MakeDirectory("d"));
    for (int i = 1; i <= 6; ++i) {
        ASSERT_TRUE(server_->WriteFile(QStringLiteral("d/f%1.bin").arg(i), RandomBytes(1000 + i)));
    }
    // sizes is declared before both connections, so it is destroyed after them and outlives their
    // shared use.
    ListedSizes sizes;
    auto first = LoggedIn();
    auto second = LoggedIn();
    first->ShareListedSizes(&sizes);
    second->ShareListedSizes(&sizes);
    server_->TakeCommands();
    struct Step {
        FtpConnection* connection;
        int file;
        int sizeCommands;
        int listings;
    };
    // The first download of a connection cannot know what the server does; the next two
    // count, and the third lists the folder for both connections.
    for (const Step& step :
         {Step{first.get(), 1, 1, 0}, Step{first.get(), 2, 1, 0}, Step{first.get(), 3, 1, 0},
          Step{first.get(), 4, 0, 1}, Step{second.get(), 5, 0, 0}, Step{first.get(), 6, 1, 0}}) {
        const QString name = QStringLiteral("d/f%1.bin").arg(step.file);
        SCOPED_TRACE(name.toStdString());
        if (step.file == 6) {
            // The file now holds 5000 bytes against its listed 1006, so the listed size disagrees
            // and SIZE is asked after arrival.
            ASSERT_TRUE(server_->WriteFile(name, RandomBytes(5000)));  // changed since listed
        }
        HostResume resume;
        HostError error;
        ASSERT_TRUE(step.connection->ResumeGetFile(name, Local("f.bin"), &resume, &error))
            << error.text.toStdString();
        EXPECT_TRUE(ReadLocal(Local("f.bin")) == server_->ReadFile(name));
        const QStringList commands = server_->TakeCommands();
        SCOPED_TRACE(commands.join(' ').toStdString());
        EXPECT_EQ(commands.count("SIZE"), step.sizeCommands);
        EXPECT_EQ(commands.count("MLSD") + commands.count("LIST"), step.listings);
    }
}

// "450 File busy": tried again; a server that refuses REST sends the file from the start,
// and the note says so.
TEST_F(FtpConnectionTest, ABusyReplyIsTriedAgainAndARefusedRestStartsOver) {
    const QByteArray data = RandomBytes(200 * 1024);
    FtpConnection::Options options;
    options.retryPauseBase = std::chrono::milliseconds(10);
    HostError error;
    {
        FtpTestServer::Config config;
        // The server answers the first RETR with 450.
        config.fault = Fault::BusyOnce;
        START_SERVER(config);
        ASSERT_TRUE(server_->WriteFile("a.bin", data));
        ASSERT_TRUE(LoggedIn(options)->GetFile("a.bin", Local("a.bin"), &error))
            << error.text.toStdString();
        EXPECT_TRUE(ReadLocal(Local("a.bin")) == data);
        // Exactly one busy reply was sent, and the retry that followed got the whole file.
        EXPECT_EQ(server_->TakeEvents("busy"), 1);
    }
    FtpTestServer::Config config;
    config.fault = Fault::RefuseRest;
    START_SERVER(config);
    ASSERT_TRUE(server_->WriteFile("a.bin", data));
    // The first 1000 bytes are already local, but the server refuses REST, so the whole file is
    // sent again.
    ASSERT_TRUE(WriteLocal(Local("a.bin"), data.left(1000)));
    HostResume resume;
    resume.fromTarget = true;
    ASSERT_TRUE(LoggedIn(options)->ResumeGetFile("a.bin", Local("a.bin"), &resume, &error))
        << error.code << " " << error.text.toStdString();
    EXPECT_TRUE(ReadLocal(Local("a.bin")) == data);
    // The note tells the caller the resume restarted because REST was refused.
    EXPECT_TRUE(resume.note.contains("REST")) << resume.note.toStdString();
}

}  // namespace

namespace {

// The file must be opened read-write for setFileTime, and false comes back if either step fails.
bool SetModified(const QString& path, const QDateTime& time) {
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(time, QFileDevice::FileModificationTime);
}

// A file's size and time: MDTM to the second where the server has it; where it has
// neither MDTM nor MLSD, the time its folder's LIST line gives, as finely as the line
// tells it (a recent file to the minute, an old one by its date).
TEST_F(FtpConnectionTest, AFileTimeComesFromMdtmOrElseFromTheListing) {
    // Three days ago is recent enough for a LIST line to show the time, to the minute, rather than
    // the year.
    const QDate recentDay = QDateTime::currentDateTimeUtc().date().addDays(-3);
    const QDateTime recent(recentDay, QTime(10, 42, 17), QTimeZone::utc());
    // A date years back lists with its date and year only, so only the day can be recovered.
    const QDateTime old(QDate(2003, 1, 5), QTime(12, 0), QTimeZone::utc());
    const struct {
        Fault fault;
        QDateTime recentSeen;
        qint64 recentPrecision;
        QDateTime oldSeen;
        qint64 oldPrecision;
    } cases[] = {
        {Fault::None, recent, 1, old, 1},
        {Fault::ListingOnly, QDateTime(recentDay, QTime(10, 42), QTimeZone::utc()), 60,
         QDateTime(QDate(2003, 1, 5), QTime(0, 0), QTimeZone::utc()), 24 * 60 * 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault == Fault::None ? "MDTM" : "listing only");
        FtpTestServer::Config config;
        config.fault = c.fault;
        START_SERVER(config);
        ASSERT_TRUE(server_->MakeDirectory("sub"));
        ASSERT_TRUE(server_->WriteFile("sub/recent.txt", "twelve bytes"));
        ASSERT_TRUE(server_->WriteFile("old.txt", "four"));
        ASSERT_TRUE(SetModified(server_->LocalPath("sub/recent.txt"), recent));
        ASSERT_TRUE(SetModified(server_->LocalPath("old.txt"), old));
        auto connection = LoggedIn();
        const QString folder = connection->CurrentDirectory();
        HostFileInfo info;
        HostError error;
        // An absolute path into a subfolder makes the listing fallback list sub, not the login
        // folder.
        ASSERT_TRUE(connection->FileInfo(folder + "/sub/recent.txt", &info, &error))
            << error.text.toStdString();
        EXPECT_EQ(info.size, 12);
        EXPECT_EQ(info.modified, c.recentSeen);
        EXPECT_EQ(info.precisionSeconds, c.recentPrecision);
        ASSERT_TRUE(connection->FileInfo("old.txt", &info, &error)) << error.text.toStdString();
        EXPECT_EQ(info.size, 4);
        EXPECT_EQ(info.modified, c.oldSeen);
        EXPECT_EQ(info.precisionSeconds, c.oldPrecision);
        // A missing file is reported as a failure, not as empty info.
        EXPECT_FALSE(connection->FileInfo(folder + "/missing.txt", &info, &error));
        server_.reset();
    }
}

}  // namespace
