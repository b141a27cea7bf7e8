/*
 * Turns the server text a user typed into an FtpEndpoint. A scheme prefix, if any, picks the
 * security mode and the default port. The rest is then read as a bracketed IPv6 address with an
 * optional port, as a bare IPv6 address, or as a host name with an optional port. Any form it
 * cannot read returns an endpoint whose valid stays false, so the caller must check it before
 * using host or port.
 */
#include "core/ftp/FtpTypes.h"

#include <arpa/inet.h>

namespace {

constexpr int kDefaultPort = 21;
constexpr int kImplicitTlsPort = 990;

struct Scheme {
    const char* prefix;
    FtpSecurity security;
    int port;
};
// Tried in order with a case-insensitive prefix test, and the first match wins; text without any
// of these prefixes keeps WhenOffered and port 21.
constexpr Scheme kSchemes[] = {
    {"ftp://", FtpSecurity::WhenOffered, kDefaultPort},
    {"ftpes://", FtpSecurity::Required, kDefaultPort},
    {"ftps://", FtpSecurity::Implicit, kImplicitTlsPort},
};

// A host name may hold letters of any script (libcurl turns them into IDNA), digits,
// dots, hyphens and underscores; anything that would change how the URL is read is out.
bool IsPlainHostName(const QString& host) {
    if (host.isEmpty()) {
        return false;
    }
    for (const QChar c : host) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f) {
            return false;
        }
        if (QStringLiteral("/\\?#@[]%:;,\"'<>{}|^`").contains(c)) {
            return false;
        }
    }
    return true;
}

bool ParsePort(const QString& text, int* port) {
    if (text.isEmpty() || text.size() > 5) {
        return false;
    }
    for (const QChar c : text) {
        // isDigit also accepts digits of other scripts, so the upper bound keeps only '0' to '9'.
        // Five characters still let "99999" through, which the range check below refuses, as it
        // does "0".
        if (!c.isDigit() || c.unicode() > '9') {
            return false;
        }
    }
    const int value = text.toInt();
    if (value < 1 || value > 65535) {
        return false;
    }
    *port = value;
    return true;
}

bool IsIpv6Literal(const QString& text) {
    in6_addr address{};
    // The second test refuses any non-ASCII character, whose Latin-1 and UTF-8 forms differ, so
    // inet_pton never sees a lossy conversion.
    return inet_pton(AF_INET6, text.toLatin1().constData(), &address) == 1 &&
           text.toLatin1() == text.toUtf8();
}

}  // namespace

FtpEndpoint ParseServerText(const QString& serverText) {
    FtpEndpoint endpoint;
    QString rest = serverText.trimmed();
    int port = kDefaultPort;
    for (const Scheme& scheme : kSchemes) {
        const QLatin1String prefix(scheme.prefix);
        if (rest.startsWith(prefix, Qt::CaseInsensitive)) {
            rest = rest.mid(prefix.size());
            endpoint.security = scheme.security;
            port = scheme.port;
            // A path after the authority names nothing the connection uses.
            const qsizetype slash = rest.indexOf(QLatin1Char('/'));
            if (slash >= 0) {
                rest.truncate(slash);
            }
            break;
        }
    }
    // Without a scheme no path is cut, so "host/pub" keeps its slash and fails the host-name check
    // below.
    if (rest.isEmpty()) {
        return endpoint;
    }

    QString host;
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0) {
            return endpoint;
        }
        host = rest.mid(1, close - 1);
        const QString after = rest.mid(close + 1);
        if (!after.isEmpty() &&
            !(after.startsWith(QLatin1Char(':')) && ParsePort(after.mid(1), &port))) {
            return endpoint;
        }
        if (!IsIpv6Literal(host)) {
            return endpoint;
        }
    } else if (rest.count(QLatin1Char(':')) > 1) {
        // A bare IPv6 address: its colons leave no room for a port.
        host = rest;
        if (!IsIpv6Literal(host)) {
            return endpoint;
        }
    } else {
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        host = colon < 0 ? rest : rest.left(colon);
        if (colon >= 0 && !ParsePort(rest.mid(colon + 1), &port)) {
            return endpoint;
        }
        if (!IsPlainHostName(host)) {
            return endpoint;
        }
    }
    endpoint.host = host;
    endpoint.port = port;
    endpoint.valid = true;
    return endpoint;
}
