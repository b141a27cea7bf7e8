#include "core/ftp/CurlDebugLog.h"

namespace {

// How libcurl's informational lines worth a user's reading begin.
constexpr QLatin1String kKeptInfo[] = {
    QLatin1String("Connected to "),       QLatin1String("SSL connection using "),
    QLatin1String("Closing connection"),  QLatin1String("Connection died"),
    QLatin1String("Recv failure"),        QLatin1String("Send failure"),
    QLatin1String("Operation timed out"),
};

// Whether an informational line is worth keeping, judged on its UTF-8 bytes: each file
// moved brings several such lines, nearly all dropped, and none becomes text before it
// passes. The bytes are read as Latin-1, which gives the ASCII letters looked for as they
// are.
bool KeepInfo(QByteArrayView bytes) {
    const QLatin1String line(bytes.data(), bytes.size());
    for (const QLatin1String& start : kKeptInfo) {
        if (line.startsWith(start)) {
            return true;
        }
    }
    // "TLSv1.3 (OUT), TLS handshake, ..." records are the handshake's steps, summed up
    // by the "SSL connection using" line; other failures are worth seeing.
    // "sa_addr inet_ntop() failed" is libcurl trying an address family it then does
    // without, on every active-mode transfer: no failure of the user's.
    return !line.startsWith(QLatin1String("TLSv")) && !line.startsWith(QLatin1String("SSLv")) &&
           !line.startsWith(QLatin1String("sa_addr ")) &&
           line.contains(QLatin1String("fail"), Qt::CaseInsensitive);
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
    QList<CurlLogLine> lines;
    const auto add = [&](QStringView part) {
        while (!part.isEmpty() && (part.back() == QLatin1Char('\r') || part.back().isSpace())) {
            part.chop(1);
        }
        if (part.isEmpty()) {
            return;
        }
        QString line = part.toString();
        if (kind == LogLine::Kind::Info &&
            line.startsWith(QLatin1String("SSL connection using "))) {
            line = QStringLiteral("TLS: ") + line.mid(21);
        }
        lines.append({kind, MaskPassword(line, password)});
    };
    if (kind == LogLine::Kind::Info) {
        while (!data.isEmpty()) {
            const qsizetype end = data.indexOf('\n');
            const QByteArrayView line = end < 0 ? data : data.first(end);
            data = end < 0 ? QByteArrayView() : data.sliced(end + 1);
            if (KeepInfo(line)) {
                add(QString::fromUtf8(line));
            }
        }
        return lines;
    }
    const QString text = QString::fromUtf8(data);
    for (QStringView part : QStringView(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        add(part);
    }
    return lines;
}
