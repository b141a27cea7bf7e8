/*
 * Tests Connect and CloseAll on an FtpWorkerContext against a local FTP test server, with settings
 * in a temporary store and every message captured by a ScriptedMessenger. Each test writes the
 * last server, user and password into the store, calls Connect, then checks the context's fields
 * (connected, connection, inServerCall, server, user name, password) and what the messenger
 * showed. Failures covered are a refused login, where the server's code 530 and text are shown but
 * never the password, a server nothing listens on, and a store with no server, which fails without
 * a message.
 */
#include <gtest/gtest.h>

#include "core/ftp/FtpConnection.h"
#include "core/settings/PasswordScrambler.h"
#include "core/worker/FtpWorkerContext.h"
#include "support/FtpTestServer.h"
#include "support/ScriptedMessenger.h"
#include "support/TempSettings.h"

namespace {

// The worker holds its connection through the protocol-free interface; these tests ask
// the FTP connection behind it which mode it settled on.
bool IsPassive(const HostConnection& connection) {
    // A dynamic_cast to a reference throws std::bad_cast if the connection is not an
    // FtpConnection.
    return dynamic_cast<const FtpConnection&>(connection).IsPassive();
}

class FtpWorkerContextTest : public ::testing::Test {
protected:
    // An ASSERT inside a helper only leaves the helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test.
    void StartServer(const QString& password = QString()) {
        FtpTestServer::Config config;
        config.password = password;
        QString whyNot;
        server_ = FtpTestServer::Start(config, &whyNot);
        ASSERT_TRUE(server_) << whyNot.toStdString();
    }
    // The password is stored encoded with PasswordScrambler, as the stored session normally is;
    // the license test writes its value unencoded.
    void StoreSession(const QString& server, const QString& user, const QString& password) {
        store().Write(Settings::LastServer, server);
        store().Write(Settings::LastUser, user);
        store().Write(Settings::LastPass, PasswordScrambler::EncodeForStore(password));
    }
    SettingsStore& store() { return settings_.Store(); }

    TempSettings settings_;
    ScriptedMessenger messenger_;
    FtpWorkerContext context_;
    std::unique_ptr<FtpTestServer> server_;
};

TEST_F(FtpWorkerContextTest, ConnectLogsInWithTheStoredSession) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    StoreSession(server_->ServerText(), server_->User(), server_->Password());
    EXPECT_TRUE(Connect(context_, store(), messenger_));
    EXPECT_TRUE(context_.connected);
    ASSERT_TRUE(context_.connection);
    EXPECT_TRUE(context_.connection->IsLoggedIn());
    // No PassiveMode setting was written, so the connection is not passive.
    EXPECT_FALSE(IsPassive(*context_.connection));
    EXPECT_FALSE(context_.inServerCall);
    EXPECT_EQ(context_.server, server_->ServerText());
    EXPECT_EQ(context_.password, server_->Password());
    // A successful connect shows no message.
    EXPECT_TRUE(messenger_.Texts().isEmpty());

    // CloseAll drops the connection and clears connected.
    CloseAll(context_);
    EXPECT_FALSE(context_.connected);
    EXPECT_FALSE(context_.connection);
}

