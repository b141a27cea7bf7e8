#pragma once

#include <QString>

#include "core/settings/Messenger.h"

class QMessageBox;
class QWidget;

// The box that asks whether to trust a server's certificate: "Trust Once", "Trust
// Always" or "Don't Trust". Refusing is the default button and what Escape or closing the
// box means. User-interface thread only.
TrustAnswer AskCertificateTrust(QWidget* parent, const QString& question);

// The box's button texts, for tests that press them.
inline constexpr char kTrustOnceButton[] = QT_TRANSLATE_NOOP("CertificateQuestion", "Trust &Once");
inline constexpr char kTrustAlwaysButton[] =
    QT_TRANSLATE_NOOP("CertificateQuestion", "Trust &Always");
inline constexpr char kDontTrustButton[] = QT_TRANSLATE_NOOP("CertificateQuestion", "&Don't Trust");
