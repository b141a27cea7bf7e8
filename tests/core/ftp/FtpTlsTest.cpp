#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include "core/ftp/CertificateTrust.h"
#include "core/ftp/FtpConnection.h"
#include "core/ftp/FtpTls.h"
#include "core/settings/PasswordScrambler.h"
#include "core/worker/FtpWorkerContext.h"
#include "support/FtpTestServer.h"
#include "support/LocalFiles.h"
#include "support/ScriptedMessenger.h"
#include "support/TempSettings.h"

namespace {

using Kind = FtpTestServer::Kind;
using Tls = FtpTestServer::Tls;

QByteArray RandomBytes(qsizetype size) {
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator(4217);
    generator.fillRange(reinterpret_cast<quint32*>(data.data()), size / 4);
    return data;
}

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
    QTemporaryDir local_;
};

struct Case {
    Kind kind;
    Tls tls;
    const char* scheme;  // prefix of the server text
};

// Every server here refuses a login and data connections in clear, so a working session
// is one over TLS; vsftpd also refuses data connections that do not resume the control
// connection's TLS session.
TEST_F(FtpTlsTest, LogsInListsAndMovesFilesOverTls) {
    const Case cases[] = {
        {Kind::Pyftpdlib, Tls::Required, ""},        {Kind::Pyftpdlib, Tls::Required, "ftpes://"},
        {Kind::Pyftpdlib, Tls::Implicit, "ftps://"}, {Kind::Vsftpd, Tls::Offered, ""},
        {Kind::Vsftpd, Tls::Implicit, "ftps://"},
    };
    const QByteArray data = RandomBytes(3 * 1024 * 1024 + 17);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(FtpTestServer::KindName(c.kind)) + " " + c.scheme);
        if (!Start(c.kind, c.tls)) {
            continue;  // vsftpd without root
        }
        shown_.clear();
        ASSERT_TRUE(server_->WriteFile("down.bin", data));
        for (const int round : {1, 2}) {
            auto connection = Trusting(Text(c.scheme));
            HostError error;
            ASSERT_TRUE(connection->Login(&error)) << error.code << " " << error.text.toStdString();
            // Active data connections cannot carry TLS through NAT (nor through libcurl 7.88).
            EXPECT_TRUE(connection->IsPassive());
            HostListing entries;
            ASSERT_TRUE(connection->List("", &entries, &error)) << error.text.toStdString();
            ASSERT_EQ(entries.size(), static_cast<size_t>(round));
            ASSERT_TRUE(connection->GetFile("down.bin", local_.filePath("down.bin"), &error))
                << error.code << " " << error.text.toStdString();
            EXPECT_EQ(ReadLocal(local_.filePath("down.bin")), data);
            ASSERT_TRUE(WriteLocal(local_.filePath("up.bin"), data));
            ASSERT_TRUE(connection->PutFile(local_.filePath("up.bin"), "up.bin", &error))
                << error.code << " " << error.text.toStdString();
            EXPECT_EQ(server_->ReadFile("up.bin"), data);
        }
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
    // The process's own setting comes back afterwards, whatever happens here.
    struct Bundle {
        explicit Bundle(const QString& path)
            : wasSet(qEnvironmentVariableIsSet("SSL_CERT_FILE")), was(qgetenv("SSL_CERT_FILE")) {
            qputenv("SSL_CERT_FILE", QFile::encodeName(path));
        }
        ~Bundle() { wasSet ? qputenv("SSL_CERT_FILE", was) : qunsetenv("SSL_CERT_FILE"); }
        const bool wasSet;
        const QByteArray was;
    } inUse(bundle);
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
