#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "core/settings/PasswordScrambler.h"
#include "core/queue/QueueModel.h"
#include "core/settings/Ids.h"
#include "core/settings/SettingsKeys.h"
#include "core/startup/CommandLine.h"
#include "gui/app/CTransferApp.h"
#include "gui/main/CMainDlg.h"
#include "core/sftp/SshKnownHosts.h"
#include "support/FtpTestServer.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedMessenger.h"
#include "support/SshTestServer.h"
#include "support/TempSettings.h"

#include <unistd.h>

namespace {

// Starts Ostrel as main does with the given command line and runs it: every modal window
// before the main window is answered with Cancel and recorded; once the main window
// satisfies ready (or a generous deadline passes) it is closed. Returns the class names
// of the modal windows in order.
QStringList RunWithCommandLine(SettingsStore& store, const QStringList& arguments,
                               const std::function<bool(CMainDlg&)>& ready, bool* wasReady) {
    ScriptedMessenger messenger;  // answers Yes to "Exit Ostrel now?"
    CTransferApp app(store, messenger);
    app.SetCommandLine(ReadCommandLine(QStringList{QStringLiteral("ostrel")} + arguments));
    QStringList modalOrder;
    QDeadlineTimer deadline(60000);
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            return;
        }
        const QString name = QString::fromLatin1(modal->metaObject()->className());
        if (modalOrder.isEmpty() || modalOrder.constLast() != name) {
            modalOrder << name;
        }
        if (auto* window = qobject_cast<CMainDlg*>(modal)) {
            *wasReady = ready(*window);
            if (*wasReady || deadline.hasExpired()) {
                poll.stop();
                window->close();
            }
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        }
    });
    poll.start();
    app.InitInstance();
    return modalOrder;
}

QTreeWidgetItem* Child(QTreeWidgetItem* item, const QString& text) {
    for (int i = 0; item != nullptr && i < item->childCount(); ++i) {
        if (item->child(i)->text(0) == text) {
            return item->child(i);
        }
    }
    return nullptr;
}

// Whether the host tree stands on pub/linux/, listed down to its readme.txt.
bool OpenAtPubLinux(CMainDlg& window) {
    QTreeWidgetItem* root = window.HostTree()->topLevelItem(0);
    QTreeWidgetItem* innermost =
        Child(Child(root, QStringLiteral("pub/")), QStringLiteral("linux/"));
    return Child(innermost, QStringLiteral("readme.txt")) != nullptr &&
           window.HostTree()->currentItem() == innermost;
}

class StartFromCommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString whyNot;
        server_ = FtpTestServer::Start({}, &whyNot);
        ASSERT_TRUE(server_) << whyNot.toStdString();
        ASSERT_TRUE(server_->MakeDirectory(QStringLiteral("pub/linux")));
        ASSERT_TRUE(server_->WriteFile(QStringLiteral("pub/linux/readme.txt"), "hello"));
        // No tip of the day: the start goes from the splash to the main window.
        settings_.Store().WriteInt(QStringLiteral("Tip"), QStringLiteral("StartUp"), 1);
    }

    TempSettings settings_;
    std::unique_ptr<FtpTestServer> server_;
};

