#include "core/startup/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "core/session/SessionFile.h"
#include "core/session/SessionFileIo.h"

namespace {

QString Tr(const char* text) {
    // The context matches the QT_TRANSLATE_NOOP marks below, which lets those texts be found in
    // the translations.
    return QCoreApplication::translate("CommandLine", text);
}

CommandLine Refused(const QString& text) {
    CommandLine line;
    line.action = CommandLine::Action::Refuse;
    line.refusal = QStringLiteral("ostrel: ") + text;
    return line;
}

// A session file is read whole before the window opens, so one that could never be
// opened is reported here, on the terminal, rather than in a box after the splash.
CommandLine SessionFileLine(const QString& argument) {
    const QFileInfo file(argument);
    // An address typed without a scheme, such as "example.org", ends up here, so the message lists
    // the address forms as well.
    if (!file.exists()) {
        return Refused(
            Tr(QT_TRANSLATE_NOOP("CommandLine",
                                 "%1: no such file; give an ftp://, ftps://, ftpes:// or sftp:// "
                                 "address or a session file (.xfr)."))
                .arg(argument));
    }
    QByteArray bytes;
    SessionFileIo::FileError error;
    // The file is read whole, with SessionFile::kMaxFileBytes passed as the size limit.
    switch (SessionFileIo::ReadWholeFile(file.absoluteFilePath(), SessionFile::kMaxFileBytes,
                                         &bytes, &error)) {
        case SessionFileIo::ReadResult::CannotOpen:
            return Refused(
                Tr(QT_TRANSLATE_NOOP("CommandLine", "%1: cannot be opened as a session file."))
                    .arg(argument));
        case SessionFileIo::ReadResult::Failed:
            // A Failed read brings its own text in error, which is shown after the argument.
            return Refused(QStringLiteral("%1: %2").arg(argument, error.text));
        case SessionFileIo::ReadResult::Ok:
            break;
    }
    // An empty refusal means the bytes are acceptable; any other text is printed after the file's
    // name.
    if (const QString refusal = SessionFile::Reader::Refusal(bytes); !refusal.isEmpty()) {
        return Refused(QStringLiteral("%1: %2").arg(argument, refusal));
    }
    CommandLine line;
    // Resolved against the current folder now, so the path stays right whatever the folder is
    // later.
    line.sessionFile = file.absoluteFilePath();
    return line;
}

}  // namespace

CommandLine ReadCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // Single-dash words are read as long options, so "-help" means "--help" and "-hv" is the
    // unknown option "hv".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            const QString dashes =
                unknown.constFirst().size() == 1 ? QStringLiteral("-") : QStringLiteral("--");
            return Refused(
                Tr(QT_TRANSLATE_NOOP("CommandLine", "unknown option %1; see ostrel --help."))
                    .arg(dashes + unknown.constFirst()));
        }
        return Refused(parser.errorText());
    }
    // Help outranks version, and both outrank any positional argument, even one that would be
    // refused.
    if (parser.isSet(help)) {
        CommandLine line;
        line.action = CommandLine::Action::ShowHelp;
        return line;
    }
    if (parser.isSet(version)) {
        CommandLine line;
        line.action = CommandLine::Action::ShowVersion;
        return line;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        // No argument gives Run with neither url nor sessionFile set.
        return CommandLine();
    }
    if (positional.size() > 1) {
        return Refused(
            Tr(QT_TRANSLATE_NOOP("CommandLine",
                                 "give one address or one session file, not %1 arguments."))
                .arg(positional.size()));
    }
    const QString argument = positional.constFirst();
    if (!LooksLikeUrl(argument)) {
        return SessionFileLine(argument);
    }
    // The desktop hands a session file to "%U" as a file:// address.
    if (const QUrl file(argument); file.isLocalFile()) {
        return SessionFileLine(file.toLocalFile());
    }
    QString why;
    std::optional<StartUrl> url = ParseStartUrl(argument, &why);
    if (!url) {
        // The password of an address that is refused is not echoed to the terminal.
        static const QRegularExpression password(QStringLiteral("^([^:/]*://[^/@:]*:)[^/@]*@"));
        QString shown = argument;
        shown.replace(password, QStringLiteral("\\1***@"));
        return Refused(QStringLiteral("%1: %2").arg(shown, why));
    }
    CommandLine line;
    line.url = std::move(url);
    return line;
}

QString HelpText() {
    return Tr(QT_TRANSLATE_NOOP(
        "CommandLine",
        "Usage: ostrel [URL | FILE.xfr]\n"
        "       ostrel --help | --version\n"
        "\n"
        "Ostrel is an FTP client: the computer's folders and the server's side by "
        "side.\n"
        "\n"
        "  URL       ftp://, ftps://, ftpes:// or sftp:// [user[:password]@]host[:port][/path]\n"
        "            connects to that server and opens the folder of the path;\n"
        "            a password given here is used for this run only\n"
        "  FILE.xfr  opens that session file\n"
        "\n"
        "  -h, --help     shows this help\n"
        "  -v, --version  shows Ostrel's version\n"
        "\n"
        "An argument Ostrel cannot use ends it with exit status 2.\n"
        "More in the manual page: man ostrel\n"));
}

QString VersionText() {
    return QStringLiteral("Ostrel %1\n").arg(QStringLiteral(OSTREL_VERSION));
}
