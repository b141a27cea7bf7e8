#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/settings/PasswordScrambler.h"
#include "core/settings/SettingsStore.h"
#include "support/LocalFiles.h"
#include "support/QStringPrinter.h"
#include "support/TempSettings.h"
#include "support/UnreadableFile.h"

namespace {

TEST(SettingsStoreTest, FreshStoreGivesTheDefaults) {
    TempSettings temp;
    SettingsStore& store = temp.Store();
    EXPECT_EQ(store.Read(Settings::LastServer), QString());
    EXPECT_EQ(store.Read(Settings::LastUser), QString());
    EXPECT_EQ(store.Read(Settings::LastPass), QString());
    EXPECT_EQ(store.Read(Settings::FtpHomeDir), QString());
    EXPECT_EQ(store.ReadNumber(Settings::Members), 10);
    EXPECT_EQ(store.ReadNumber(Settings::TimeoutInEditor), 5);
    EXPECT_EQ(store.ReadNumber(Settings::TimeoutInWorker), 2);
    EXPECT_EQ(store.Read(Settings::PassiveMode), QStringLiteral("OFF"));
    EXPECT_EQ(store.ReadInt("Tip", "StartUp", 0), 0);
    EXPECT_FALSE(QFile::exists(temp.Path())) << "reading must not create the file";
}

TEST(SettingsStoreTest, NamesMatchWithoutRegardToCase) {
    TempSettings temp;
    SettingsStore& store = temp.Store();
    store.WriteString("Settings", "LastServer", "ftp.example.org");
    EXPECT_EQ(store.ReadString("settings", "LASTSERVER", "x"), QStringLiteral("ftp.example.org"));
    EXPECT_EQ(store.Read(Settings::LastServer), QStringLiteral("ftp.example.org"));
    // A value read before a write is read anew after it.
    store.WriteString("SETTINGS", "lastserver", "other");
    EXPECT_EQ(store.Read(Settings::LastServer), QStringLiteral("other"));
    QSettings raw(temp.Path(), QSettings::IniFormat);
    EXPECT_EQ(raw.allKeys(), QStringList{QStringLiteral("Settings/LastServer")});

    // A name read while it had no key is found once written, in another spelling.
    EXPECT_EQ(store.Read(Settings::ExistingTarget), QStringLiteral("Ask"));
    store.WriteString("settings", "existingtarget", "Skip");
    EXPECT_EQ(store.Read(Settings::ExistingTarget), QStringLiteral("Skip"));
}

TEST(SettingsStoreTest, IntegersReadFromLeadingDigits) {
    const struct {
        const char* text;
        int value;
    } cases[] = {{"12", 12},
                 {"7abc", 7},
                 {"abc", 0},
                 {"", 0},
                 {" 42", 42},
                 {"-3", -3},
                 {"99999999999", 2147483647}};
    TempSettings temp;
    for (const auto& c : cases) {
        temp.Store().WriteString("Settings", "Members", c.text);
        EXPECT_EQ(temp.Store().ReadNumber(Settings::Members), c.value) << c.text;
        EXPECT_EQ(temp.Store().ReadInt("Settings", "Members", 5), c.value) << c.text;
    }
}

TEST(SettingsStoreTest, FileIsPrivateFromTheFirstWrite) {
    TempSettings temp;
    temp.Store().Write(Settings::LastPass, "scrambled");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(temp.Path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    temp.Store().Write(Settings::LastUser, "someone");
    ASSERT_EQ(::stat(QFile::encodeName(temp.Path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(SettingsStoreTest, WritesReachTheFileAtOnce) {
    TempSettings temp;
    temp.Store().Write(Settings::Members, "3");
    SettingsStore second(temp.Path());
    EXPECT_EQ(second.ReadNumber(Settings::Members), 3);
}

// A store whose file cannot be written drops what it is given, without a word: reads
// go on giving the defaults, since nothing reached the file.
TEST(SettingsStoreTest, UnwritableStoreIsSilent) {
    SettingsStore store("/proc/ostrel-cannot-exist/Ostrel.conf");
    store.Write(Settings::LastServer, "x");
    store.WriteInt("Tip", "StartUp", 1);
    EXPECT_EQ(store.HistoryAdd("SERVER", "host"), QStringLiteral("SERVER0"));
    EXPECT_EQ(store.Read(Settings::LastServer), QString());
    EXPECT_EQ(store.ReadInt("Tip", "StartUp", 0), 0);
    EXPECT_EQ(store.HistoryEntries("SERVER"), QStringList());
    EXPECT_FALSE(QFileInfo::exists(store.FilePath()));
}

// The user's store reads the user's file and nothing else: a system-wide file and a file
// shared by every program of the vendor would otherwise fill in values such as the server
// to connect to.
TEST(SettingsStoreTest, UserStoreReadsOnlyTheUsersOwnFile) {
    QTemporaryDir user;
    QTemporaryDir system;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, user.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, system.path());
    ASSERT_TRUE(QDir(user.path()).mkpath("Corvane"));
    ASSERT_TRUE(QDir(system.path()).mkpath("Corvane"));
    ASSERT_TRUE(WriteLocal(user.filePath("Corvane/Ostrel.ini"), "[Settings]\nLastUser=alice\n"));
    ASSERT_TRUE(WriteLocal(user.filePath("Corvane.ini"), "[Settings]\nMembers=40\n"));
    ASSERT_TRUE(WriteLocal(system.filePath("Corvane/Ostrel.ini"),
                           "[Settings]\nLastServer=ftp.elsewhere.example\nTimeout=99\n"));
    ASSERT_TRUE(WriteLocal(system.filePath("Corvane.ini"), "[Settings]\nLastPass=planted\n"));

    SettingsStore store;
    EXPECT_EQ(store.FilePath(), user.filePath("Corvane/Ostrel.ini"));
    EXPECT_EQ(store.Read(Settings::LastUser), QStringLiteral("alice"));
    EXPECT_EQ(store.Read(Settings::LastServer), QString());
    EXPECT_EQ(store.Read(Settings::LastPass), QString());
    EXPECT_EQ(store.ReadNumber(Settings::Members), 10);
    EXPECT_EQ(store.ReadNumber(Settings::TimeoutInEditor), 5);
}

// A value far longer than any Ostrel writes (an older version's session reader could grow
// one to millions of characters) reads as missing, so it is neither shown nor used.
TEST(SettingsStoreTest, OverlongValuesReadAsMissing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Ostrel.conf");
    const QByteArray longest(Settings::kMaxValueLength, 'u');
    ASSERT_TRUE(WriteLocal(path, "[Settings]\nLastServer=" + longest + "s\nLastUser=" + longest +
                                     "\nMembers=" + QByteArray(Settings::kMaxValueLength, '7') +
                                     "7\n"));
    SettingsStore store(path);
    EXPECT_EQ(store.Read(Settings::LastServer), QString());
    EXPECT_EQ(store.Read(Settings::LastUser), QString::fromLatin1(longest));
    EXPECT_EQ(store.ReadNumber(Settings::Members), 10);
    EXPECT_EQ(store.ReadInt("Settings", "Members", 4), 4);
}

// A line that is not UTF-8 (a file edited in an 8-bit editor, a password stored byte for
// byte) is read as Latin-1 and written back in UTF-8 by the next write, which start-up
// makes at once: every letter survives, and the stored password still unscrambles.
TEST(SettingsStoreTest, LinesThatAreNotUtf8AreReadAsLatin1) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Ostrel.conf");
    const QString password = QStringLiteral("s\u00E9same-\u00FC");
    const QString stored = PasswordScrambler::EncodeForStore(password);
    ASSERT_TRUE(WriteLocal(path, "[Settings]\nLastUser=m\xFCller\nLastPass=" + stored.toLatin1() +
                                     "\nLastServer=caf\xC3\xA9.example\n"));
    {
        SettingsStore store(path);
        store.WriteString("Settings", "BUTTON0", "ON");
        EXPECT_EQ(store.Read(Settings::LastUser), QStringLiteral("m\u00FCller"));
        EXPECT_EQ(PasswordScrambler::DecodeFromStore(store.Read(Settings::LastPass)), password);
    }
    const QByteArray raw = ReadLocal(path);
    EXPECT_TRUE(raw.contains("LastUser=m\xC3\xBCller")) << raw.constData();
    EXPECT_TRUE(raw.contains("LastServer=caf\xC3\xA9.example")) << raw.constData();
    SettingsStore again(path);
    EXPECT_EQ(again.Read(Settings::LastUser), QStringLiteral("m\u00FCller"));
    EXPECT_EQ(again.Read(Settings::LastServer), QStringLiteral("caf\u00E9.example"));
    EXPECT_EQ(PasswordScrambler::DecodeFromStore(again.Read(Settings::LastPass)), password);
}

// A settings file that exists but cannot be read (mode 000, another owner) is said, by
// the store's ReadFailure, and left exactly as it is: neither its mode nor its text
// change, whatever is written. A missing file is a fresh store, not a failure.
TEST(SettingsStoreTest, AnUnreadableFileIsReportedAndLeftAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Ostrel.conf");
    const QByteArray text = "[Settings]\nLastServer=ftp.example\n";
    ASSERT_TRUE(WriteLocal(path, text));
    {
        UnreadableFile unreadable(path);
        SettingsStore store(path);
        EXPECT_EQ(store.ReadFailure(), QStringLiteral("Permission denied"));
        EXPECT_EQ(store.Read(Settings::LastServer), QString());
        store.Write(Settings::LastServer, "other.example");
        store.WriteString("Settings", "BUTTON0", "ON");
        store.HistoryAdd("SERVER", "other.example");
        EXPECT_EQ(store.Read(Settings::LastServer), QString());
        EXPECT_EQ(unreadable.Mode(), 0u);
    }
    EXPECT_EQ(ReadLocal(path), text);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Ostrel.conf"});
    EXPECT_EQ(SettingsStore(dir.filePath("none.conf")).ReadFailure(), QString());
}

// History add: slots are "SERVER0".."SERVER99" in section "SERVERS".
class HistoryAddTest : public ::testing::Test {
protected:
    void Fill(int from, int to, const QString& stem = "host") {
        for (int k = from; k <= to; ++k) {
            temp.Store().WriteString("SESSIONS", QString("SESSION%1").arg(k),
                                     QString("%1%2").arg(stem).arg(k));
        }
    }
    QString Slot(int k) {
        return temp.Store().ReadString("SESSIONS", QString("SESSION%1").arg(k), "");
    }
    TempSettings temp;
};

TEST_F(HistoryAddTest, CaseInsensitiveMatchKeepsItsSlotAndWritesNothing) {
    Fill(0, 6);
    EXPECT_EQ(temp.Store().HistoryAdd("SESSION", "HOST4"), QStringLiteral("SESSION4"));
    EXPECT_EQ(Slot(4), QStringLiteral("host4"));
    EXPECT_EQ(Slot(7), QString());
}

TEST_F(HistoryAddTest, NewTextTakesTheFirstEmptySlotWhateverFollows) {
    Fill(0, 6);
    Fill(8, 99, "later");
    EXPECT_EQ(temp.Store().HistoryAdd("SESSION", "new"), QStringLiteral("SESSION7"));
    EXPECT_EQ(Slot(7), QStringLiteral("new"));
}

TEST_F(HistoryAddTest, ListedTextBehindAnEmptySlotIsFound) {
    Fill(0, 1);
    Fill(3, 9);
    EXPECT_EQ(temp.Store().HistoryAdd("SESSION", "host9"), QStringLiteral("SESSION9"));
    EXPECT_EQ(Slot(2), QString());
}

TEST_F(HistoryAddTest, FullListReplacesSlotZero) {
    Fill(0, 99);
    EXPECT_EQ(temp.Store().HistoryAdd("SESSION", "newest"), QStringLiteral("SESSION0"));
    EXPECT_EQ(Slot(0), QStringLiteral("newest"));
    EXPECT_EQ(Slot(1), QStringLiteral("host1"));
    EXPECT_EQ(temp.Store().HistoryEntries("SESSION").size(), 100);
}

}  // namespace
