#include "core/sftp/SftpTransfers.h"

#include <QByteArray>
#include <QCoreApplication>

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "core/sftp/SftpSession.h"

namespace SftpTransfers {

ReadAhead::ReadAhead(SftpSession& session, sftp_file file, int requestsInFlight,
                     qint64 expectedSize, qint64 startOffset)
    : session_(session),
      file_(file),
      requestsInFlight_(static_cast<size_t>(requestsInFlight)),
      expectedSize_(expectedSize),
      nextOffset_(static_cast<quint64>(std::max<qint64>(0, startOffset))) {}

ReadAhead::~ReadAhead() {
    Drain();
}

bool ReadAhead::Fill() {
    while (!atEnd_ && inFlight_.size() < requestsInFlight_) {
        quint32 length = kRequestBytes;
        if (expectedSize_ >= 0) {
            const quint64 size = static_cast<quint64>(expectedSize_);
            if (nextOffset_ < size) {
                // The last piece asks for what is left, so that a whole file never meets
                // a short reply.
                length = static_cast<quint32>(std::min<quint64>(kRequestBytes, size - nextOffset_));
            } else if (nextOffset_ > size) {
                break;  // only the request that finds the end is still to come
            }
        }
        // Each request names its own offset: libssh moves the file's offset back by what a
        // short reply lacked, which is wrong with more than one in flight.
        sftp_seek64(file_, nextOffset_);
        const int id = sftp_async_read_begin(file_, length);
        if (id < 0) {
            return false;
        }
        inFlight_.push_back(Request{id, nextOffset_, length});
        // The request at the expected end looks past it: a file that grew meanwhile is read
        // to its new end.
        nextOffset_ += length;
    }
    return true;
}

bool ReadAhead::Drain() {
    bool ok = true;
    std::vector<char> discard;
    while (!inFlight_.empty() && session_.IsOpen()) {
        discard.resize(kRequestBytes);
        // libssh answers every read with 0 once it has seen the end of the file, without
        // taking the reply from the channel: let it take them.
        file_->eof = 0;
        ok = sftp_async_read(file_, discard.data(), inFlight_.front().length,
                             static_cast<uint32_t>(inFlight_.front().id)) >= 0 &&
             ok;
        inFlight_.pop_front();
    }
    inFlight_.clear();
    return ok;
}

qint64 ReadAhead::Next(char* buffer, HostError* error) {
    for (;;) {
        if (!Fill()) {
            *error = session_.Failure(
                QCoreApplication::translate("SftpTransfers", "The download failed"));
            return -1;
        }
        if (inFlight_.empty()) {
            return 0;
        }
        const Request request = inFlight_.front();
        inFlight_.pop_front();
        file_->eof = 0;
        const int count =
            sftp_async_read(file_, buffer, request.length, static_cast<uint32_t>(request.id));
        if (count < 0) {
            *error = session_.Failure(
                QCoreApplication::translate("SftpTransfers", "The download failed"));
            Drain();
            return -1;
        }
        session_.Progress();
        if (count == 0) {
            // SSH_FX_EOF: the file ends at this request's offset.
            atEnd_ = true;
            if (!Drain()) {
                *error = session_.Failure(
                    QCoreApplication::translate("SftpTransfers", "The download failed"));
                return -1;
            }
            return 0;
        }
        const quint64 reached = request.offset + static_cast<quint64>(count);
        if (expectedSize_ >= 0 && reached > static_cast<quint64>(expectedSize_)) {
            expectedSize_ = -1;  // the file grew: read on to wherever it ends now
        }
        if (static_cast<quint32>(count) < request.length) {
            // The requests behind this one asked for later bytes: start again right after
            // what arrived.
            if (!Drain()) {
                *error = session_.Failure(
                    QCoreApplication::translate("SftpTransfers", "The download failed"));
                return -1;
            }
            nextOffset_ = reached;
        }
        return count;
    }
}

bool Download(SftpSession& session, sftp_file file, qint64 expectedSize,
              const std::function<bool(const char*, size_t)>& sink, qint64* received,
              HostError* error, int requestsInFlight, qint64 startOffset) {
    std::vector<char> buffer(kRequestBytes);
    ReadAhead reader(session, file, requestsInFlight, expectedSize, startOffset);
    *received = 0;
    for (;;) {
        const qint64 count = reader.Next(buffer.data(), error);
        if (count <= 0) {
            return count == 0;
        }
        if (!sink(buffer.data(), static_cast<size_t>(count))) {
            return false;  // the sink filled error
        }
        *received += count;
    }
}

namespace {

// SFTP's packets (draft-ietf-secsh-filexfer-02): uint32 length, byte type, then the body.
constexpr unsigned char kFxpWrite = 6;    // SSH_FXP_WRITE: id, handle, offset, data
constexpr unsigned char kFxpStatus = 101; // SSH_FXP_STATUS: id, status, message, language

void PutUint32(QByteArray* packet, quint32 value) {
    const quint32 big = htonl(value);
    packet->append(reinterpret_cast<const char*>(&big), 4);
}

quint32 GetUint32(const QByteArray& bytes, qsizetype at) {
    quint32 big = 0;
    std::memcpy(&big, bytes.constData() + at, 4);
    return ntohl(big);
}

bool ReadExactly(ssh_channel channel, char* target, quint32 count) {
    quint32 done = 0;
    while (done < count) {
        const int got = ssh_channel_read(channel, target + done, count - done, 0);
        if (got <= 0) {
            return false;
        }
        done += static_cast<quint32>(got);
    }
    return true;
}

// libssh 0.10 writes one piece and waits for its reply before the next, a round trip per
// 32 KiB; its sftp_aio calls arrived only in 0.11. So the writes go onto the SFTP channel
// here, with ids from the session's own counter, and their status replies are read back
// here too, before libssh reads the channel again: in between, libssh sends and reads
// nothing on it, since this thread is the only one using the session.
class PipelinedWriter {
public:
    PipelinedWriter(SftpSession& session, sftp_file file)
        : session_(session), file_(file), channel_(file->sftp->channel) {}

