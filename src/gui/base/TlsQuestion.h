#pragma once

#include <QString>

class QWidget;

// The box that asks what to do about a server that spoke TLS before and does not now:
// "Don't Connect" or "Connect Without TLS". Not connecting is the default button and what
// Escape or closing the box means. Returns true for "Connect Without TLS".
// User-interface thread only.
bool AskConnectWithoutTls(QWidget* parent, const QString& question);

// The box's button texts, for tests that press them.
inline constexpr char kDontConnectButton[] = "&Don't Connect";
inline constexpr char kConnectWithoutTlsButton[] = "Connect &Without TLS";
