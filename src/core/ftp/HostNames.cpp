/*
 * Checks entry names from a host and maps a host name onto a path inside a local folder.
 * LocalPathForHostName splits the name on slashes and refuses any component that is empty, ".",
 * ".." or holds NUL. It appends each remaining component after LocalName and checks once more that
 * the cleaned result stays below the folder. A trailing slash marks a folder and is kept on the
 * result.
 */
#include "core/ftp/HostNames.h"

#include <QDir>
#include <QStringList>

namespace {

// Long names are cut in messages; the start says enough.
constexpr qsizetype kShownNameLength = 200;

QString Shown(const QString& text) {
    return text.size() > kShownNameLength ? text.left(kShownNameLength) + QStringLiteral("...")
                                          : text;
}

QString LocalName(QString component) {
    for (QChar& c : component) {
        // Each character from U+DC80 to U+DCFF becomes the one 0xDC00 below it; for example,
        // U+DCE9 becomes U+00E9. All other characters stay as they are.
        if (c.unicode() >= 0xdc80 && c.unicode() <= 0xdcff) {
            c = QChar(static_cast<char16_t>(c.unicode() - 0xdc00));
        }
    }
    return component;
}

}  // namespace

bool IsUsableEntryName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        return false;
    }
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\r') || c == QLatin1Char('\n') ||
            c.unicode() == 0) {
            return false;
        }
    }
    return true;
}

bool LocalPathForHostName(const QString& folder, const QString& hostName, QString* localPath,
                          QString* error) {
    // Both out pointers may be null: error is written only on failure, and localPath only on
    // success.
    const auto fail = [&](const QString& why) {
        if (error != nullptr) {
            *error = why;
        }
        return false;
    };
    if (!folder.startsWith(QLatin1Char('/'))) {
        return fail(QStringLiteral("\"%1\" is not an absolute local folder; nothing was written.")
                        .arg(Shown(folder)));
    }
    const QString refused = QStringLiteral(
                                "The host name \"%1\" does not name a file inside %2; "
                                "nothing was written.")
                                .arg(Shown(hostName), Shown(folder));
    QStringList components = hostName.split(QLatin1Char('/'));
    // "a/b/" splits into a, b and an empty last part, which marks a folder. An empty name gives a
    // single empty part, which is not dropped and is refused below, as are leading or doubled
    // slashes.
    const bool isFolder = components.size() > 1 && components.last().isEmpty();
    if (isFolder) {
        components.removeLast();
    }
    QString path = QDir::cleanPath(folder);
    // For folder "/tmp/x/", cleanPath gives "/tmp/x" and base "/tmp/x/". For the root folder, base
    // stays "/", so the first component joins as "/a" without a doubled slash.
    const QString base = path == QLatin1String("/") ? path : path + QLatin1Char('/');
    for (const QString& component : components) {
        if (component.isEmpty() || component == QLatin1String(".") ||
            component == QLatin1String("..") || component.contains(QChar(u'\0'))) {
            return fail(refused);
        }
        if (!path.endsWith(QLatin1Char('/'))) {
            path += QLatin1Char('/');
        }
        path += LocalName(component);
    }
    // What the components allow already keeps the path inside; this says it once more in
    // the terms that matter, so a later change of the rules cannot quietly break it.
    if (!QDir::cleanPath(path).startsWith(base) || QDir::cleanPath(path).size() <= base.size()) {
        return fail(refused);
    }
    if (isFolder) {
        path += QLatin1Char('/');
    }
    if (localPath != nullptr) {
        *localPath = path;
    }
    return true;
}
