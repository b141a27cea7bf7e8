#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

#include <unistd.h>

#include "core/ftp/CertificateTrust.h"
#include "core/ftp/FtpConnection.h"
#include "core/ftp/FtpTls.h"
#include "core/ftp/TlsServers.h"
#include "core/settings/PasswordScrambler.h"
#include "core/worker/FtpWorkerContext.h"
#include "support/FtpTestServer.h"
#include "support/LocalFiles.h"
#include "support/RandomBytes.h"
#include "support/ScopedEnvironment.h"
#include "support/ScriptedMessenger.h"
#include "support/TempSettings.h"

namespace {

using Kind = FtpTestServer::Kind;
using Tls = FtpTestServer::Tls;

class FtpTlsTest : public ::testing::Test {
protected:
    // Starts the server, or skips the test when vsftpd cannot run here (not root).
    bool Start(Kind kind, Tls tls, const QString& certificateName = QStringLiteral("127.0.0.1")) {
        FtpTestServer::Config config;
        config.kind = kind;
        config.tls = tls;
        config.certificateName = certificateName;
        QString whyNot;
        server_ = FtpTestServer::Start(config, &whyNot);
        if (!server_ && kind == Kind::Vsftpd && ::geteuid() != 0) {
            return false;
        }
        if (!server_ && kind == Kind::Proftpd &&
            (::geteuid() != 0 || whyNot.contains(QLatin1String("not unpacked")))) {
            std::cerr << "proftpd skipped: " << whyNot.toStdString() << "\n";
            return false;
        }
        EXPECT_TRUE(server_) << whyNot.toStdString();
        return server_ != nullptr;
    }
    // Starts a pyftpdlib server with config.
    bool StartWith(const FtpTestServer::Config& config) {
        QString whyNot;
        server_ = FtpTestServer::Start(config, &whyNot);
        EXPECT_TRUE(server_) << whyNot.toStdString();
        return server_ != nullptr;
    }
    QString Text(const char* scheme) const {
        return QString::fromLatin1(scheme) + server_->ServerText();
    }
    // A connection whose owner answers every certificate question with trust, and keeps
    // what it was shown.
    std::unique_ptr<FtpConnection> Trusting(const QString& serverText, bool answer = true,
                                            const QByteArray& known = {}) {
        FtpConnection::Options options;
        options.knownCertificate = [known](const QString&, int) { return known; };
        options.tls12Learned = [this] { ++tls12Learned_; };
        options.trustCertificate = [this, answer](const ServerCertificate& certificate) {
            shown_.push_back(certificate);
            return answer;
        };
        return std::make_unique<FtpConnection>(serverText, server_->User(), server_->Password(),
                                               options);
    }
    // Logs in and lists the login folder on a new trusting connection; returns how many
    // certificate questions that took.
    size_t QuestionsToLogInAndList(const QByteArray& known = {}) {
        shown_.clear();
        auto connection = Trusting(server_->ServerText(), true, known);
        HostError error;
        EXPECT_TRUE(connection->Login(&error)) << error.text.toStdString();
        HostListing entries;
        EXPECT_TRUE(connection->List("", &entries, &error)) << error.text.toStdString();
        return shown_.size();
    }

