#include "core/ftp/FtpTls.h"

#include <QCoreApplication>

#include "core/ftp/SystemAuthorities.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

QString NameText(const X509_NAME* name) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!bio ||
        X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) < 0) {
        return QString();
    }
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return QString::fromUtf8(data, static_cast<qsizetype>(length));
}

QDateTime TimeOf(const ASN1_TIME* time) {
    tm parts{};
    if (time == nullptr || ASN1_TIME_to_tm(time, &parts) != 1) {
        return QDateTime();
    }
    return QDateTime(QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday),
                     QTime(parts.tm_hour, parts.tm_min, parts.tm_sec), Qt::UTC);
}

QByteArray DigestOf(const X509* certificate) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (X509_digest(certificate, EVP_sha256(), digest, &length) != 1) {
        return QByteArray();
    }
    return QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length));
}

bool NameMatches(X509* certificate, const QString& host) {
    const QByteArray name = host.toUtf8();
    if (X509_check_ip_asc(certificate, name.constData(), 0) == 1) {
        return true;
    }
    return X509_check_host(certificate, name.constData(), static_cast<size_t>(name.size()), 0,
                           nullptr) == 1;
}

QString DateText(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'"));
}

// The chain's failure in the user's words; dates and names are told apart elsewhere.
QString ChainProblem(int error) {
    switch (error) {
        case X509_V_OK:
        case X509_V_ERR_CERT_HAS_EXPIRED:
        case X509_V_ERR_CERT_NOT_YET_VALID:
            return QString();
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
            return QCoreApplication::translate(
                "FtpTls",
                "It is self-signed: no authority this system trusts vouches "
                "for it.");
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
            return QCoreApplication::translate(
                "FtpTls", "Its issuer is not an authority this system trusts.");
        default:
            return QCoreApplication::translate("FtpTls", "It does not check out: %1.")
                .arg(QString::fromUtf8(X509_verify_cert_error_string(error)));
    }
}

}  // namespace

QString FingerprintText(const QByteArray& digest) {
    return QString::fromLatin1(digest.toHex(':').toUpper());
}

void FtpTlsCheck::Apply(CURL* easy, const QString& host, int port, FtpSecurity security) {
    host_ = host;
    port_ = port;
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
    // "When offered" tries AUTH TLS and goes on in clear only when the server refuses the
    // command; once the server has agreed, a failed handshake fails the connection.
    long use = CURLUSESSL_ALL;
    if (security == FtpSecurity::WhenOffered) {
        use = CURLUSESSL_TRY;
    } else if (security == FtpSecurity::Off) {
        use = CURLUSESSL_NONE;
    }
    curl_easy_setopt(easy, CURLOPT_USE_SSL, use);
    curl_easy_setopt(easy, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    // Data connections resume the control connection's TLS session: servers (vsftpd by
    // default) refuse data connections that do not, so that nobody else can take them.
    curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // The system's authorities come from the shared store, in OnVerify.
    curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, trusted_.isEmpty() ? 2L : 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &FtpTlsCheck::OnSslContext);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, this);
}

bool FtpTlsCheck::Seen(ServerCertificate* certificate) const {
    if (!seen_) {
        return false;
    }
    if (certificate != nullptr) {
        *certificate = certificate_;
    }
    return true;
}

void FtpTlsCheck::Trust(CURL* easy, const QByteArray& sha256) {
    trusted_ = sha256;
    // The user has accepted the name the certificate carries along with it; the digest
    // check in OnVerify is what holds the connection to that one certificate.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
}

