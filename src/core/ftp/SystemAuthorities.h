#pragma once

#include <openssl/types.h>

// Checks the chain a server presented (as the handshake holds it) against the
// authorities the system trusts, with the handshake's own verification settings; on
// failure error holds OpenSSL's reason (X509_V_ERR_...).
//
// The authorities are read on first use and shared by every connection of the process;
// libcurl alone would read the whole bundle again for each TLS connection. They are read
// anew when the bundle changes. They are where libcurl looks for them, unless
// SSL_CERT_FILE or SSL_CERT_DIR name another bundle or folder, as for other OpenSSL
// programs.
//
// Threading: any thread.
bool VerifyAgainstSystemAuthorities(X509_STORE_CTX* presented, int* error);
