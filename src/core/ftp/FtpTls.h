#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <curl/curl.h>

#include <functional>

#include "core/ftp/FtpTypes.h"

// A server's certificate as the user is shown it.
struct ServerCertificate {
    QString host;  // the server as the connection names it
    int port = 0;
    QString subject;  // one line, RFC 2253 ("CN=ftp.example.org,O=Example")
    QString issuer;
    QDateTime notBefore;  // UTC
    QDateTime notAfter;
    QByteArray sha256;  // digest of the whole certificate (DER), 32 bytes
    // Why the system does not vouch for it, one sentence each; empty when it does.
    QStringList problems;
};

// "AB:CD:...": how fingerprints are shown.
QString FingerprintText(const QByteArray& digest);

// The TLS side of one transport: the options that choose TLS for the server text, and
// the check of the server's certificate on every TLS connection the handle makes (the
// control connection and each data connection).
//
// The check lets the system's trust store decide, as libcurl would, and keeps the
// certificate the server presented, so that a refused one can be shown to the user. Once
// the user has chosen to trust a certificate, the check accepts exactly that one (same
// digest), whoever signed it and whatever name it carries, and nothing else.
//
// Threading: used by the thread that drives the handle.
class FtpTlsCheck {
public:
    // Sets the handle's TLS options for security and installs the check; host is the
    // name the certificate must carry.
    void Apply(CURL* easy, const QString& host, int port, FtpSecurity security);

    // Forgets the certificate seen and the closing notices counted, before a request.
    void Forget() {
        seen_ = false;
        closeNotices_ = 0;
    }
    // How many TLS closing notices (close_notify) the server sent since Forget: a TLS
    // stream that ends without one may have been cut short by someone in between.
    int CloseNotices() const { return closeNotices_; }
    // The certificate the last handshake presented, when one was seen.
    bool Seen(ServerCertificate* certificate) const;

    // From now on accepts only the certificate with this digest.
    void Trust(CURL* easy, const QByteArray& sha256);
    const QByteArray& Trusted() const { return trusted_; }
    // Tells whether the handshake about to begin is the control connection's (the
    // transport knows from where the request stands).
    void SetControlHandshakeTest(std::function<bool()> test) { isControl_ = std::move(test); }
    // Whether the last control connection speaks TLS 1.3.
    bool ControlUsesTls13() const { return controlVersion_ == 0x0304; }
    // No TLS 1.3 from now on: for servers that refuse data connections that resume a TLS
    // 1.3 session the way libcurl does it.
    static void LimitToTls12(CURL* easy);
    // A certificate the owner trusted earlier for this server: the check takes it as
    // the system's trust store would, without a refused handshake first. Any other goes
    // through the ordinary check.
    void Expect(const QByteArray& sha256) { expected_ = sha256; }

private:
    static CURLcode OnSslContext(CURL* easy, void* sslContext, void* self);
    static int OnVerify(struct x509_store_ctx_st* store, void* self);
    static void OnInfo(const struct ssl_st* ssl, int where, int value);

    QString host_;
    int port_ = 0;
    QByteArray trusted_;
    QByteArray expected_;
    bool seen_ = false;
    int closeNotices_ = 0;
    std::function<bool()> isControl_;
    int controlVersion_ = 0;
    ServerCertificate certificate_;
};
