#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include "core/settings/PasswordScrambler.h"
#include "core/settings/SettingsKeys.h"
#include "core/startup/CommandLine.h"
#include "support/QStringPrinter.h"
#include "support/TempSettings.h"

namespace {

CommandLine Read(const QStringList& arguments) {
    return ReadCommandLine(QStringList{QStringLiteral("ostrel")} + arguments);
}

struct UrlCase {
    const char* url;
    const char* serverText;
    const char* user;
    const char* password;  // nullptr: none in the address
    QStringList folders;
};

TEST(CommandLineTest, AddressesBecomeServerUserPasswordAndFolders) {
    const UrlCase cases[] = {
        {"ftp://ftp.example.org", "ftp.example.org", "", nullptr, {}},
        {"ftp://ftp.example.org/", "ftp.example.org", "", nullptr, {}},
        {"FTP://Ftp.Example.org:2121/pub/linux/", "ftp.example.org:2121", "", nullptr,
         {"pub/", "linux/"}},
        {"ftp://anna@127.0.0.1/a%20b", "127.0.0.1", "anna", nullptr, {"a b/"}},
        // An empty password after the colon is no password, as for QUrl.
        {"ftp://anna:@host", "host", "anna", nullptr, {}},
        {"ftp://me%40home:p%3Ass%2Fw@host/x;type=d", "host", "me@home", "p:ss/w", {"x/"}},
        {"ftps://h:990/", "ftps://h:990", "", nullptr, {}},
        {"ftpes://u:pw@[::1]:2121/%2Fetc/ssl", "ftpes://[::1]:2121", "u", "pw",
         {"/", "etc/", "ssl/"}},
        // SFTP paths start at the root; "~" is the login folder.
        {"sftp://anna@files.example.org", "sftp://files.example.org", "anna", nullptr, {}},
        {"SFTP://anna:pw@h:2222/srv/www/", "sftp://h:2222", "anna", "pw", {"/", "srv/", "www/"}},
        {"sftp://anna@h/~/a%20b/c", "sftp://h", "anna", nullptr, {"a b/", "c/"}},
        {"sftp://anna@[::1]:2222/~", "sftp://[::1]:2222", "anna", nullptr, {}},
        {"sftp://anna@h/home/~/x", "sftp://h", "anna", nullptr, {"/", "home/", "~/", "x/"}},
    };
    for (const UrlCase& c : cases) {
        const CommandLine line = Read({QString::fromUtf8(c.url)});
        ASSERT_EQ(line.action, CommandLine::Action::Run) << c.url << " " << line.refusal.toStdString();
        ASSERT_TRUE(line.url.has_value()) << c.url;
        EXPECT_EQ(line.url->serverText, QString::fromUtf8(c.serverText)) << c.url;
        EXPECT_EQ(line.url->userName, QString::fromUtf8(c.user)) << c.url;
        ASSERT_EQ(line.url->password.has_value(), c.password != nullptr) << c.url;
        if (c.password != nullptr) {
            EXPECT_EQ(*line.url->password, QString::fromUtf8(c.password)) << c.url;
        }
        EXPECT_EQ(line.url->folders, c.folders) << c.url;
        EXPECT_TRUE(line.sessionFile.isEmpty());
    }
}

TEST(CommandLineTest, HelpVersionAndNothingAtAll) {
    EXPECT_EQ(Read({}).action, CommandLine::Action::Run);
    EXPECT_FALSE(Read({}).url.has_value());
    EXPECT_TRUE(Read({}).sessionFile.isEmpty());
    for (const char* option : {"--help", "-h", "-help"}) {
        EXPECT_EQ(Read({QString::fromLatin1(option)}).action, CommandLine::Action::ShowHelp)
            << option;
    }
    for (const char* option : {"--version", "-v"}) {
        EXPECT_EQ(Read({QString::fromLatin1(option)}).action, CommandLine::Action::ShowVersion)
            << option;
    }
    EXPECT_TRUE(VersionText().contains(QStringLiteral(OSTREL_VERSION)));
    for (const char* documented : {"--help", "--version", "ftp://", "ftps://", "ftpes://",
                                   "sftp://", "FILE.xfr", "2"}) {
        EXPECT_TRUE(HelpText().contains(QString::fromLatin1(documented))) << documented;
    }
}

// Everything Ostrel cannot use is refused with a sentence that names the argument, and
// a password in a refused address is not repeated.
TEST(CommandLineTest, UnusableArgumentsAreRefusedWithTheirReason) {
    QTemporaryDir dir;
    const QString notSession = dir.filePath(QStringLiteral("binary.xfr"));
    QFile file(notSession);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(70 * 1024, 'x'));  // one line longer than a session line may be
    file.close();

