#pragma once

#include <QString>

#include "core/sftp/SshKnownHosts.h"

class Messenger;

// The user's decision about a server's host key that no known_hosts file lists: asked
// through the messenger (one question per key however many workers meet it, "Trust Once"
// kept until Ostrel closes), "Trust Always" written to Ostrel's own known_hosts file.
// Any thread.
namespace HostKeyTrust {

// Whether to go on with the key; result is what the known_hosts files said about it.
// A known key passes without a question, a revoked one never does.
bool Decide(Messenger& messenger, const QString& ownFile, const SshHostKey& key,
            const KnownHostResult& result);

// The question about key; a non-empty listed fingerprint makes it the warning about a
// changed key.
QString QuestionText(const SshHostKey& key, const QString& listedFingerprint);

}  // namespace HostKeyTrust
