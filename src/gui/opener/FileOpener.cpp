/*
 * Opens a path or address with the desktop. QDesktopServices is tried first; if it fails, the
 * default text/html handler, found through xdg-mime and the Exec line of its desktop entry, is
 * started. Every system-facing call and environment value is a member of System: RealSystem wires
 * in the real ones, and the second constructor takes any other set. The handler lookup runs at
 * most once per opener, and its result, even an empty one, is kept for later calls.
 */
#include "gui/opener/FileOpener.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QUrl>

#include "core/localfiles/DesktopEntry.h"

namespace {

QUrl TargetUrl(const QString& target) {
    // Local paths first: a file name may contain ":".
    if (target.startsWith(QLatin1Char('/'))) {
        return QUrl::fromLocalFile(target);
    }
    const QUrl url(target, QUrl::StrictMode);
    // Anything without a valid scheme, such as a relative name, becomes a file URL.
    return url.isValid() && !url.scheme().isEmpty() ? url : QUrl::fromLocalFile(target);
}

QString QueryHtmlHandler() {
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")});
    // waitForFinished waits up to its default 30 seconds. A failed start, a crash or a non-zero
    // exit all give an empty id.
    if (!query.waitForFinished() || query.exitStatus() != QProcess::NormalExit ||
        query.exitCode() != 0) {
        return {};
    }
    return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
}

}  // namespace

DesktopFileOpener::System DesktopFileOpener::RealSystem() {
    System system;
    system.openWithDesktop = [](const QString& target) {
        return QDesktopServices::openUrl(TargetUrl(target));
    };
    system.defaultHtmlHandler = QueryHtmlHandler;
    system.start = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    // Unset or empty variables fall back to the XDG base directory defaults, and empty entries in
    // XDG_DATA_DIRS are dropped.
    system.dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (system.dataHome.isEmpty()) {
        system.dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    }
    const QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    system.dataDirs = dirs.isEmpty() ? QStringList{QStringLiteral("/usr/local/share"),
                                                   QStringLiteral("/usr/share")}
                                     : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return system;
}

DesktopFileOpener::DesktopFileOpener() : DesktopFileOpener(RealSystem()) {}

DesktopFileOpener::DesktopFileOpener(System system) : system_(std::move(system)) {}

bool DesktopFileOpener::OpenWithDefaultApplication(const QString& target) {
    if (target.isEmpty()) {
        return false;
    }
    if (system_.openWithDesktop && system_.openWithDesktop(target)) {
        return true;
    }
    // The flag is set before the lookup, so a failed lookup is never repeated and htmlHandlerExec_
    // stays empty.
    if (!htmlHandlerLooked_) {
        htmlHandlerLooked_ = true;
        const QString id = system_.defaultHtmlHandler ? system_.defaultHtmlHandler() : QString();
        const QString entry = FindDesktopEntry(id, system_.dataHome, system_.dataDirs);
        if (!entry.isEmpty()) {
            htmlHandlerExec_ = ReadExecLine(entry);
        }
    }
    // The browser gets the file as its last argument, exactly as named.
    const QString file =
        target.startsWith(QLatin1Char('/')) ? target : TargetUrl(target).toString();
    // No arguments means there is nothing to start, as when no handler was found, and the call
    // returns false.
    QStringList arguments = ExecArguments(htmlHandlerExec_, file);
    if (arguments.isEmpty() || !system_.start) {
        return false;
    }
    // The first word is the program and the rest are its arguments. The result says whether the
    // detached start succeeded.
    const QString program = arguments.takeFirst();
    return system_.start(program, arguments);
}