    struct Refusal {
        QStringList arguments;
        const char* saying;
    };
    const Refusal cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"-x"}, "-x"},
        {{"ftp://a", "ftp://b"}, "2"},
        {{"gopher://host/"}, "ftp://"},
        {{"http://host/"}, "ftp://"},
        {{"ftp://"}, "no server"},
        {{"ftp://user:secret@/"}, "no server"},
        {{"ftp://host:99999/"}, "ftp://host:99999/"},
        {{"ftp://host/a%0Db"}, "control character"},
        {{"ftp://us%0Aer@host/"}, "control character"},
        {{"ftp://bad_host!name/"}, "bad_host"},
        {{"sftp://bad_host!name/"}, "bad_host"},
        {{"sftp://user:secret@/"}, "no server"},
        {{"sftp://h/~/a%0Ab"}, "control character"},
        {{dir.filePath(QStringLiteral("missing.xfr"))}, "no such file"},
        {{dir.path()}, "cannot be opened"},
        {{notSession}, "binary.xfr"},
        {{QStringLiteral("ftp.example.org")}, "no such file"},
    };
    for (const Refusal& c : cases) {
        const CommandLine line = Read(c.arguments);
        EXPECT_EQ(line.action, CommandLine::Action::Refuse) << c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(line.refusal.startsWith(QStringLiteral("ostrel: "))) << line.refusal.toStdString();
        EXPECT_TRUE(line.refusal.contains(QString::fromUtf8(c.saying))) << line.refusal.toStdString();
        EXPECT_FALSE(line.refusal.contains(QStringLiteral("secret"))) << line.refusal.toStdString();
    }
}

TEST(CommandLineTest, SessionFilesByNameOrFileAddress) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("my session.xfr"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("//  Ostrel Session File\r\n|SETTINGS|Settings|LastServer|ftp.example.org\r\n");
    file.close();

    EXPECT_EQ(Read({path}).sessionFile, path);
    EXPECT_EQ(Read({QUrl::fromLocalFile(path).toString()}).sessionFile, path);
    // A relative name is made absolute against the folder Ostrel starts in.
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    EXPECT_EQ(Read({QStringLiteral("my session.xfr")}).sessionFile, path);
    QDir::setCurrent(before);
}

// The address becomes the session: the password it carries is used and never stored, and
// the password stored for one account never goes to another.
TEST(CommandLineTest, AnAddressSetsTheSessionAndItsPasswordOnlyForThisRun) {
    const auto url = [](const char* text) {
        QString why;
        return *ParseStartUrl(QString::fromUtf8(text), &why);
    };
    const auto password = [](SettingsStore& store) {
        return PasswordScrambler::DecodeFromStore(store.Read(Settings::LastPass));
    };

    TempSettings settings;
    SettingsStore& store = settings.Store();
    store.Write(Settings::LastServer, QStringLiteral("host"));
    store.Write(Settings::LastUser, QStringLiteral("anna"));
    store.Write(Settings::LastPass, PasswordScrambler::EncodeForStore(QStringLiteral("stored")));

    ApplyStartUrl(store, url("ftp://anna@host/pub"));
    EXPECT_EQ(password(store), QStringLiteral("stored")) << "same account, stored password";

    ApplyStartUrl(store, url("ftp://anna:typed@host/"));
    EXPECT_EQ(password(store), QStringLiteral("typed"));
    EXPECT_EQ(PasswordScrambler::DecodeFromStore(store.ReadSaved(Settings::LastPass)),
              QStringLiteral("stored"));
    QFile file(settings.Path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(
        PasswordScrambler::EncodeForStore(QStringLiteral("typed")).toUtf8()));

    ApplyStartUrl(store, url("ftps://bob@other:990"));
    EXPECT_EQ(store.Read(Settings::LastServer), QStringLiteral("ftps://other:990"));
    EXPECT_EQ(store.Read(Settings::LastUser), QStringLiteral("bob"));
    EXPECT_EQ(password(store), QString()) << "another account gets no stored password";

    // A password kept for this run gives way to the next one the user stores.
    ApplyStartUrl(store, url("ftp://bob:once@other"));
    store.Write(Settings::LastPass, PasswordScrambler::EncodeForStore(QStringLiteral("new")));
    EXPECT_EQ(password(store), QStringLiteral("new"));
}

}  // namespace
