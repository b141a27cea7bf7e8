/*
 * Starts the program in one of two ways. Arguments that ask for help or the version, or that
 * cannot be used, are answered on the terminal under a QCoreApplication. Any other arguments get
 * the GUI, which names the application, installs translations, gives the settings store a keyring
 * and moves any stored session password into it. The store, the messenger and the parsed command
 * line then go to CTransferApp, whose InitInstance runs the rest.
 */
#include <QApplication>

#include <cstdio>
#include <utility>

#include "core/keyring/SecretServiceKeyring.h"
#include "core/settings/SessionPassword.h"
#include "core/settings/SettingsStore.h"
#include "core/startup/CommandLine.h"
#include "core/startup/Translations.h"
#include "gui/app/CTransferApp.h"
#include "gui/base/MessageBoxMessenger.h"

namespace {

// Converts every argument from the local 8-bit encoding, including argv[0], the program name.
QStringList Arguments(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

// Writes the text as it is, with no line end added; callers append one where they need it.
void Print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// --help, --version and refusals need no desktop: they are answered on the terminal,
// without a window system.
int AnswerOnTerminal(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    InstallTranslations(application);
    // The arguments are read again once the translations are installed, so any text the parse
    // builds comes after them.
    const CommandLine commandLine = ReadCommandLine(Arguments(argc, argv));
    switch (commandLine.action) {
        case CommandLine::Action::ShowHelp:
            Print(stdout, HelpText());
            return 0;
        case CommandLine::Action::ShowVersion:
            Print(stdout, VersionText());
            return 0;
        // Refuse and Run share the branch that prints the refusal; main never calls this function
        // for Run.
        case CommandLine::Action::Refuse:
        case CommandLine::Action::Run:
            break;
    }
    Print(stderr, commandLine.refusal + QLatin1Char('\n'));
    return kUnusableArgumentStatus;
}

}  // namespace

int main(int argc, char* argv[]) {
    // The first parse only decides which application object to create; every action but Run is
    // handled without a GUI.
    CommandLine commandLine = ReadCommandLine(Arguments(argc, argv));
    if (commandLine.action != CommandLine::Action::Run) {
        return AnswerOnTerminal(argc, argv);
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrel"));
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    QApplication::setApplicationVersion(QStringLiteral(OSTREL_VERSION));
    InstallTranslations(application);

    SettingsStore store;
    // The desktop's keyring keeps the session's password when one runs; a password the
    // settings file still holds moves there.
    store.SetKeyring(SecretServiceKeyring::Connect());
    // This has to follow SetKeyring, because the move needs the keyring the store now holds.
    SessionPassword::MoveIntoKeyring(store);
    MessageBoxMessenger messenger;
    CTransferApp app(store, messenger);
    // The command line is moved, not copied, since main does not use it after this.
    app.SetCommandLine(std::move(commandLine));
    app.InitInstance();
    // InitInstance returns once the main window has closed, and the tests expect false even then;
    // its result is not used as the exit status.
    return 0;
}