    std::unique_ptr<FtpTestServer> server_;
    std::vector<ServerCertificate> shown_;
    int tls12Learned_ = 0;
    QTemporaryDir local_;
};

struct Case {
    Kind kind;
    Tls tls;
    const char* scheme;  // prefix of the server text
};

// Every server here refuses a login and data connections in clear, so a working session
// is one over TLS; vsftpd and proftpd also refuse data connections that do not resume the
// control connection's TLS session.
TEST_F(FtpTlsTest, LogsInListsAndMovesFilesOverTls) {
    const Case cases[] = {
        {Kind::Pyftpdlib, Tls::Required, ""},        {Kind::Pyftpdlib, Tls::Required, "ftpes://"},
        {Kind::Pyftpdlib, Tls::Implicit, "ftps://"}, {Kind::Vsftpd, Tls::Offered, ""},
        {Kind::Vsftpd, Tls::Implicit, "ftps://"},    {Kind::Proftpd, Tls::Required, ""},
        {Kind::Proftpd, Tls::Implicit, "ftps://"},
    };
    const QByteArray data = RandomBytes(3 * 1024 * 1024 + 17);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(FtpTestServer::KindName(c.kind)) + " " + c.scheme);
        if (!Start(c.kind, c.tls)) {
            continue;  // vsftpd without root
        }
        shown_.clear();
        tls12Learned_ = 0;
        ASSERT_TRUE(server_->WriteFile("down.bin", data));
        for (const int round : {1, 2}) {
            auto connection = Trusting(Text(c.scheme));
            HostError error;
            ASSERT_TRUE(connection->Login(&error)) << error.code << " " << error.text.toStdString();
            // Active data connections cannot carry TLS through NAT (nor through libcurl 7.88).
            EXPECT_TRUE(connection->IsPassive());
            HostListing entries;
            ASSERT_TRUE(connection->List("", &entries, &error)) << error.text.toStdString();
            ASSERT_EQ(entries.size(), round == 1 ? 1u : 3u);
            ASSERT_TRUE(connection->GetFile("down.bin", local_.filePath("down.bin"), &error))
                << error.code << " " << error.text.toStdString();
            EXPECT_EQ(ReadLocal(local_.filePath("down.bin")), data);
            ASSERT_TRUE(WriteLocal(local_.filePath("up.bin"), data));
            ASSERT_TRUE(connection->PutFile(local_.filePath("up.bin"), "up.bin", &error))
                << error.code << " " << error.text.toStdString();
            EXPECT_EQ(server_->ReadFile("up.bin"), data);
            // Data connections after an upload: proftpd checks that each resumes the control
            // connection's TLS session, which TLS 1.3 makes easy to get wrong.
            ASSERT_TRUE(connection->List("", &entries, &error)) << error.text.toStdString();
            EXPECT_EQ(entries.size(), round == 1 ? 2u : 3u);
            ASSERT_TRUE(connection->PutFile(local_.filePath("up.bin"), "up2.bin", &error))
                << error.code << " " << error.text.toStdString();
            ASSERT_TRUE(connection->GetFile("up2.bin", local_.filePath("back.bin"), &error))
                << error.code << " " << error.text.toStdString();
            EXPECT_EQ(ReadLocal(local_.filePath("back.bin")), data);
        }
        // proftpd, and only proftpd, refuses the resumed TLS 1.3 data connections: it is
        // given TLS 1.2 instead.
        EXPECT_EQ(tls12Learned_ > 0, c.kind == Kind::Proftpd);
        // One question per connection, about the server's own certificate.
        ASSERT_EQ(shown_.size(), 2u);
        const ServerCertificate& seen = shown_.front();
        EXPECT_EQ(seen.host, server_->Host());
        EXPECT_EQ(seen.port, server_->Port());
        EXPECT_EQ(seen.sha256, server_->CertificateDigest());
        EXPECT_TRUE(seen.subject.contains("CN=127.0.0.1")) << seen.subject.toStdString();
        EXPECT_EQ(seen.issuer, seen.subject);
        EXPECT_LT(seen.notBefore, QDateTime::currentDateTimeUtc());
        EXPECT_GT(seen.notAfter, QDateTime::currentDateTimeUtc());
        EXPECT_EQ(
            seen.problems,
            QStringList{"It is self-signed: no authority this system trusts vouches for it."});
    }
}

TEST_F(FtpTlsTest, APlainServerNameUsesTlsWhenOfferedAndPlainFtpOtherwise) {
    ASSERT_TRUE(Start(Kind::Pyftpdlib, Tls::Offered));
    HostError error;
    ASSERT_TRUE(Trusting(server_->ServerText())->Login(&error)) << error.text.toStdString();
    EXPECT_EQ(shown_.size(), 1u);
    EXPECT_FALSE(server_->HasPrinted("clear-login"));

    ASSERT_TRUE(Start(Kind::Pyftpdlib, Tls::None));
    shown_.clear();
    ASSERT_TRUE(Trusting(server_->ServerText())->Login(&error)) << error.text.toStdString();
    EXPECT_TRUE(shown_.empty());

    // ftpes:// insists: nothing of the login goes out to a server without TLS.
    auto required = Trusting(Text("ftpes://"));
    EXPECT_FALSE(required->Login(&error));
    EXPECT_EQ(error.code, CURLE_USE_SSL_FAILED);
    EXPECT_EQ(error.text,
              "The server does not offer TLS, which the server name (ftpes://) asks "
              "for; the login was not sent.");
}

