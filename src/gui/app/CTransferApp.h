#pragma once

#include <functional>

#include "core/startup/CommandLine.h"

class Messenger;
class SettingsStore;

// Owns start-up: prepares the services the program needs, runs the main window modally
// and returns when it closes. The process ends when InitInstance returns.
class CTransferApp {
public:
    // socketStartup prepares the network library (curl_global_init); replaceable so the
    // failure path can be exercised.
    CTransferApp(SettingsStore& store, Messenger& messenger,
                 std::function<bool()> socketStartup = {});
    ~CTransferApp();

    // What the command line asked for (an address or a session file); without it the
    // session editor is the first question, as always.
    void SetCommandLine(CommandLine commandLine) { commandLine_ = std::move(commandLine); }

    // Runs the start-up sequence and the main window; always returns false, like the
    // framework call it mirrors: there is nothing left to run afterwards.
    bool InitInstance();

    // Command 106: the tip of the day, run modally without a parent.
    void ShowTipOfTheDay();

private:
    static bool StartSockets();

    SettingsStore& store_;
    Messenger& messenger_;
    std::function<bool()> socketStartup_;
    bool socketsStarted_ = false;
    CommandLine commandLine_;
};
