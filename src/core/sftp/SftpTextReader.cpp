/*
 * Serves an editor a host file piece by piece: Read hands out bytes from one buffered piece and
 * refills it from a ReadAhead when it runs out, and Close drains the replies in flight, closes the
 * remote file and tells the connection once. A failure is kept and returned again by every later
 * Read.
 */
#include "core/sftp/SftpTextReader.h"

#include <QCoreApplication>

#include <libssh/sftp.h>

#include <cstring>

#include "core/sftp/SftpSession.h"

SftpTextReader::SftpTextReader(SftpSession& session, sftp_file file, qint64 length,
                               std::function<void()> onClosed)
    : session_(&session),
      file_(file),
      readAhead_(std::make_unique<SftpTransfers::ReadAhead>(session, file, kRequestsInFlight,
                                                            length)),
      onClosed_(std::move(onClosed)),
      length_(length) {}

SftpTextReader::~SftpTextReader() {
    Close();
}

qint64 SftpTextReader::Read(char* buffer, qint64 maxBytes, HostError* error) {
    if (failed_) {
        *error = error_;
        return -1;
    }
    // After Close or Detach, a read that has not reached the end fails as a lost connection.
    if (session_ == nullptr && !over_) {
        failed_ = true;
        error_ =
            HostError{SSH_FX_CONNECTION_LOST,
                      QCoreApplication::translate("SftpTextReader", "The connection was closed."),
                      HostErrorKind::Transport};
        *error = error_;
        return -1;
    }
    // Once over_ is set the piece stays empty, so every later Read returns 0.
    if (piecePos_ >= piece_.size() && !over_) {
        piece_.resize(SftpTransfers::kRequestBytes);
        piecePos_ = 0;
        // Marks the read busy, so the watchdog counts a stall only while Next waits.
        const SftpOperation operation(*session_);
        const qint64 count = readAhead_->Next(piece_.data(), &error_);
        if (count < 0) {
            failed_ = true;
            piece_.clear();
            *error = error_;
            return -1;
        }
        piece_.resize(count);
        over_ = count == 0;
    }
    const qint64 count = std::min<qint64>(maxBytes, piece_.size() - piecePos_);
    std::memcpy(buffer, piece_.constData() + piecePos_, static_cast<size_t>(count));
    piecePos_ += count;
    return count;
}

void SftpTextReader::Close() {
    if (session_ != nullptr) {
        readAhead_.reset();  // takes the replies still in flight
        if (session_->IsOpen()) {
            sftp_close(file_);
        }
        session_ = nullptr;
        file_ = nullptr;
    }
    if (onClosed_) {
        // Moving the callback out first means a second Close, such as the destructor's after
        // Detach, never calls it again.
        std::function<void()> onClosed = std::move(onClosed_);
        onClosed_ = nullptr;
        onClosed();
    }
}

void SftpTextReader::Detach() {
    Close();
}
