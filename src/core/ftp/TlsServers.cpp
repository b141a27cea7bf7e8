/*
 * Keeps two records per server in the settings store, both keyed by CertificateTrust::Key: whether
 * the server must speak TLS, and whether it may be offered TLS 1.2 at most. Once set, the TLS
 * record is "ON" or "OFF". With neither value, a stored certificate digest counts as remembered.
 * The file also builds the question shown when a remembered server no longer offers TLS.
 */
#include "core/ftp/TlsServers.h"

#include "core/ftp/CertificateTrust.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"

namespace TlsServers {

namespace {

// Trimmed and upper-cased, so " on" reads as "ON"; empty when nothing is stored.
QString Recorded(const SettingsStore& store, const QString& host, int port) {
    return store
        .ReadString(QLatin1String(Settings::kTlsServersSection), CertificateTrust::Key(host, port),
                    QString())
        .trimmed()
        .toUpper();
}

void Record(SettingsStore& store, const QString& host, int port, const QString& value) {
    // Writes only when the value changes, so repeated Remember or Forget calls leave the store
    // untouched.
    if (Recorded(store, host, port) != value) {
        store.WriteString(QLatin1String(Settings::kTlsServersSection),
                          CertificateTrust::Key(host, port), value);
    }
}

}  // namespace

bool IsRemembered(const SettingsStore& store, const QString& host, int port) {
    const QString recorded = Recorded(store, host, port);
    if (recorded == QLatin1String("ON")) {
        return true;
    }
    if (recorded == QLatin1String("OFF")) {
        return false;
    }
    // With no explicit record, a server with a stored certificate digest counts as a TLS server;
    // an explicit "OFF" overrides that digest.
    return !CertificateTrust::StoredDigest(store, host, port).isEmpty();
}

void Remember(SettingsStore& store, const QString& host, int port) {
    Record(store, host, port, QStringLiteral("ON"));
}

void Forget(SettingsStore& store, const QString& host, int port) {
    Record(store, host, port, QStringLiteral("OFF"));
}

bool NeedsTls12(const SettingsStore& store, const QString& host, int port) {
    return store
               .ReadString(QLatin1String(Settings::kTls12ServersSection),
                           CertificateTrust::Key(host, port), QString())
               .compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
}

void RememberTls12(SettingsStore& store, const QString& host, int port) {
    store.WriteString(QLatin1String(Settings::kTls12ServersSection),
                      CertificateTrust::Key(host, port), QStringLiteral("ON"));
}

QString QuestionText(const QString& host, int port) {
    return QStringLiteral(
               "%1 offered TLS before and does not now: someone may be reading the "
               "connection.\r\n\r\n"
               "Nothing has been sent yet. Connect without TLS? The password then goes to the "
               "server in clear, and Ostrel forgets that this server speaks TLS.")
        .arg(CertificateTrust::Key(host, port));
}

}  // namespace TlsServers
