#include "gui/app/CTransferApp.h"

#include <QCoreApplication>

#include <curl/curl.h>

#include "core/session/RecoveryFile.h"
#include "core/settings/Messenger.h"
#include "core/settings/SettingsStore.h"
#include "gui/dialogs/CSessionEditorDlg.h"
#include "gui/session/SessionCommands.h"
#include "gui/dialogs/CSplashDlg.h"
#include "gui/dialogs/CTipDlg.h"
#include "gui/main/CMainDlg.h"

CTransferApp::CTransferApp(SettingsStore& store, Messenger& messenger,
                           std::function<bool()> socketStartup)
    : store_(store), messenger_(messenger), socketStartup_(std::move(socketStartup)) {
    if (!socketStartup_) {
        socketStartup_ = &CTransferApp::StartSockets;
    }
}

CTransferApp::~CTransferApp() {
    if (socketsStarted_) {
        curl_global_cleanup();
    }
}

bool CTransferApp::StartSockets() {
    return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

bool CTransferApp::InitInstance() {
    // 1. Rich edit controls: Qt's text widgets need no loading.
    // 2. The settings root ("Corvane"/"Ostrel") is fixed by the store itself. A settings
    // file that exists but cannot be read is said once: the defaults the user then sees
    // are not what they chose, and nothing they change will be kept.
    if (const QString failure = store_.ReadFailure(); !failure.isEmpty()) {
        messenger_.Warn(QCoreApplication::translate(
                            "CTransferApp",
                            "The settings file could not be read:\r\n\r\n%1\r\n\r\n%2"
                            "\r\n\r\nOstrel uses its default settings and leaves that file as "
                            "it is.")
                            .arg(store_.FilePath(), failure));
    }
    // 3. Sockets.
    if (!socketStartup_()) {
        messenger_.Warn(
            QCoreApplication::translate("CTransferApp", "Windows sockets initialization failed."));
        return false;
    }
    socketsStarted_ = true;
    // 4. and 5. Component object services and class factories: nothing to prepare on
    // this platform, so they cannot fail.

    // 6. The main window, modally; the process ends when it closes.
    {
        CMainDlg mainDlg(store_, messenger_);
        mainDlg.SetTipOfTheDay([this] { ShowTipOfTheDay(); });
        mainDlg.SetSplash([] {
            CSplashDlg splash;
            splash.exec();
        });
        mainDlg.SetSessionEditor([this, &mainDlg] {
            CSessionEditorDlg editor(store_, messenger_, &mainDlg);
            return editor.exec();
        });
        mainDlg.KeepQueueSafe(RecoveryFile::DefaultPath());
        if (commandLine_.url) {
            ApplyStartUrl(store_, *commandLine_.url);
            mainDlg.SetFirstStep([&mainDlg, folders = commandLine_.url->folders] {
                mainDlg.ConnectWithStoredSettings(folders);
            });
        } else if (!commandLine_.sessionFile.isEmpty()) {
            mainDlg.SetFirstStep([&mainDlg, file = commandLine_.sessionFile] {
                mainDlg.Sessions().OpenNamed(file);
                mainDlg.ConnectWithStoredSettings();
            });
        }
        mainDlg.exec();
    }
    // 7.
    return false;
}

void CTransferApp::ShowTipOfTheDay() {
    CTipDlg tip(store_, messenger_);
    tip.exec();
}