namespace {

// Where a context keeps the check it belongs to, for callbacks that get no pointer, and
// whether it is the control connection's.
int CheckIndex() {
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}
int ControlIndex() {
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

}  // namespace

CURLcode FtpTlsCheck::OnSslContext(CURL*, void* sslContext, void* self) {
    auto* context = static_cast<SSL_CTX*>(sslContext);
    auto* check = static_cast<FtpTlsCheck*>(self);
    SSL_CTX_set_cert_verify_callback(context, &FtpTlsCheck::OnVerify, self);
    SSL_CTX_set_ex_data(context, CheckIndex(), self);
    SSL_CTX_set_info_callback(context, &FtpTlsCheck::OnInfo);
    const bool control = !check->isControl_ || check->isControl_();
    SSL_CTX_set_ex_data(context, ControlIndex(), control ? context : nullptr);
    return CURLE_OK;
}

// libcurl reads a TLS stream's end the same with or without the closing notice; the
// alert itself is only seen here.
void FtpTlsCheck::OnInfo(const SSL* ssl, int where, int value) {
    SSL_CTX* context = SSL_get_SSL_CTX(ssl);
    auto* check = static_cast<FtpTlsCheck*>(SSL_CTX_get_ex_data(context, CheckIndex()));
    if (check == nullptr) {
        return;
    }
    if ((where & SSL_CB_HANDSHAKE_DONE) != 0 &&
        SSL_CTX_get_ex_data(context, ControlIndex()) != nullptr) {
        check->controlVersion_ = SSL_version(ssl);
    }
    if ((where & SSL_CB_READ_ALERT) == SSL_CB_READ_ALERT && (value & 0xff) == SSL_AD_CLOSE_NOTIFY) {
        ++check->closeNotices_;
    }
}

void FtpTlsCheck::LimitToTls12(CURL* easy) {
    curl_easy_setopt(easy, CURLOPT_SSLVERSION,
                     static_cast<long>(CURL_SSLVERSION_TLSv1_2) |
                         static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
}

// Runs in place of OpenSSL's chain check, in every handshake (a resumed session has none).
int FtpTlsCheck::OnVerify(X509_STORE_CTX* store, void* self) {
    auto* check = static_cast<FtpTlsCheck*>(self);
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    if (leaf == nullptr) {
        return 0;
    }
    ServerCertificate& seen = check->certificate_;
    seen = ServerCertificate{};
    seen.host = check->host_;
    seen.port = check->port_;
    seen.subject = NameText(X509_get_subject_name(leaf));
    seen.issuer = NameText(X509_get_issuer_name(leaf));
    seen.notBefore = TimeOf(X509_get0_notBefore(leaf));
    seen.notAfter = TimeOf(X509_get0_notAfter(leaf));
    seen.sha256 = DigestOf(leaf);
    check->seen_ = true;

    if (!check->trusted_.isEmpty()) {
        const bool same = !seen.sha256.isEmpty() && seen.sha256 == check->trusted_;
        X509_STORE_CTX_set_error(store, same ? X509_V_OK : X509_V_ERR_CERT_REJECTED);
        if (!same) {
            seen.problems << QCoreApplication::translate(
                "FtpTls", "It is not the certificate that was trusted.");
        }
        return same ? 1 : 0;
    }
    if (!check->expected_.isEmpty() && seen.sha256 == check->expected_) {
        X509_STORE_CTX_set_error(store, X509_V_OK);
        return 1;
    }

    int error = X509_V_OK;
    const bool ok = VerifyAgainstSystemAuthorities(store, &error);
    X509_STORE_CTX_set_error(store, error);
    if (X509_cmp_current_time(X509_get0_notAfter(leaf)) < 0) {
        seen.problems << QCoreApplication::translate("FtpTls", "It expired on %1.")
                             .arg(DateText(seen.notAfter));
    } else if (X509_cmp_current_time(X509_get0_notBefore(leaf)) > 0) {
        seen.problems << QCoreApplication::translate("FtpTls", "It is not valid before %1.")
                             .arg(DateText(seen.notBefore));
    }
    if (const QString problem = ChainProblem(error); !problem.isEmpty()) {
        seen.problems << problem;
    }
    if (!NameMatches(leaf, check->host_)) {
        seen.problems << QCoreApplication::translate("FtpTls",
                                                     "It was issued for another name than %1.")
                             .arg(check->host_);
    }
    return ok ? 1 : 0;
}
