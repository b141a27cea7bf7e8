/*
 * Checks how CTransferApp starts. A start-up hook that reports failure ends InitInstance with a
 * single exclamation message and no window. A normal start shows CMainDlg modally until a scripted
 * confirmation lets the program exit.
 */
#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/CTransferApp.h"
#include "support/ScriptedMessenger.h"
#include "support/TempSettings.h"
#include "ui/main/CMainDlg.h"

namespace {

TEST(TransferAppTest, SocketFailureEndsStartUpWithItsMessageAndNoWindow) {
    TempSettings settings;
    ScriptedMessenger messenger;
    int attempts = 0;
    // The third argument is the socket start-up step. It counts its calls and fails, so
    // InitInstance must stop after the first attempt.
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
    // No top-level widget may exist, which shows the failure happened before any window was built.
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "no window was ever made";
}

// The main window runs modally and InitInstance returns once the user has confirmed the
// exit; nothing else keeps the process going.
TEST(TransferAppTest, RunsTheMainWindowUntilTheExitIsConfirmed) {
    TempSettings settings;
    ScriptedMessenger messenger;  // answers Yes to "Exit Ostrel now?"
    CTransferApp app(settings.Store(), messenger);

    bool sawWindow = false;
    // InitInstance blocks in the dialog's modal loop, so a 10 ms timer running inside that loop
    // finds the window and closes it.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* window = qobject_cast<CMainDlg*>(QApplication::activeModalWidget());
        if (window != nullptr && window->isVisible()) {
            sawWindow = true;
            poll.stop();
            // Closing the window raises the exit question, which the scripted messenger answers
            // with Yes.
            window->close();
        }
    });
    poll.start();
    // InitInstance returns false after a confirmed exit as well, not only after a failed start.
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(sawWindow);
    EXPECT_EQ(messenger.Texts(), QStringList{QStringLiteral("Exit Ostrel now?")});
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty()) << "the window is gone";
}

}  // namespace
