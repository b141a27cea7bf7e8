/*
 * Keeps and checks the user's trust in server certificates. Key names a server; StoredDigest reads
 * the hex digest saved under that key in the trusted-certificates section. Decide compares the
 * stored digest with the certificate's SHA-256 and, when they differ, asks through the messenger
 * with the wording QuestionText builds, writing the new digest back only on an "always" answer.
 */
#include "core/ftp/CertificateTrust.h"

#include <QCoreApplication>

#include "core/ftp/FtpTls.h"
#include "core/settings/Messenger.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"

namespace CertificateTrust {

namespace {

// An invalid time, a date the certificate did not give, is shown as "(unknown)" instead of an
// empty field.
QString DateText(const QDateTime& time) {
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'"))
                          : QStringLiteral("(unknown)");
}

}  // namespace

QString Key(const QString& host, int port) {
    // Lower-casing lets hosts that differ only in case share one key; a colon marks an IPv6
    // address, so "::1" with port 21 gives "[::1]:21" and "Example.COM" with 990 gives
    // "example.com:990".
    const QString lower = host.toLower();
    return (lower.contains(QLatin1Char(':')) ? QLatin1Char('[') + lower + QLatin1Char(']')
                                             : lower) +
           QLatin1Char(':') + QString::number(port);
}

QByteArray StoredDigest(const SettingsStore& store, const QString& host, int port) {
    const QString text = store.ReadString(QLatin1String(Settings::kTrustedCertificatesSection),
                                          Key(host, port), QString());
    const QByteArray digest = QByteArray::fromHex(text.toLatin1());
    // Any stored value that does not decode to exactly 32 bytes, such as a missing or damaged one,
    // counts as nothing stored.
    return digest.size() == 32 ? digest : QByteArray();
}

bool Decide(SettingsStore& store, Messenger& messenger, const ServerCertificate& certificate) {
    // A certificate without a digest cannot be compared or remembered, so it is refused without a
    // question.
    if (certificate.sha256.isEmpty()) {
        return false;
    }
    const QByteArray stored = StoredDigest(store, certificate.host, certificate.port);
    // An empty stored digest never matches here, because the certificate's digest was checked to
    // be non-empty.
    if (stored == certificate.sha256) {
        return true;
    }
    const TrustAnswer answer = messenger.AskTrust(QuestionText(certificate, stored));
    if (answer == TrustAnswer::Always) {
        store.WriteString(QLatin1String(Settings::kTrustedCertificatesSection),
                          Key(certificate.host, certificate.port),
                          QString::fromLatin1(certificate.sha256.toHex()));
    }
    // Every answer but No lets the connection go on; only Always is written to the store.
    return answer != TrustAnswer::No;
}

QString QuestionText(const ServerCertificate& certificate, const QByteArray& storedDigest) {
    const QString server = Key(certificate.host, certificate.port);
    QString text;
    // A digest already stored turns the question into a warning about a change, showing both
    // fingerprints.
    if (!storedDigest.isEmpty()) {
        text = QCoreApplication::translate(
                   "CertificateTrust",
                   "The certificate of %1 has CHANGED since you chose to trust it always. "
                   "The server may have a new certificate, or someone may be listening in "
                   "between.\r\n\r\n"
                   "Trusted SHA-256 fingerprint:\r\n%2\r\n\r\n"
                   "New SHA-256 fingerprint:\r\n%3\r\n\r\n")
                   .arg(server, FingerprintText(storedDigest), FingerprintText(certificate.sha256));
    } else {
        text = QCoreApplication::translate(
                   "CertificateTrust",
                   "The certificate of %1 is not vouched for by this system.\r\n\r\n")
                   .arg(server);
    }
    for (const QString& problem : certificate.problems) {
        text += problem + QStringLiteral("\r\n");
    }
    // The blank line after the problems is added only when there were any, so the details follow
    // directly otherwise.
    if (!certificate.problems.isEmpty()) {
        text += QStringLiteral("\r\n");
    }
    text +=
        QCoreApplication::translate(
            "CertificateTrust",
            "Server:  %1\r\nSubject:  %2\r\nIssuer:  %3\r\nValid from:  %4\r\n"
            "Valid until:  %5\r\nSHA-256 fingerprint:\r\n%6\r\n\r\n"
            "Trust this certificate? Nothing, the password neither, is sent to "
            "the server before you do.")
            .arg(server, certificate.subject, certificate.issuer, DateText(certificate.notBefore),
                 DateText(certificate.notAfter), FingerprintText(certificate.sha256));
    return text;
}

}  // namespace CertificateTrust
