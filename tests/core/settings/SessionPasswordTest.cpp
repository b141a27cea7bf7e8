/*
 * Checks where the session password is stored. Without a keyring, or when the keyring fails, it
 * goes into the settings file in scrambled form. With a working keyring it is kept under the
 * (server, user) pair and the file's copy is left empty. MemoryKeyring is a map on that pair, and
 * its failing flag makes each call fail. The fixture writes LastServer and LastUser before every
 * test, because they name the keyring entry. Session files get the scrambled form in every case
 * tested, and a password kept for this run is read but not saved.
 */
#include <QFile>

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "core/settings/PasswordScrambler.h"
#include "core/settings/Keyring.h"
#include "core/settings/SessionPassword.h"
#include "core/settings/SettingsKeys.h"
#include "support/QStringPrinter.h"
#include "support/TempSettings.h"

namespace {

// A keyring in memory that can be made to fail, as a locked or vanished one does.
class MemoryKeyring : public Keyring {
public:
    // While failing is set, Find reports Failed before looking. Otherwise it returns Yes and
    // writes out the password, or No and leaves the password untouched.
    Found Find(const QString& server, const QString& user, QString* password) override {
        if (failing) {
            return Found::Failed;
        }
        const auto it = kept.find({server, user});
        if (it == kept.end()) {
            return Found::No;
        }
        *password = it->second;
        return Found::Yes;
    }
    // While failing is set, Keep and Forget change nothing and return false.
    bool Keep(const QString& server, const QString& user, const QString& password) override {
        if (!failing) {
            kept[{server, user}] = password;
        }
        return !failing;
    }
    bool Forget(const QString& server, const QString& user) override {
        if (!failing) {
            kept.erase({server, user});
        }
        return !failing;
    }

