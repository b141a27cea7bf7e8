#include "core/ftp/SystemAuthorities.h"

#include <openssl/err.h>
#include <openssl/x509.h>

#include <curl/curl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace {

// Where the system keeps the authorities it trusts: where libcurl was built to look,
// unless OpenSSL's own variables, which every OpenSSL-based program honours, say else.
struct TrustLocations {
    std::string file;
    std::string directory;
    // Which version of the bundle: a replaced or rewritten file differs in one of these.
    ino_t fileNode = 0;
    off_t fileSize = 0;
    long long fileChangedNs = 0;

    bool operator==(const TrustLocations&) const = default;
};

TrustLocations SystemTrustLocations() {
    static const std::pair<std::string, std::string> builtIn = [] {
        std::pair<std::string, std::string> paths;
        CURL* easy = curl_easy_init();
        char* file = nullptr;
        char* directory = nullptr;
        if (easy != nullptr && curl_easy_getinfo(easy, CURLINFO_CAINFO, &file) == CURLE_OK &&
            file != nullptr) {
            paths.first = file;
        }
        if (easy != nullptr && curl_easy_getinfo(easy, CURLINFO_CAPATH, &directory) == CURLE_OK &&
            directory != nullptr) {
            paths.second = directory;
        }
        curl_easy_cleanup(easy);
        return paths;
    }();
    TrustLocations where;
    const char* file = std::getenv(X509_get_default_cert_file_env());
    const char* directory = std::getenv(X509_get_default_cert_dir_env());
    where.file = file != nullptr ? file : builtIn.first;
    where.directory = directory != nullptr ? directory : builtIn.second;
    struct stat info {};
    if (!where.file.empty() && ::stat(where.file.c_str(), &info) == 0) {
        where.fileNode = info.st_ino;
        where.fileSize = info.st_size;
        where.fileChangedNs = info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec;
    }
    return where;
}

// Reading the bundle (a few hundred certificates) takes some 40 ms of processor time:
// once per process, not per data connection.
class SharedTrustStore {
public:
    // The store with a reference for the caller, or null when it cannot be made.
    X509_STORE* Acquire() {
        const TrustLocations where = SystemTrustLocations();
        std::lock_guard lock(mutex_);
        if (store_ == nullptr || where != loaded_) {
            X509_STORE* fresh = Load(where);
            if (fresh == nullptr) {
                return nullptr;
            }
            X509_STORE_free(store_);
            store_ = fresh;
            loaded_ = where;
        }
        X509_STORE_up_ref(store_);
        return store_;
    }

private:
    static X509_STORE* Load(const TrustLocations& where) {
        X509_STORE* store = X509_STORE_new();
        if (store == nullptr) {
            return nullptr;
        }
        // As libcurl sets its own: issuers from the store come before those the server
        // sends, and an intermediate in the store is an anchor of its own.
        X509_STORE_set_flags(store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
        // A missing or unreadable location only means fewer authorities: the check then
        // refuses what nothing vouches for, and the user is asked.
        if (!where.file.empty()) {
            X509_STORE_load_file(store, where.file.c_str());
        }
        if (!where.directory.empty()) {
            X509_STORE_load_path(store, where.directory.c_str());
        }
        ERR_clear_error();
        return store;
    }

    std::mutex mutex_;
    TrustLocations loaded_;
    X509_STORE* store_ = nullptr;
};

SharedTrustStore& TrustStore() {
    static SharedTrustStore* store = new SharedTrustStore;  // lives until the process ends
    return *store;
}

}  // namespace

bool VerifyAgainstSystemAuthorities(X509_STORE_CTX* presented, int* error) {
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> authorities(TrustStore().Acquire(),
                                                                        &X509_STORE_free);
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> own(X509_STORE_CTX_new(),
                                                                        &X509_STORE_CTX_free);
    if (!authorities || !own ||
        X509_STORE_CTX_init(own.get(), authorities.get(), X509_STORE_CTX_get0_cert(presented),
                            X509_STORE_CTX_get0_untrusted(presented)) != 1 ||
        X509_VERIFY_PARAM_set1(X509_STORE_CTX_get0_param(own.get()),
                               X509_STORE_CTX_get0_param(presented)) != 1) {
        *error = X509_V_ERR_UNSPECIFIED;
        return false;
    }
    const bool ok = X509_verify_cert(own.get()) == 1;
    *error = ok ? X509_V_OK : X509_STORE_CTX_get_error(own.get());
    return ok;
}
