#pragma once

#include <QString>

// The texts of the messages that carry text from outside: a server's reply, a system's
// reason with a file name in it. Each keeps to one length, so no box grows with a name.

// How much of a text from outside a message carries.
inline constexpr qsizetype kMessageTextLimit = 255;

// "<operation> file operation failed.\r\n\r\nCode:  <code>\r\n\r\n<text>", operation
// "Open" or "Save", text cut to kMessageTextLimit.
QString FileOperationFailedText(const QString& operation, int code, const QString& text);
