/*
 * Tests the recovery file that keeps the queue across a crash. Its default path lies under an
 * absolute XDG_STATE_HOME, or else under ~/.local/state. Update writes the rows still to do, reset
 * to Pending, together with a settings header taken from the store. The file is written with
 * owner-only permissions, and Update removes it once nothing is pending or running. Load reads the
 * rows and setting writes back. A folder that cannot be made is reported through the errno value
 * in the error.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>

#include "core/session/RecoveryFile.h"
#include "core/settings/PasswordScrambler.h"
#include "core/settings/SettingsKeys.h"
#include "support/QStringPrinter.h"
#include "support/TempSettings.h"

// The queue kept for a crash: where it lives, which rows it keeps, when it goes away.

namespace {

mode_t ModeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits. A failed stat fails the test.
    return info.st_mode & 07777;
}

TEST(RecoveryFile, UnderTheStateFolderOrItsDefault) {
    // The variable is restored afterwards, but only if it was set, so later tests see the
    // environment as it was.
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/var/tmp/state");
    EXPECT_EQ(RecoveryFile::DefaultPath(), "/var/tmp/state/ostrel/recovery.xfr");
    qputenv("XDG_STATE_HOME", "relative/state");  // not absolute: ignored, as the rules say
    EXPECT_EQ(RecoveryFile::DefaultPath(), QDir::homePath() + "/.local/state/ostrel/recovery.xfr");
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(RecoveryFile::DefaultPath(), QDir::homePath() + "/.local/state/ostrel/recovery.xfr");
    if (!saved.isNull()) {
        qputenv("XDG_STATE_HOME", saved);
    }
}

TEST(RecoveryFile, KeepsUnfinishedRowsWithTheSettingsAndGoesOnceAllIsDone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TempSettings settings;
    SettingsStore& store = settings.Store();
    store.Write(Settings::LastServer, "ftp.example.org");
    store.Write(Settings::LastUser, "anna");
    store.Write(Settings::LastPass, "stored|form");
    store.Write(Settings::Members, "4");
    // The state/ostrel folders do not exist yet, so Update has to create them.
    const QString path = dir.filePath("state/ostrel/recovery.xfr");

    std::vector<QueueItem> rows = {
        {"Success", "Get", "/in/done.txt", "pub/done.txt"},
        {"Transfer of Files...", "Get", "/in/big.iso", "pub/big.iso"},
        {"Pending", "Send", "/out/a b.txt", "up/a b.txt"},
        {"Failed", "Send", "/out/bad", "up/bad"},
        {"Skipped", "Get", "/in/same", "pub/same"},
        {"Pending", "NewHostDir", "", "up/new/"},
    };
    SessionFileIo::FileError error;
    ASSERT_TRUE(RecoveryFile::Update(path, RecoveryFile::CurrentHeader(store), rows, &error))
        << error.text.toStdString();
    // Both the file and its new folder are readable by the owner only.
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(ModeOf(dir.filePath("state/ostrel")), 0700u);

    SessionFile::Content content;
    ASSERT_EQ(RecoveryFile::Load(path, {}, &content, &error), SessionFileIo::ReadResult::Ok);
    // Success and Skipped rows are dropped. The running, Pending and Failed rows come back as
    // Pending, including the folder row with an empty local path.
    std::vector<QueueItem> expected = {
        {"Pending", "Get", "/in/big.iso", "pub/big.iso"},
        {"Pending", "Send", "/out/a b.txt", "up/a b.txt"},
        {"Pending", "Send", "/out/bad", "up/bad"},
        {"Pending", "NewHostDir", "", "up/new/"},
    };
    EXPECT_EQ(content.rows, expected);
    QStringList values;
    for (const SessionFile::SettingWrite& write : content.settings) {
        values << write.name + "=" + write.value;
    }
    // The settings come back in a fixed order. Timeout=2 is present even though the test never
    // wrote it to the store.
    EXPECT_EQ(values, QStringList({"LastServer=ftp.example.org", "LastUser=anna",
                                   "LastPass=stored|form", "Members=4", "Timeout=2"}));

    // Nothing left to do: the file goes; a second removal finds nothing and is fine.
    for (QueueItem& row : rows) {
        // With no row pending or running, Update removes the file instead of writing one that
        // holds only failed rows.
        if (row.status != "Success" && row.status != "Skipped") {
            row.status = "Failed";
        }
    }
    ASSERT_TRUE(RecoveryFile::Update(path, RecoveryFile::CurrentHeader(store), rows, &error));
    EXPECT_FALSE(QFile::exists(path));
    // Removing a file that is already gone still succeeds. A later Load reports CannotOpen.
    EXPECT_TRUE(RecoveryFile::Remove(path));
    EXPECT_EQ(RecoveryFile::Load(path, {}, &content, &error),
              SessionFileIo::ReadResult::CannotOpen);
}

// A password given on the command line is for that run only: the recovery file, like a
// saved session, carries the stored one.
TEST(RecoveryFile, CarriesTheStoredPasswordNotOneGivenForThisRun) {
    TempSettings settings;
    SettingsStore& store = settings.Store();
    store.Write(Settings::LastServer, "ftp.example.org");
    store.Write(Settings::LastUser, "anna");
    store.Write(Settings::LastPass, "stored|form");
    // A value kept for this run overrides the stored password in the store, but CurrentHeader
    // still takes the stored value.
    store.KeepForThisRun(Settings::LastPass, PasswordScrambler::EncodeForStore("given"));
    EXPECT_EQ(RecoveryFile::CurrentHeader(store).lastPass, "stored|form");
}

TEST(RecoveryFile, AFolderThatCannotBeMadeIsReported) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A plain file named "file" blocks the folder "file/ostrel", so creating the path fails with
    // ENOTDIR.
    ASSERT_TRUE(QFile(dir.filePath("file")).open(QIODevice::WriteOnly));
    SessionFileIo::FileError error;
    TempSettings settings;
    EXPECT_FALSE(RecoveryFile::Update(dir.filePath("file/ostrel/recovery.xfr"),
                                      RecoveryFile::CurrentHeader(settings.Store()),
                                      {{"Pending", "Get", "/a", "a"}}, &error));
    EXPECT_EQ(error.code, ENOTDIR);
}

}  // namespace
