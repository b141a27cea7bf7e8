#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Names that come from a server are outside input: a listing may hold any bytes the
// server likes, and a name is later joined to local folders and sent back in commands.
// These rules decide, in one place, which names Ostrel takes and where they may lead.

// True when a listing entry's name can stand for one item of its folder: not empty, not
// "." or "..", and without "/" or a control character (NUL, CR, LF, TAB, ESC, ...).
// Entries with other names are dropped where the listing is read, so no later step ever
// sees them: a name that reached the tree could not be fetched (libcurl refuses control
// characters in a transfer's path) and could end a command line early.
bool IsUsableEntryName(const QString& name);

// Names and paths as bytes on the wire. Servers send names as UTF-8, or, when they do not
// speak it, as whatever bytes their disk holds. Valid UTF-8 is read as such; every byte
// that is not part of valid UTF-8 becomes the lone surrogate U+DC00 + byte, which no
// valid UTF-8 text can produce, so EncodeHostName gives back exactly the bytes the
// server sent and such a name can be fetched, renamed and removed like any other.
QString DecodeHostName(QByteArrayView bytes);
QByteArray EncodeHostName(const QString& name);

// The one rule for every local path built from a host name (a Get row's target, a copy
// fetched for the editor or for opening): the local file that hostName becomes inside
// folder. folder is an absolute local path; hostName is a name or a relative host path
// ("pub/x/r.txt", a trailing "/" for a folder), each of whose components becomes one
// local name. The result always lies inside folder. When it could not (an absolute or
// empty folder, an empty, "." or ".." component, a NUL), the call returns false with a
// message that says why, and the caller must write nothing.
//
// Bytes of a name that were not UTF-8 on the server (kept as U+DC80..U+DCFF, see
// DecodeHostName) become the Latin-1 letters they most likely were, since a local file
// name here is UTF-8 text.
bool LocalPathForHostName(const QString& folder, const QString& hostName, QString* localPath,
                          QString* error);
