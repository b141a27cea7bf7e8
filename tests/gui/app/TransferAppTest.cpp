#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include "gui/app/CTransferApp.h"
#include "gui/main/CMainDlg.h"
#include "support/LocalFiles.h"
#include "support/QStringPrinter.h"
#include "support/ScriptedMessenger.h"
#include "support/TempSettings.h"
#include "support/UnreadableFile.h"

namespace {

TEST(TransferAppTest, SocketFailureEndsStartUpWithItsMessageAndNoWindow) {
    TempSettings settings;
    ScriptedMessenger messenger;
    int attempts = 0;
    CTransferApp app(settings.Store(), messenger, [&] {
        ++attempts;
        return false;
    });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(attempts, 1);
    ASSERT_EQ(messenger.Messages().size(), 1u) << "only the first failure is reported";
    const ScriptedMessenger::Shown shown = messenger.Messages().front();
    EXPECT_EQ(shown.text, QStringLiteral("Windows sockets initialization failed."));
    EXPECT_EQ(shown.buttons, MessageButtons::Ok);
    EXPECT_EQ(shown.icon, MessageIcon::Exclamation);
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "no window was ever made";
}

// A settings file that cannot be read is said once, before anything else, and start-up goes
// on with the defaults (here to the next failure, which ends it before any window).
TEST(TransferAppTest, AnUnreadableSettingsFileIsSaidOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Ostrel.conf");
    ASSERT_TRUE(WriteLocal(path, "[Settings]\nLastServer=ftp.example\n"));
    UnreadableFile unreadable(path);
    SettingsStore store(path);
    ScriptedMessenger messenger;
    CTransferApp app(store, messenger, [] { return false; });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(messenger.Texts(),
              (QStringList{"The settings file could not be read:\r\n\r\n" + path +
                               "\r\n\r\nPermission denied\r\n\r\nOstrel uses its default "
                               "settings and leaves that file as it is.",
                           "Windows sockets initialization failed."}));
}

// Start-up shows the splash, the tip of the day and the session editor, in that order,
// then the main window runs modally until the user confirms the exit; nothing else keeps
// the process going.
TEST(TransferAppTest, StartUpRunsSplashTipEditorThenTheMainWindowUntilExit) {
    TempSettings settings;
    ScriptedMessenger messenger;  // answers Yes to "Exit Ostrel now?"
    CTransferApp app(settings.Store(), messenger);

    QStringList modalOrder;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            return;
        }
        modalOrder << QString::fromLatin1(modal->metaObject()->className());
        if (auto* window = qobject_cast<CMainDlg*>(modal)) {
            poll.stop();
            window->close();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        }
    });
    poll.start();
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(modalOrder, (QStringList{"CSplashDlg", "CTipDlg", "CSessionEditorDlg", "CMainDlg"}));
    EXPECT_EQ(messenger.Texts(), QStringList{QStringLiteral("Exit Ostrel now?")});
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "the window is gone";
}

}  // namespace
