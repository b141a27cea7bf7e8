#pragma once

#include <QString>

#include "core/host/HostTypes.h"

// The checks every connection makes on what goes to a server and what comes back from it,
// before anything is sent or taken.

// A CR, LF or NUL would end a command line early or cut a path short.
inline bool HasLineBreakOrNul(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
           text.contains(QChar(u'\0'));
}

// Any C0 control character or DEL (a login folder a server names, for one).
inline bool HasControlCharacter(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return true;
        }
    }
    return false;
}

// Fills target, when the caller asked for the error.
inline void Report(HostError* target, HostError error) {
    if (target != nullptr) {
        *target = std::move(error);
    }
}
