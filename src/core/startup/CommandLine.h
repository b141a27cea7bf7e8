#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "core/startup/StartUrl.h"

// What Ostrel was started with:
//   ostrel [--help | --version] [URL | FILE.xfr]
// Reading it touches nothing but the named file, so it runs before any window exists and
// again once translations are loaded, for the texts.
struct CommandLine {
    enum class Action {
        Run,          // start the window, with url or sessionFile when one was given
        ShowHelp,     // print HelpText() and end with status 0
        ShowVersion,  // print VersionText() and end with status 0
        Refuse,       // print refusal on standard error and end with status 2
    };
    Action action = Action::Run;
    std::optional<StartUrl> url;
    QString sessionFile;  // absolute path of a readable session file
    QString refusal;
};

// arguments as main received them, the program's name first.
CommandLine ReadCommandLine(const QStringList& arguments);

QString HelpText();
QString VersionText();

// The exit status of a command line Ostrel cannot use.
inline constexpr int kUnusableArgumentStatus = 2;
