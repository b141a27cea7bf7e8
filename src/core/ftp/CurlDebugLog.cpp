#include "core/ftp/CurlDebugLog.h"

#include <algorithm>

namespace {

// How libcurl's informational lines worth a user's reading begin.
constexpr QLatin1String kKeptInfo[] = {
    QLatin1String("Connected to "),       QLatin1String("SSL connection using "),
    QLatin1String("Closing connection"),  QLatin1String("Connection died"),
    QLatin1String("Recv failure"),        QLatin1String("Send failure"),
    QLatin1String("Operation timed out"),
};

bool KeepInfo(const QString& text) {
    for (const QLatin1String& start : kKeptInfo) {
        if (text.startsWith(start)) {
            return true;
        }
    }
    // "TLSv1.3 (OUT), TLS handshake, ..." records are the handshake's steps, summed up
    // by the "SSL connection using" line; other failures are worth seeing.
    // "sa_addr inet_ntop() failed" is libcurl trying an address family it then does
    // without, on every active-mode transfer: no failure of the user's.
    return !text.startsWith(QLatin1String("TLSv")) && !text.startsWith(QLatin1String("SSLv")) &&
           !text.startsWith(QLatin1String("sa_addr ")) &&
           text.contains(QLatin1String("fail"), Qt::CaseInsensitive);
}

// Whether any line of an informational call may be kept, looked for in its bytes.
// Each file moved brings several such calls, nearly all dropped: this spares turning
// them into text first. ("fail" can only match ASCII letters in UTF-8 text.)
bool MayKeepInfo(QByteArrayView data) {
    for (const QLatin1String& start : kKeptInfo) {
        if (data.contains(QByteArrayView(start.data(), start.size()))) {
            return true;
        }
    }
    static constexpr char kFail[] = "fail";
    const auto found = std::search(data.begin(), data.end(), kFail, kFail + 4, [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
    });
    return found != data.end();
}

}  // namespace

QList<CurlLogLine> CurlDebugLines(curl_infotype type, QByteArrayView data,
                                  const QString& password) {
    LogLine::Kind kind;
    switch (type) {
        case CURLINFO_HEADER_OUT:
            kind = LogLine::Kind::Sent;
            break;
        case CURLINFO_HEADER_IN:
            kind = LogLine::Kind::Received;
            break;
        case CURLINFO_TEXT:
            kind = LogLine::Kind::Info;
            break;
        default:
            return {};  // file data and TLS records
    }
    if (kind == LogLine::Kind::Info && !MayKeepInfo(data)) {
        return {};
    }
    QList<CurlLogLine> lines;
    const QString text = QString::fromUtf8(data);
    for (QStringView part : QStringView(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        while (!part.isEmpty() && (part.back() == QLatin1Char('\r') || part.back().isSpace())) {
            part.chop(1);
        }
        if (part.isEmpty()) {
            continue;
        }
        QString line = part.toString();
        if (kind == LogLine::Kind::Info) {
            if (!KeepInfo(line)) {
                continue;
            }
            if (line.startsWith(QLatin1String("SSL connection using "))) {
                line = QStringLiteral("TLS: ") + line.mid(21);
            }
        }
        lines.append({kind, MaskPassword(line, password)});
    }
    return lines;
}
