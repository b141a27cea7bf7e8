#pragma once

#include <QByteArray>

#include <functional>
#include <memory>

#include "core/host/HostConnection.h"
#include "core/sftp/SftpTransfers.h"

class SftpSession;
struct sftp_file_struct;

// Reads a host file for the editor while it arrives, a few requests ahead of the reader,
// so memory stays flat whatever the file's size. SFTP moves bytes as they are: a text
// file reaches the editor exactly as the server keeps it.
class SftpTextReader final : public HostTextReader {
public:
    static constexpr int kRequestsInFlight = 8;

    // Takes the open file; onClosed tells the connection the session is free again.
    SftpTextReader(SftpSession& session, sftp_file_struct* file, qint64 length,
                   std::function<void()> onClosed);
    ~SftpTextReader() override;

    qint64 Length() const override { return length_; }
    qint64 Read(char* buffer, qint64 maxBytes, HostError* error) override;
    void Close() override;

    // The connection is going away (or logging in again): stop using its session.
    void Detach();

private:
    SftpSession* session_;
    sftp_file_struct* file_;
    std::unique_ptr<SftpTransfers::ReadAhead> readAhead_;
    std::function<void()> onClosed_;
    qint64 length_;
    QByteArray piece_;
    qsizetype piecePos_ = 0;
    bool over_ = false;
    bool failed_ = false;
    HostError error_;
};
