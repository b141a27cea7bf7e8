/*
 * Records which servers need passive data connections. The server text is parsed into a lower-case
 * "host:port" key, which names an entry in the passive-servers section of the settings store; the
 * entry is written as "ON" and read back without regard to case.
 */
#include "core/ftp/PassiveServers.h"

#include "core/ftp/FtpTypes.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"

namespace PassiveServers {

QString Key(const QString& serverText) {
    const FtpEndpoint endpoint = ParseServerText(serverText);
    if (!endpoint.valid || endpoint.host.isEmpty()) {
        return QString();
    }
    const QString host = endpoint.host.toLower();
    // A host that contains a colon (an IPv6 literal) is bracketed so the port stays separable:
    // "FE80::1" on port 21 gives "[fe80::1]:21".
    return (host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host) +
           QLatin1Char(':') + QString::number(endpoint.port);
}

bool IsKnown(const SettingsStore& store, const QString& serverText) {
    const QString key = Key(serverText);
    return !key.isEmpty() &&
           store.ReadString(QLatin1String(Settings::kPassiveServersSection), key, QString())
                   .compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
}

void Remember(SettingsStore& store, const QString& serverText) {
    const QString key = Key(serverText);
    if (!key.isEmpty()) {
        store.WriteString(QLatin1String(Settings::kPassiveServersSection), key,
                          QStringLiteral("ON"));
    }
}

}  // namespace PassiveServers
