#include "core/sftp/SftpServerText.h"

namespace {

constexpr QLatin1StringView kScheme("sftp://");

bool IsHostCharacter(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('.') ||
           c == QLatin1Char('_');
}

}  // namespace

bool IsSftpServerText(const QString& serverText) {
    return serverText.trimmed().startsWith(kScheme, Qt::CaseInsensitive);
}

SftpEndpoint ParseSftpServerText(const QString& serverText) {
    SftpEndpoint endpoint;
    QString rest = serverText.trimmed();
    if (!rest.startsWith(kScheme, Qt::CaseInsensitive)) {
        return endpoint;
    }
    rest = rest.mid(kScheme.size());
    if (rest.endsWith(QLatin1Char('/'))) {
        rest.chop(1);
    }
    QString portText;
    // The host is what lies between the brackets, and after "]" there must be either nothing or
    // ":port".
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0) {
            return endpoint;
        }
        endpoint.host = rest.mid(1, close - 1);
        const QString after = rest.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(QLatin1Char(':'))) {
                return endpoint;
            }
            portText = after.mid(1);
        }
        // Only hex digits, colons and dots pass, so a zone suffix such as "%eth0" makes the text
        // invalid.
        for (const QChar c : endpoint.host) {
            if (!c.isDigit() && !(c >= QLatin1Char('a') && c <= QLatin1Char('f')) &&
                !(c >= QLatin1Char('A') && c <= QLatin1Char('F')) && c != QLatin1Char(':') &&
                c != QLatin1Char('.')) {
                return endpoint;
            }
        }
    } else {
        // With "host:22:33" the port text is "22:33", which toInt refuses.
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        endpoint.host = colon < 0 ? rest : rest.left(colon);
        if (colon >= 0) {
            portText = rest.mid(colon + 1);
        }
        // Only what a host name may hold: no user part ("user@"), no path, no spaces.
        for (const QChar c : endpoint.host) {
            if (!IsHostCharacter(c)) {
                return endpoint;
            }
        }
    }
    if (endpoint.host.isEmpty()) {
        return endpoint;
    }
    if (!portText.isNull()) {
        bool ok = false;
        const int port = portText.toInt(&ok);
        if (!ok || port < 1 || port > 65535 || portText.startsWith(QLatin1Char('+'))) {
            return endpoint;
        }
        endpoint.port = port;
    }
    endpoint.valid = true;
    return endpoint;
}
