#pragma once

#include <QtGlobal>

#include <deque>
#include <functional>

#include "core/host/HostTypes.h"

class SftpSession;
struct sftp_file_struct;

// The two whole-file transfers, each keeping many requests in flight as OpenSSH's client
// does (64 of 32 KiB): a request at a time would wait a round trip for every piece.
namespace SftpTransfers {

inline constexpr quint32 kRequestBytes = 32 * 1024;
inline constexpr int kRequestsInFlight = 64;

// Reads a file from its start to its end in order, with requests in flight ahead of the
// reader. A reply shorter than asked (the server's own limit, or the end) is followed by
// a request for the rest. Every reply is taken before the object goes, so none is left
// for a later operation to meet.
class ReadAhead {
public:
    // expectedSize, when not negative, is the size the server gave for the file: the
    // pieces are cut to end there, and the request that finds the end goes out with them
    // instead of a round trip later.
    // startOffset: where reading begins (a download that goes on from bytes already there).
    ReadAhead(SftpSession& session, sftp_file_struct* file, int requestsInFlight,
              qint64 expectedSize = -1, qint64 startOffset = 0);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next piece of the file into buffer (kRequestBytes long): its length, 0 at the
    // end, -1 on failure (error filled).
    qint64 Next(char* buffer, HostError* error);
    // Takes the replies still in flight; false when the session failed doing so.
    bool Drain();

private:
    struct Request {
        int id = 0;
        quint64 offset = 0;
        quint32 length = 0;
    };
    bool Fill();

    SftpSession& session_;
    sftp_file_struct* file_;
    size_t requestsInFlight_;
    qint64 expectedSize_;
    std::deque<Request> inFlight_;
    quint64 nextOffset_ = 0;
    bool atEnd_ = false;
};

// Reads file from startOffset to its end, handing the bytes to sink in order (false from
// sink stops with the sink's error). received is the count delivered. requestsInFlight
// is the read-ahead's depth: fewer under a speed limit, so that the limit holds from the
// first second.
bool Download(SftpSession& session, sftp_file_struct* file, qint64 expectedSize,
              const std::function<bool(const char*, size_t)>& sink, qint64* received,
              HostError* error, int requestsInFlight = kRequestsInFlight, qint64 startOffset = 0);

// Writes what source gives (count read, 0 at the end, -1 on failure with the source's
// error) to file from startOffset on.
bool Upload(SftpSession& session, sftp_file_struct* file,
            const std::function<qint64(char*, size_t)>& source, HostError* error,
            qint64 startOffset = 0);

}  // namespace SftpTransfers