    bool failing = false;
    std::map<std::pair<QString, QString>, QString> kept;
};

class SessionPasswordTest : public ::testing::Test {
protected:
    void SetUp() override {
        store().Write(Settings::LastServer, QStringLiteral("ftp.example.org"));
        store().Write(Settings::LastUser, QStringLiteral("anna"));
    }
    SettingsStore& store() { return settings_.Store(); }
    // The store uses the keyring only after this call, so tests that never call it run without
    // one.
    void UseKeyring() { store().SetKeyring(keyring_); }
    // Reads the settings file on disk, so a test can check what was actually saved rather than
    // what the store returns. A file that cannot be opened gives empty bytes.
    QByteArray FileBytes() {
        QFile file(settings_.Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Gives "(none)" for a missing entry, so an absent entry is not mistaken for an empty
    // password.
    QString Kept(const char* server = "ftp.example.org", const char* user = "anna") {
        const auto it = keyring_->kept.find({QString::fromUtf8(server), QString::fromUtf8(user)});
        return it == keyring_->kept.end() ? QStringLiteral("(none)") : it->second;
    }

    TempSettings settings_;
    std::shared_ptr<MemoryKeyring> keyring_ = std::make_shared<MemoryKeyring>();
};

TEST_F(SessionPasswordTest, WithoutAKeyringTheFileKeepsTheScrambledPassword) {
    SessionPassword::Write(store(), QStringLiteral("s3cret"));
    EXPECT_EQ(store().Read(Settings::LastPass), PasswordScrambler::EncodeForStore("s3cret"));
    EXPECT_EQ(SessionPassword::Read(store()), QStringLiteral("s3cret"));
    EXPECT_EQ(SessionPassword::ForSessionFile(store()), PasswordScrambler::EncodeForStore("s3cret"));
}

TEST_F(SessionPasswordTest, AWorkingKeyringKeepsThePasswordAndTheFileNone) {
    UseKeyring();
    SessionPassword::Write(store(), QStringLiteral("s3cret"));
    EXPECT_EQ(Kept(), QStringLiteral("s3cret"));
    EXPECT_TRUE(store().ReadSaved(Settings::LastPass).isEmpty());
    EXPECT_FALSE(FileBytes().contains(PasswordScrambler::EncodeForStore("s3cret").toUtf8()));
    EXPECT_FALSE(FileBytes().contains("s3cret"));
    EXPECT_EQ(SessionPassword::Read(store()), QStringLiteral("s3cret"));
    // Session files still carry it, scrambled, as their format has it.
    EXPECT_EQ(SessionPassword::ForSessionFile(store()), PasswordScrambler::EncodeForStore("s3cret"));

    // Each account has its own; an emptied password is taken out of the keyring.
    store().Write(Settings::LastUser, QStringLiteral("bob"));
    // The pair with user bob names a different keyring entry, and none exists yet, so the password
    // reads as empty.
    EXPECT_EQ(SessionPassword::Read(store()), QString());
    SessionPassword::Write(store(), QStringLiteral("b0b"));
    store().Write(Settings::LastUser, QStringLiteral("anna"));
    EXPECT_EQ(SessionPassword::Read(store()), QStringLiteral("s3cret"));
    // An empty password removes anna's entry, while bob's entry stays.
    SessionPassword::Write(store(), QString());
    EXPECT_EQ(Kept(), QStringLiteral("(none)"));
    EXPECT_EQ(Kept("ftp.example.org", "bob"), QStringLiteral("b0b"));
}

TEST_F(SessionPasswordTest, AFailedKeyringWriteLeavesThePasswordInTheFile) {
    UseKeyring();
    keyring_->failing = true;
    // Because the keyring fails, Write falls back to the scrambled form in the file, so the
    // password is not lost.
    SessionPassword::Write(store(), QStringLiteral("s3cret"));
    EXPECT_EQ(store().ReadSaved(Settings::LastPass), PasswordScrambler::EncodeForStore("s3cret"));
    EXPECT_EQ(SessionPassword::Read(store()), QStringLiteral("s3cret"));
}

TEST_F(SessionPasswordTest, TheFilesPasswordMovesOnlyOnceTheKeyringHasIt) {
    store().Write(Settings::LastPass, PasswordScrambler::EncodeForStore("old"));
    SessionPassword::MoveIntoKeyring(store());  // no keyring: nothing moves
    EXPECT_EQ(store().ReadSaved(Settings::LastPass), PasswordScrambler::EncodeForStore("old"));

    UseKeyring();
    keyring_->failing = true;
    SessionPassword::MoveIntoKeyring(store());
    EXPECT_EQ(store().ReadSaved(Settings::LastPass), PasswordScrambler::EncodeForStore("old"))
        << "a failed write keeps the only copy";

    keyring_->failing = false;
    // Once the keyring accepts the password, the file's copy is emptied.
    SessionPassword::MoveIntoKeyring(store());
    EXPECT_EQ(Kept(), QStringLiteral("old"));
    EXPECT_TRUE(store().ReadSaved(Settings::LastPass).isEmpty());
    EXPECT_EQ(SessionPassword::Read(store()), QStringLiteral("old"));
}

// A password from the command line is used, shown in the editor and accepted unchanged
// there, and still never stored anywhere.
TEST_F(SessionPasswordTest, APasswordForThisRunIsNeverStored) {
    UseKeyring();
    SessionPassword::Write(store(), QStringLiteral("kept"));
    // This value covers the current run only, so Read returns "once" in place of the keyring's
    // "kept".
    store().KeepForThisRun(Settings::LastPass, PasswordScrambler::EncodeForStore("once"));
    EXPECT_EQ(SessionPassword::Read(store()), QStringLiteral("once"));
    // Writing back the same value as the run-only one stores nothing. The keyring keeps "kept",
    // and ForSessionFile scrambles "kept", not "once".
    SessionPassword::Write(store(), QStringLiteral("once"));
    EXPECT_EQ(Kept(), QStringLiteral("kept"));
    EXPECT_EQ(SessionPassword::ForSessionFile(store()), PasswordScrambler::EncodeForStore("kept"));
    EXPECT_FALSE(FileBytes().contains(PasswordScrambler::EncodeForStore("once").toUtf8()));
    // A new password typed over it is the user's to store.
    SessionPassword::Write(store(), QStringLiteral("typed"));
    EXPECT_EQ(Kept(), QStringLiteral("typed"));
    EXPECT_EQ(SessionPassword::Read(store()), QStringLiteral("typed"));
}

}  // namespace