// Refusing the certificate, or having nobody to ask, ends the login before the user name
// is sent; so does a server that agrees to TLS and then fails the handshake. Nothing is
// ever retried in clear.
TEST_F(FtpTlsTest, NoLoginGoesOutInClearWhenTlsIsRefusedOrFails) {
    ASSERT_TRUE(Start(Kind::Pyftpdlib, Tls::Offered));
    HostError error;
    EXPECT_FALSE(Trusting(server_->ServerText(), false)->Login(&error));
    EXPECT_EQ(error.code, CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_EQ(error.text, "The server's certificate was not trusted, so the login was not sent.");
    EXPECT_EQ(shown_.size(), 1u);

    FtpConnection nobodyToAsk(server_->ServerText(), server_->User(), server_->Password());
    EXPECT_FALSE(nobodyToAsk.Login(&error));
    EXPECT_EQ(error.code, CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_FALSE(server_->HasPrinted("clear-login"));

    ASSERT_TRUE(Start(Kind::Pyftpdlib, Tls::Broken));
    auto broken = Trusting(server_->ServerText());
    EXPECT_FALSE(broken->Login(&error));
    EXPECT_EQ(error.kind, HostErrorKind::Transport);
    HostListing entries;
    EXPECT_FALSE(broken->List("", &entries, &error));
    EXPECT_TRUE(server_->HasPrinted("broken-handshake"));
    EXPECT_FALSE(server_->HasPrinted("clear-login"));
}

// A server that takes AUTH TLS but refuses PROT P would get file data in clear: the login
// fails instead, in words that say the login itself went out over TLS.
TEST_F(FtpTlsTest, AServerThatRefusesToProtectDataFailsTheLogin) {
    FtpTestServer::Config config;
    config.tls = Tls::Offered;
    config.fault = FtpTestServer::Fault::RefuseProt;
    ASSERT_TRUE(StartWith(config));
    ASSERT_TRUE(server_->WriteFile("a.txt", "data"));
    for (const char* scheme : {"", "ftpes://"}) {
        SCOPED_TRACE(scheme);
        auto connection = Trusting(Text(scheme));
        HostError error;
        EXPECT_FALSE(connection->Login(&error));
        EXPECT_EQ(error.code, CURLE_USE_SSL_FAILED);
        EXPECT_EQ(error.text,
                  "The server accepted TLS for the login, which went out protected, but "
                  "refused it for file data (PROT P); nothing was transferred.");
        EXPECT_FALSE(connection->GetFile("a.txt", local_.filePath("a.txt"), &error));
        EXPECT_FALSE(QFile::exists(local_.filePath("a.txt")));
    }
    EXPECT_TRUE(server_->HasPrinted("prot-refused"));
    EXPECT_FALSE(server_->HasPrinted("clear-login"));
}

// Without a size announced, only TLS's closing notice tells a whole download from one cut
// short between the server and us: a stream that ends without it is a failed download, and
// the file that was there stays as it was.
TEST_F(FtpTlsTest, ADownloadWhoseTlsStreamEndsWithoutItsClosingNoticeIsNotKept) {
    FtpTestServer::Config config;
    config.tls = Tls::Required;
    config.fault = FtpTestServer::Fault::TruncateTls;
    config.afterBytes = 1'000'000;
    ASSERT_TRUE(StartWith(config));
    const QByteArray whole = RandomBytes(500'000);
    ASSERT_TRUE(server_->WriteFile("whole.bin", whole));
    ASSERT_TRUE(server_->WriteFile("cut.bin", RandomBytes(2'000'000)));
    auto connection = Trusting(server_->ServerText());
    HostError error;
    ASSERT_TRUE(connection->GetFile("whole.bin", local_.filePath("whole.bin"), &error))
        << error.text.toStdString();
    EXPECT_EQ(ReadLocal(local_.filePath("whole.bin")), whole);

    ASSERT_TRUE(WriteLocal(local_.filePath("cut.bin"), "the old file"));
    EXPECT_FALSE(connection->GetFile("cut.bin", local_.filePath("cut.bin"), &error));
    EXPECT_TRUE(server_->HasPrinted("truncated"));
    EXPECT_EQ(error.code, CURLE_PARTIAL_FILE);
    EXPECT_TRUE(error.text.contains("without TLS's closing notice")) << error.text.toStdString();
    EXPECT_EQ(ReadLocal(local_.filePath("cut.bin")), "the old file");
}

// Trusting a certificate issued for another name trusts that certificate, not any other:
// the connection keeps to it through later logins and asks nothing more.
TEST_F(FtpTlsTest, ATrustedCertificateForAnotherNameHoldsForTheConnection) {
    ASSERT_TRUE(Start(Kind::Pyftpdlib, Tls::Required, "ftp.other.example"));
    auto connection = Trusting(server_->ServerText());
    HostError error;
    ASSERT_TRUE(connection->Login(&error)) << error.text.toStdString();
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_TRUE(shown_[0].problems.contains("It was issued for another name than 127.0.0.1."));
    connection->Close();
    ASSERT_TRUE(connection->Login(&error)) << error.text.toStdString();
    HostListing entries;
    EXPECT_TRUE(connection->List("", &entries, &error)) << error.text.toStdString();
    EXPECT_EQ(shown_.size(), 1u);
}

// A certificate trusted earlier passes the first handshake without a question; any
// other still meets the ordinary check and is put to the owner with its own problems.
TEST_F(FtpTlsTest, ACertificateKnownBeforehandPassesWithoutAQuestion) {
    ASSERT_TRUE(Start(Kind::Pyftpdlib, Tls::Required));
    const struct {
        QByteArray known;
        size_t questions;
    } cases[] = {{server_->CertificateDigest(), 0}, {QByteArray(32, '\x5a'), 1}};
    for (const auto& c : cases) {
        ASSERT_EQ(QuestionsToLogInAndList(c.known), c.questions);
        if (c.questions > 0) {
            EXPECT_EQ(
                shown_[0].problems,
                QStringList{"It is self-signed: no authority this system trusts vouches for it."});
        }
    }
}

// What the system's authorities vouch for passes without a question. The authorities are
// read once for all connections, and read anew when the bundle changes.
TEST_F(FtpTlsTest, TheSystemsAuthoritiesVouchWithoutAQuestion) {
    ASSERT_TRUE(Start(Kind::Pyftpdlib, Tls::Required));
    const QString bundle = local_.filePath("authorities.pem");
    const ScopedEnvironment inUse("SSL_CERT_FILE", QFile::encodeName(bundle));
    const QByteArray certificate = ReadLocal(server_->CertificatePath());
    ASSERT_NE(certificate, "<missing>");
    const struct {
        QByteArray contents;
        size_t questions;
    } cases[] = {{QByteArray(), 1}, {certificate, 0}};
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteLocal(bundle, c.contents));
        EXPECT_EQ(QuestionsToLogInAndList(), c.questions);
    }
}

// A certificate signed by an authority the system trusts passes without a question; one
// from the same authority for another name than the server's is put to the user.
TEST_F(FtpTlsTest, ACertificateFromATrustedAuthorityPassesOnlyForItsName) {
    const struct {
        const char* name;
        size_t questions;
    } cases[] = {{"127.0.0.1", 0}, {"ftp.other.example", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FtpTestServer::Config config;
        config.tls = Tls::Required;
        config.certificateName = QString::fromLatin1(c.name);
        config.signedByTestAuthority = true;
        ASSERT_TRUE(StartWith(config));
        const ScopedEnvironment authorities("SSL_CERT_FILE",
                                            QFile::encodeName(server_->AuthorityPath()));
        ASSERT_EQ(QuestionsToLogInAndList(), c.questions);
        if (c.questions > 0) {
            EXPECT_EQ(shown_[0].problems,
                      QStringList{"It was issued for another name than 127.0.0.1."});
            EXPECT_TRUE(shown_[0].issuer.contains("CN=Ostrel test authority"))
                << shown_[0].issuer.toStdString();
        }
    }
}

// The worker's login: the question goes through the messenger, "always" is kept in the
// settings per server, a changed certificate is shown as a change with both
// fingerprints, and a refusal is reported as the failed login it is.
class WorkerTlsTest : public FtpTlsTest {
protected:
    void StoreSession() {
        store().Write(Settings::LastServer, server_->ServerText());
        store().Write(Settings::LastUser, server_->User());
        store().Write(Settings::LastPass, PasswordScrambler::EncodeForStore(server_->Password()));
    }
    SettingsStore& store() { return settings_.Store(); }
    QString StoredFingerprint() {
        return store().ReadString(Settings::kTrustedCertificatesSection,
                                  CertificateTrust::Key(server_->Host(), server_->Port()), "");
    }

    TempSettings settings_;
    FtpWorkerContext context_;
};

TEST_F(WorkerTlsTest, TheTrustQuestionAnsweredEachWay) {
    ASSERT_TRUE(Start(Kind::Pyftpdlib, Tls::Required));
    StoreSession();
    {
        ScriptedMessenger messenger;
        messenger.ScriptTrust({TrustAnswer::No});
        EXPECT_FALSE(Connect(context_, store(), messenger));
        ASSERT_EQ(messenger.TrustQuestions().size(), 1);
        EXPECT_EQ(messenger.Texts(),
                  QStringList{"Status Update:\r\n\r\nCode:  60\r\n\r\nThe server's "
                              "certificate was not trusted, so the login was not sent."});
        EXPECT_TRUE(StoredFingerprint().isEmpty());
    }
    {
        // Once: this messenger (this run of Ostrel) does not ask again; nothing is stored.
        ScriptedMessenger messenger;
        messenger.ScriptTrust({TrustAnswer::Once});
        EXPECT_TRUE(Connect(context_, store(), messenger));
        EXPECT_TRUE(Connect(context_, store(), messenger));
        EXPECT_EQ(messenger.TrustQuestions().size(), 1);
        EXPECT_TRUE(messenger.Texts().isEmpty());
        EXPECT_TRUE(StoredFingerprint().isEmpty());
    }
    {
        // Always: kept in the settings, so a later run asks nothing.
        ScriptedMessenger messenger;
        messenger.ScriptTrust({TrustAnswer::Always});
        EXPECT_TRUE(Connect(context_, store(), messenger));
        EXPECT_EQ(StoredFingerprint(), server_->CertificateDigest().toHex());
        ScriptedMessenger nextRun;
        EXPECT_TRUE(Connect(context_, store(), nextRun));
        EXPECT_TRUE(nextRun.TrustQuestions().isEmpty());
        HostListing entries;
        HostError error;
        EXPECT_TRUE(context_.connection->List("", &entries, &error)) << error.text.toStdString();
    }
}

TEST_F(WorkerTlsTest, AChangedCertificateIsShownAsAChange) {
    ASSERT_TRUE(Start(Kind::Pyftpdlib, Tls::Required));
    StoreSession();
    const QByteArray old(32, '\x5a');
    store().WriteString(Settings::kTrustedCertificatesSection,
                        CertificateTrust::Key(server_->Host(), server_->Port()),
                        QString::fromLatin1(old.toHex()));
    ScriptedMessenger messenger;
    messenger.ScriptTrust({TrustAnswer::No});
    EXPECT_FALSE(Connect(context_, store(), messenger));
    ASSERT_EQ(messenger.TrustQuestions().size(), 1);
    const QString question = messenger.TrustQuestions().front();
    const QString server = server_->ServerText();
    EXPECT_TRUE(question.startsWith(
        QStringLiteral("The certificate of %1 has CHANGED since you chose to trust it always.")
            .arg(server)))
        << question.toStdString();
    EXPECT_TRUE(question.contains("Trusted SHA-256 fingerprint:\r\n" + FingerprintText(old)));
    EXPECT_TRUE(question.contains("New SHA-256 fingerprint:\r\n" +
                                  FingerprintText(server_->CertificateDigest())));
    // Refused: the old one stays what is trusted.
    EXPECT_EQ(StoredFingerprint(), old.toHex());

    messenger.ScriptTrust({TrustAnswer::Always});
    EXPECT_TRUE(Connect(context_, store(), messenger));
    EXPECT_EQ(StoredFingerprint(), server_->CertificateDigest().toHex());
}

}  // namespace

namespace {

// A server that completed AUTH TLS once must speak TLS from then on: the settings keep it
// at once, and a later login to it that finds no TLS sends nothing before the user chose.
TEST_F(WorkerTlsTest, AServerThatSpokeTlsIsRememberedAtOnce) {
    ASSERT_TRUE(Start(Kind::Pyftpdlib, Tls::Offered));
    StoreSession();
    EXPECT_FALSE(TlsServers::IsRemembered(store(), server_->Host(), server_->Port()));
    ScriptedMessenger messenger;
    messenger.ScriptTrust({TrustAnswer::Once});
    ASSERT_TRUE(Connect(context_, store(), messenger));
    EXPECT_EQ(store().ReadString(Settings::kTlsServersSection,
                                 CertificateTrust::Key(server_->Host(), server_->Port()), ""),
              "ON");
    EXPECT_TRUE(context_.connection->IsProtected());
}

TEST_F(WorkerTlsTest, AServerThatNoLongerOffersTlsGetsNothingUnlessTheUserChooses) {
    const struct {
        const char* what;
        Tls tls;
        bool byCertificate;  // remembered through a certificate trusted always
    } cases[] = {
        {"AUTH TLS refused", Tls::None, false},
        {"AUTH TLS refused, certificate trusted always", Tls::None, true},
        {"234, then plain text", Tls::PlainAfterAuth, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Start(Kind::Pyftpdlib, c.tls));
        StoreSession();
        if (c.byCertificate) {
            store().WriteString(Settings::kTrustedCertificatesSection,
                                CertificateTrust::Key(server_->Host(), server_->Port()),
                                QString(64, QLatin1Char('5')));
        } else {
            TlsServers::Remember(store(), server_->Host(), server_->Port());
        }
        const QString question = TlsServers::QuestionText(server_->Host(), server_->Port());
        {
            // "Don't Connect", the default and Escape's answer, and all a messenger that
            // cannot ask gives.
            ScriptedMessenger messenger;
            EXPECT_FALSE(Connect(context_, store(), messenger));
            EXPECT_EQ(messenger.WithoutTlsQuestions(), QStringList{question});
            ASSERT_EQ(messenger.Texts().size(), 1);
            EXPECT_TRUE(messenger.Texts()[0].contains("offered TLS before and does not now"))
                << messenger.Texts()[0].toStdString();
            EXPECT_FALSE(server_->HasPrinted("user"));
            EXPECT_TRUE(TlsServers::IsRemembered(store(), server_->Host(), server_->Port()));
        }
        {
            ScriptedMessenger messenger;
            messenger.ScriptWithoutTls({true});
            EXPECT_TRUE(Connect(context_, store(), messenger));
            EXPECT_EQ(messenger.WithoutTlsQuestions().size(), 1);
            EXPECT_TRUE(server_->HasPrinted("user"));
            EXPECT_FALSE(context_.connection->IsProtected());
            EXPECT_FALSE(TlsServers::IsRemembered(store(), server_->Host(), server_->Port()));
        }
    }
    // A connection whose owner cannot ask fails the login.
    FtpConnection::Options options;
    options.tlsRemembered = [] { return true; };
    FtpConnection alone(server_->ServerText(), server_->User(), server_->Password(), options);
    HostError error;
    EXPECT_FALSE(alone.Login(&error));
    EXPECT_EQ(error.code, CURLE_USE_SSL_FAILED);
}

}  // namespace