// ostrel ftp://user:password@host:port/pub/linux: connected without the session editor,
// the host tree open at pub/linux and listing it, the password nowhere on disk.
TEST_F(StartFromCommandLineTest, AnAddressConnectsAndOpensItsFolder) {
    const QString url = QStringLiteral("ftp://%1:%2@127.0.0.1:%3/pub/linux")
                            .arg(server_->User(), server_->Password())
                            .arg(server_->Port());
    QString title;
    bool listed = false;
    const QStringList modals = RunWithCommandLine(
        settings_.Store(), {url},
        [&](CMainDlg& window) {
            // The title names the protection once the login is accepted.
            title = window.windowTitle();
            return OpenAtPubLinux(window) && title.contains(QLatin1String("[Connected, "));
        },
        &listed);
    EXPECT_TRUE(listed) << "the host tree never showed pub/linux/readme.txt under a "
                           "connected title: "
                        << title.toStdString();
    EXPECT_EQ(modals, (QStringList{"CSplashDlg", "CMainDlg"}));
    EXPECT_EQ(title, QStringLiteral("Ostrel - [Connected, plain FTP] - 127.0.0.1:%1").arg(server_->Port()));
    EXPECT_EQ(settings_.Store().Read(Settings::LastServer), server_->ServerText());
    EXPECT_EQ(settings_.Store().Read(Settings::LastUser), server_->User());
    QFile file(settings_.Path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    EXPECT_FALSE(stored.contains(server_->Password().toUtf8()));
    EXPECT_FALSE(stored.contains(PasswordScrambler::EncodeForStore(server_->Password()).toUtf8()))
        << "a password from the command line is for that run only";
}

// ostrel FILE.xfr: the session is read (settings and queue), the selector names the
// file, and Ostrel connects to the server the file names.
TEST_F(StartFromCommandLineTest, ASessionFileIsOpenedAndConnected) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("work.xfr"));
    QFile session(path);
    ASSERT_TRUE(session.open(QIODevice::WriteOnly));
    session.write(QStringLiteral("//  Ostrel Session File\r\n"
                                 "|SETTINGS|Settings|LastServer|%1\r\n"
                                 "|SETTINGS|Settings|LastUser|%2\r\n"
                                 "|SETTINGS|Settings|LastPass|%3\r\n"
                                 "Get|/tmp/readme.txt|pub/linux/readme.txt\r\n")
                      .arg(server_->ServerText(), server_->User(),
                           PasswordScrambler::EncodeForStore(server_->Password()))
                      .toUtf8());
    session.close();

    QString selector;
    int rows = 0;
    bool listed = false;
    const QStringList modals = RunWithCommandLine(
        settings_.Store(), {path},
        [&](CMainDlg& window) {
            selector = window.findChild<QComboBox*>(QString::number(Ids::kSessionSelector))
                           ->currentText();
            rows = window.Queue().ItemCount();
            return Child(window.HostTree()->topLevelItem(0), QStringLiteral("pub/")) != nullptr;
        },
        &listed);
    EXPECT_TRUE(listed) << "the server named by the file was never listed";
    EXPECT_EQ(modals, (QStringList{"CSplashDlg", "CMainDlg"}));
    EXPECT_EQ(selector, path);
    EXPECT_EQ(rows, 1);
}

// ostrel sftp://user:password@host:port/~/pub/linux: SFTP from the address, the folders
// below the login folder, the password nowhere on disk.
TEST(StartFromCommandLineSftpTest, AnSftpAddressConnectsAndOpensItsFolder) {
    QString whyNot;
    const std::unique_ptr<SshTestServer> server = SshTestServer::Start({}, &whyNot);
    if (!server && ::geteuid() != 0) {
        GTEST_SKIP() << "sshd needs root: " << whyNot.toStdString();
    }
    ASSERT_TRUE(server) << whyNot.toStdString();
    ASSERT_TRUE(server->MakeDirectory(QStringLiteral("pub")));
    ASSERT_TRUE(server->MakeDirectory(QStringLiteral("pub/linux")));
    ASSERT_TRUE(server->WriteFile(QStringLiteral("pub/linux/readme.txt"), "hello"));
    TempSettings settings;
    settings.Store().WriteInt(QStringLiteral("Tip"), QStringLiteral("StartUp"), 1);
    // The server's key is known already: no question about it.
    QFile known(SshKnownHosts::OwnFile(settings.Path()));
    ASSERT_TRUE(known.open(QIODevice::WriteOnly));
    known.write(server->KnownHostsLine() + '\n');
    known.close();

    const QString url = QStringLiteral("sftp://%1:%2@127.0.0.1:%3/~/pub/linux")
                            .arg(server->User(), server->Password())
                            .arg(server->Port());
    bool listed = false;
    const QStringList modals = RunWithCommandLine(settings.Store(), {url}, OpenAtPubLinux, &listed);
    EXPECT_TRUE(listed) << "the host tree never showed pub/linux/readme.txt";
    EXPECT_EQ(modals, (QStringList{"CSplashDlg", "CMainDlg"}));
    EXPECT_EQ(settings.Store().Read(Settings::LastServer), server->ServerText());
    QFile file(settings.Path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(
        PasswordScrambler::EncodeForStore(server->Password()).toUtf8()));
}

}  // namespace
