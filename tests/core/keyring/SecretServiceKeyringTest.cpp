#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

#include "core/settings/PasswordScrambler.h"
#include "core/keyring/SecretServiceKeyring.h"
#include "core/settings/SessionPassword.h"
#include "core/settings/SettingsKeys.h"
#include "support/QStringPrinter.h"
#include "support/TempSettings.h"

// Runs on the private session bus of dbus-run-session (see CMakeLists.txt), which starts
// no service by itself: the fixture starts GNOME Keyring there, with a login keyring of
// its own, unlocked, in a temporary home.
namespace {

class SecretServiceKeyringTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            << "run under dbus-run-session";
        EXPECT_EQ(SecretServiceKeyring::Connect(), nullptr) << "no keyring before the daemon";
        StartDaemon();
        store().Write(Settings::LastServer, QStringLiteral("ftp.example.org"));
        store().Write(Settings::LastUser, QStringLiteral("anna"));
    }
    void TearDown() override { StopDaemon(); }

    void StartDaemon() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home_.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.path());
        daemon_.setProcessEnvironment(environment);
        daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The login keyring is created, and unlocked, with the password read from stdin.
        daemon_.start(QStringLiteral(GNOME_KEYRING_DAEMON),
                      {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                       QStringLiteral("--components=secrets")});
        ASSERT_TRUE(daemon_.waitForStarted(30000));
        daemon_.write("login password of the test");
        // No event loop runs here: the password goes out now, then the end of input.
        ASSERT_TRUE(daemon_.waitForBytesWritten(30000));
        daemon_.closeWriteChannel();
        const QDeadlineTimer deadline(60000);
        while (!(keyring_ = SecretServiceKeyring::Connect()) && !deadline.hasExpired()) {
            QThread::msleep(20);
        }
        ASSERT_NE(keyring_, nullptr) << "GNOME Keyring never answered on the session bus";
    }
    void StopDaemon() {
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            daemon_.waitForFinished(30000);
        }
    }

    SettingsStore& store() { return settings_.Store(); }
    QByteArray FileBytes() {
        QFile file(settings_.Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // What the daemon keeps, asked afresh (a new connection remembers nothing).
    QString InTheDaemon(const QString& server, const QString& user) {
        std::shared_ptr<SecretServiceKeyring> fresh = SecretServiceKeyring::Connect();
        QString password;
        if (!fresh || fresh->Find(server, user, &password) == Keyring::Found::Failed) {
            return QStringLiteral("(failed)");
        }
        return password;
    }

    QTemporaryDir home_;
    QProcess daemon_;
    std::shared_ptr<SecretServiceKeyring> keyring_;
    TempSettings settings_;
};

TEST_F(SecretServiceKeyringTest, PasswordsAreKeptFoundAndForgottenByServerAndUser) {
    EXPECT_TRUE(keyring_->Keep(QStringLiteral("ftp.example.org"), QStringLiteral("anna"),
                               QStringLiteral("pässwörd|1")));
    EXPECT_TRUE(keyring_->Keep(QStringLiteral("ftps://other:990"), QStringLiteral("anna"),
                               QStringLiteral("other")));
    EXPECT_EQ(InTheDaemon(QStringLiteral("ftp.example.org"), QStringLiteral("anna")),
              QStringLiteral("pässwörd|1"));
    EXPECT_EQ(InTheDaemon(QStringLiteral("ftp.example.org"), QStringLiteral("bob")), QString());
    EXPECT_TRUE(keyring_->Forget(QStringLiteral("ftp.example.org"), QStringLiteral("anna")));
    EXPECT_EQ(InTheDaemon(QStringLiteral("ftp.example.org"), QStringLiteral("anna")), QString());
    EXPECT_EQ(InTheDaemon(QStringLiteral("ftps://other:990"), QStringLiteral("anna")),
              QStringLiteral("other"));
}

// The first start that finds a keyring moves the scrambled password there; from then on
// the settings file holds none, whatever the session editor stores.
TEST_F(SecretServiceKeyringTest, TheStoredPasswordMovesIntoTheKeyringAndStaysOutOfTheFile) {
    store().Write(Settings::LastPass, PasswordScrambler::EncodeForStore("moved"));
    store().SetKeyring(keyring_);
    SessionPassword::MoveIntoKeyring(store());
    EXPECT_EQ(InTheDaemon(QStringLiteral("ftp.example.org"), QStringLiteral("anna")),
              QStringLiteral("moved"));
    EXPECT_TRUE(store().ReadSaved(Settings::LastPass).isEmpty());
    EXPECT_EQ(SessionPassword::Read(store()), QStringLiteral("moved"));

    SessionPassword::Write(store(), QStringLiteral("edited"));
    EXPECT_EQ(InTheDaemon(QStringLiteral("ftp.example.org"), QStringLiteral("anna")),
              QStringLiteral("edited"));
    for (const char* password : {"moved", "edited"}) {
        EXPECT_FALSE(FileBytes().contains(password)) << password;
        EXPECT_FALSE(FileBytes().contains(PasswordScrambler::EncodeForStore(password).toUtf8()))
            << password;
    }
}

// A keyring that goes away (the daemon ends) fails its writes: the password then stays in
// the settings file, scrambled, and nothing is lost.
TEST_F(SecretServiceKeyringTest, AFailedKeyringKeepsThePasswordInTheFile) {
    store().SetKeyring(keyring_);
    StopDaemon();
    SessionPassword::Write(store(), QStringLiteral("safe"));
    EXPECT_EQ(store().ReadSaved(Settings::LastPass), PasswordScrambler::EncodeForStore("safe"));
    EXPECT_EQ(SessionPassword::Read(store()), QStringLiteral("safe"));

    store().Write(Settings::LastPass, PasswordScrambler::EncodeForStore("still here"));
    SessionPassword::MoveIntoKeyring(store());
    EXPECT_EQ(store().ReadSaved(Settings::LastPass),
              PasswordScrambler::EncodeForStore("still here"));
    EXPECT_EQ(SecretServiceKeyring::Connect(), nullptr);
}

}  // namespace
