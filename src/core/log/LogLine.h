#pragma once

#include <QList>
#include <QString>

// One line of the conversation with a server.
struct LogLine {
    enum class Kind {
        Sent,      // a command Ostrel sent
        Received,  // a reply line from the server
        Info,      // what the connection did: connected, a handshake, a closed link
    };

    qint64 msecsSinceEpoch = 0;
    int worker = 0;  // the worker's number as the user counts them, from 1
    Kind kind = Kind::Info;
    QString text;
};

using LogLines = QList<LogLine>;

// "12:34:56.789 [3] > USER anonymous": the local time, the worker, ">" for a command,
// "<" for a reply, "*" for the rest.
QString FormatLogLine(const LogLine& line);

// The password never reaches the log in the clear: a PASS command shows "PASS ****",
// and the password, wherever else it appears (a server that repeats it, a proxy's
// login), becomes "****".
QString MaskPassword(const QString& text, const QString& password);
