#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <curl/curl.h>

#include "core/log/LogLine.h"

// What the log keeps of libcurl's debug output: every command sent and every reply line
// received, one line per TLS handshake ("TLS: TLSv1.3 / TLS_AES_256_GCM_SHA384"), the
// connections made and closed, and what failed. File data, TLS records and libcurl's
// chatter about its own state are left out. The password is masked before a line
// leaves here.
struct CurlLogLine {
    LogLine::Kind kind = LogLine::Kind::Info;
    QString text;
};

QList<CurlLogLine> CurlDebugLines(curl_infotype type, QByteArrayView data,
                                  const QString& password);