TEST_F(FtpWorkerContextTest, ARefusedLoginShowsTheServersCodeAndText) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    StoreSession(server_->ServerText(), server_->User(), "wrong password");
    EXPECT_FALSE(Connect(context_, store(), messenger_));
    EXPECT_FALSE(context_.connected);
    EXPECT_FALSE(context_.connection);
    EXPECT_FALSE(context_.inServerCall);
    const auto shown = messenger_.Messages();
    ASSERT_EQ(shown.size(), 1u);
    // The message must start with the status header and code 530 and carry more after it, the
    // server's own text.
    EXPECT_TRUE(
        shown[0].text.startsWith(QStringLiteral("Status Update:\r\n\r\nCode:  530\r\n\r\n")))
        << shown[0].text.toStdString();
    EXPECT_GT(shown[0].text.size(),
              QStringLiteral("Status Update:\r\n\r\nCode:  530\r\n\r\n").size());
    // The refused password must not appear in what the user sees.
    EXPECT_FALSE(shown[0].text.contains(QStringLiteral("wrong password")));
    EXPECT_EQ(shown[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(shown[0].icon, MessageIcon::Exclamation);
}

TEST_F(FtpWorkerContextTest, AnUnreachableServerShowsTheTransportError) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    const QString text = server_->ServerText();
    // Resetting stops the server, so the connect attempt meets a closed port.
    server_.reset();  // nothing listens on that port any more
    StoreSession(text, "user", "password");
    EXPECT_FALSE(Connect(context_, store(), messenger_));
    ASSERT_EQ(messenger_.Texts().size(), 1);
    EXPECT_TRUE(
        messenger_.Texts()[0].startsWith(QStringLiteral("Status Update:\r\n\r\nCode:  7\r\n")))
        << messenger_.Texts()[0].toStdString();
}

TEST_F(FtpWorkerContextTest, NoStoredServerFailsSilently) {
    // The fresh store holds no server, so Connect fails and shows nothing.
    EXPECT_FALSE(Connect(context_, store(), messenger_));
    EXPECT_FALSE(context_.connected);
    EXPECT_FALSE(context_.inServerCall);
    EXPECT_TRUE(messenger_.Texts().isEmpty());
}

// The login fields come from the store only when "LastServer" differs from the
// context's server; otherwise the context keeps its own user name and password.
TEST_F(FtpWorkerContextTest, LoginFieldsReloadOnlyWhenTheServerChanged) {
    // First half: the context's server equals the stored one, so the stale stored password is
    // ignored and the context's own password logs in.
    ASSERT_NO_FATAL_FAILURE(StartServer());
    StoreSession(server_->ServerText(), server_->User(), "stale stored password");
    context_.server = server_->ServerText();
    context_.userName = server_->User();
    context_.password = server_->Password();
    EXPECT_TRUE(Connect(context_, store(), messenger_));
    EXPECT_EQ(context_.password, server_->Password());

    StoreSession(server_->ServerText(), server_->User(), server_->Password());
    // Second half: the context's server differs, so the user name and password are reloaded from
    // the store.
    context_.server = QStringLiteral("old.example");
    context_.userName = QStringLiteral("old user");
    context_.password = QStringLiteral("old password");
    EXPECT_TRUE(Connect(context_, store(), messenger_));
    EXPECT_EQ(context_.userName, server_->User());
    EXPECT_EQ(context_.password, server_->Password());
    EXPECT_TRUE(messenger_.Texts().isEmpty());
}

TEST_F(FtpWorkerContextTest, AStoredLicensePasswordReachesTheServerUnchanged) {
    // The value with the "[LICENSE]" prefix is written without EncodeForStore and still logs in,
    // so Connect passes such a value to the server as it stands.
    ASSERT_NO_FATAL_FAILURE(StartServer(QStringLiteral("[LICENSE]abc-123")));
    store().Write(Settings::LastServer, server_->ServerText());
    store().Write(Settings::LastUser, server_->User());
    store().Write(Settings::LastPass, QStringLiteral("[LICENSE]abc-123"));
    EXPECT_TRUE(Connect(context_, store(), messenger_))
        << messenger_.Texts().join("|").toStdString();
}

TEST_F(FtpWorkerContextTest, PassiveModeSettingMakesTheConnectionPassive) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    StoreSession(server_->ServerText(), server_->User(), server_->Password());
    // "ON" in PassiveMode makes Connect set passive mode.
    store().Write(Settings::PassiveMode, QStringLiteral("ON"));
    ASSERT_TRUE(Connect(context_, store(), messenger_));
    EXPECT_TRUE(IsPassive(*context_.connection));
    HostListing entries;
    // A listing of the root shows data transfers work in passive mode.
    EXPECT_TRUE(context_.connection->List("", &entries, nullptr));
}

}  // namespace
