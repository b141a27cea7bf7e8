#pragma once

#include <QByteArray>

#include <functional>

#include "core/ftp/FtpConnection.h"
#include "core/ftp/FtpTransport.h"

// Reads a host file as text while it arrives. The download runs on the caller's thread:
// each Read pumps the transfer until some bytes are there, and the transfer is paused
// (libcurl stops reading the socket) while more than kBufferLimit bytes wait to be read,
// so memory stays flat whatever the file's size. ASCII mode sends lines ending in CRLF;
// they reach the caller ending in LF, as text files do here.
class FtpStreamTextReader final : public HostTextReader {
public:
    static constexpr qsizetype kBufferLimit = 256 * 1024;

    // onClosed tells the connection that this reader no longer uses its transport.
    FtpStreamTextReader(FtpTransport& transport, std::function<void()> onClosed);
    ~FtpStreamTextReader() override;

    // Starts the download and waits for its first bytes or its end, so a refusal is
    // known before the caller gets a reader. Returns the request's result so far.
    CURLcode Begin(const QByteArray& path);
    void SetLength(qint64 length) { length_ = length; }

    qint64 Length() const override { return length_; }
    qint64 Read(char* buffer, qint64 maxBytes, HostError* error) override;
    void Close() override;

    // The connection is going away: stop using its transport.
    void Detach();

private:
    size_t Take(const char* data, size_t size);
    qsizetype Available() const { return buffer_.size() - readPos_; }
    void EndOfTransfer(CURLcode result);

    FtpTransport* transport_;
    std::function<void()> onClosed_;
    QByteArray buffer_;
    qsizetype readPos_ = 0;
    qint64 length_ = 0;
    bool heldCr_ = false;
    bool paused_ = false;
    bool over_ = false;
    bool failed_ = false;
    HostError error_;
};
