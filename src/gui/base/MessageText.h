#pragma once

#include <QString>

// How a message box shows text that came from outside (server replies, host and file
// names): LF line ends, very long lines and very many lines shortened in their middle,
// where the start and the end of a name both stay readable.
namespace MessageText {

inline constexpr int kMaxLineLength = 200;
inline constexpr int kMaxLines = 30;

// The text as a box shows it: LF line ends, lines and line count within the limits.
QString Shown(const QString& text);

}  // namespace MessageText