    bool Send(const char* data, quint32 size, quint64 offset) {
        const ssh_string handle = file_->handle;
        const quint32 handleLength = static_cast<quint32>(ssh_string_len(handle));
        const quint32 id = ++file_->sftp->id_counter;
        packet_.clear();
        PutUint32(&packet_, 1 + 4 + 4 + handleLength + 8 + 4 + size);
        packet_.append(static_cast<char>(kFxpWrite));
        PutUint32(&packet_, id);
        PutUint32(&packet_, handleLength);
        packet_.append(static_cast<const char*>(ssh_string_data(handle)), handleLength);
        PutUint32(&packet_, static_cast<quint32>(offset >> 32));
        PutUint32(&packet_, static_cast<quint32>(offset & 0xffffffffu));
        PutUint32(&packet_, size);
        packet_.append(data, size);
        qsizetype written = 0;
        while (written < packet_.size()) {
            const int sent = ssh_channel_write(channel_, packet_.constData() + written,
                                               static_cast<uint32_t>(packet_.size() - written));
            if (sent <= 0) {
                return false;
            }
            written += sent;
        }
        pending_.push_back(id);
        return true;
    }

    size_t Pending() const { return pending_.size(); }

    // Reads one status reply. False when the channel failed (transportFailed) or the
    // server refused the write (status, message).
    bool TakeReply() {
        char header[4];
        if (!ReadExactly(channel_, header, 4)) {
            transportFailed_ = true;
            return false;
        }
        const quint32 length = GetUint32(QByteArray::fromRawData(header, 4), 0);
        // A status is small; anything large is not the reply to a write.
        if (length < 9 || length > 64 * 1024) {
            transportFailed_ = true;
            return false;
        }
        QByteArray body(static_cast<qsizetype>(length), Qt::Uninitialized);
        if (!ReadExactly(channel_, body.data(), length)) {
            transportFailed_ = true;
            return false;
        }
        session_.Progress();
        const quint32 id = GetUint32(body, 1);
        const auto it = std::find(pending_.begin(), pending_.end(), id);
        if (static_cast<unsigned char>(body[0]) != kFxpStatus || it == pending_.end()) {
            transportFailed_ = true;
            return false;
        }
        pending_.erase(it);
        const quint32 status = GetUint32(body, 5);
        if (status != SSH_FX_OK && status_ == SSH_FX_OK) {
            status_ = static_cast<int>(status);
        }
        return status == SSH_FX_OK;
    }

    bool TransportFailed() const { return transportFailed_; }
    int Status() const { return status_; }

private:
    SftpSession& session_;
    sftp_file file_;
    ssh_channel channel_;
    QByteArray packet_;
    std::deque<quint32> pending_;
    bool transportFailed_ = false;
    int status_ = SSH_FX_OK;
};

}  // namespace

bool Upload(SftpSession& session, sftp_file file,
            const std::function<qint64(char*, size_t)>& source, HostError* error,
            qint64 startOffset) {
    std::vector<char> buffer(kRequestBytes);
    PipelinedWriter writer(session, file);
    quint64 offset = static_cast<quint64>(std::max<qint64>(0, startOffset));
    bool sourceFailed = false;
    bool refused = false;
    for (;;) {
        if (writer.Pending() >= static_cast<size_t>(kRequestsInFlight) && !writer.TakeReply()) {
            refused = true;
            break;
        }
        const qint64 count = source(buffer.data(), buffer.size());
        if (count < 0) {
            sourceFailed = true;
            break;
        }
        if (count == 0) {
            break;
        }
        if (!writer.Send(buffer.data(), static_cast<quint32>(count), offset)) {
            *error =
                session.Failure(QCoreApplication::translate("SftpTransfers", "The upload failed"));
            return false;
        }
        offset += static_cast<quint64>(count);
    }
    // Every reply is taken, also after a failure, so that libssh never meets one.
    while (writer.Pending() > 0 && !writer.TransportFailed()) {
        writer.TakeReply();
    }
    if (writer.TransportFailed()) {
        file->sftp->errnum = SSH_FX_OK;
        session.Close();  // the channel's place in the stream is lost
        *error = session.Failure(QCoreApplication::translate("SftpTransfers", "The upload failed"));
        return false;
    }
    if (refused || writer.Status() != SSH_FX_OK) {
        file->sftp->errnum = writer.Status();
        *error = session.Failure(
            QCoreApplication::translate("SftpTransfers", "The server refused the upload"));
        return false;
    }
    return !sourceFailed;  // the source filled error
}

}  // namespace SftpTransfers
