/*
 * Streams a text download from an FtpTransport as a byte source, turning CRLF into LF on the way.
 * Begin starts the request with Take as its sink. Take normalizes bytes into buffer_ and pauses
 * the transfer once kBufferLimit bytes wait unread. Read drains buffer_, and when it runs dry it
 * resumes and pumps the transport. EndOfTransfer records the result, and Close or the destructor
 * finishes a running request and calls onClosed_ once.
 */
#include "core/ftp/FtpStreamTextReader.h"

#include <QCoreApplication>

#include <cstring>

FtpStreamTextReader::FtpStreamTextReader(FtpTransport& transport, std::function<void()> onClosed)
    : transport_(&transport), onClosed_(std::move(onClosed)) {}

FtpStreamTextReader::~FtpStreamTextReader() {
    Close();
}

CURLcode FtpStreamTextReader::Begin(const QByteArray& path) {
    // Resets all reader state so a reader can begin again after an earlier transfer.
    buffer_.clear();
    readPos_ = 0;
    heldCr_ = false;
    paused_ = false;
    over_ = false;
    failed_ = false;
    error_ = HostError{};

    FtpTransport::Request request;
    request.path = path;
    request.text = true;
    request.sink = [this](const char* data, size_t size) { return Take(data, size); };
    transport_->Start(request);
    // Pumps until bytes arrive. A true result is treated as the transfer having ended, so an empty
    // or failed download is settled here.
    if (!transport_->Pump([this] { return Available() > 0; })) {
        return CURLE_OK;  // bytes are waiting; the rest comes with Read
    }
    const CURLcode result = transport_->Finish();
    EndOfTransfer(result);
    return result;
}

qint64 FtpStreamTextReader::Read(char* buffer, qint64 maxBytes, HostError* error) {
    // Loops because a resume or a pump may return without producing bytes.
    while (Available() == 0 && !over_) {
        // Reached after Detach has dropped the transport while over_ is still unset; the read then
        // fails with a transport error instead of pumping.
        if (transport_ == nullptr) {
            failed_ = true;
            error_ = HostError{
                CURLE_FAILED_INIT,
                QCoreApplication::translate("FtpStreamTextReader", "The connection was closed."),
                HostErrorKind::Transport};
            over_ = true;
            break;
        }
        // Take refused the last piece, so the transfer must be resumed before it can deliver more.
        if (paused_) {
            paused_ = false;
            transport_->Resume();  // may hand over the held bytes at once
            if (Available() > 0) {
                break;
            }
        }
        if (transport_->Pump([this] { return Available() > 0; })) {
            EndOfTransfer(transport_->Finish());
        }
    }
    // Zero means end of data; -1 means the transfer failed, with error_ copied out.
    if (Available() == 0) {
        if (failed_) {
            if (error != nullptr) {
                *error = error_;
            }
            return -1;
        }
        return 0;
    }
    const qsizetype count = std::min<qsizetype>(Available(), maxBytes);
    std::memcpy(buffer, buffer_.constData() + readPos_, static_cast<size_t>(count));
    readPos_ += count;
    // Once everything has been read, the buffer is emptied so it does not keep growing.
    if (readPos_ == buffer_.size()) {
        buffer_.clear();
        readPos_ = 0;
    }
    return count;
}

void FtpStreamTextReader::Close() {
    Detach();
    over_ = true;
}

void FtpStreamTextReader::Detach() {
    // A transfer still running is cut short; a finished one needs no Finish.
    if (transport_ != nullptr && transport_->InRequest()) {
        transport_->Finish();  // ends a download still running; its connection closes
    }
    transport_ = nullptr;
    if (onClosed_) {
        // The callback is moved out before it runs, so a Close reached from inside it calls
        // nothing twice.
        auto onClosed = std::move(onClosed_);
        onClosed_ = nullptr;
        onClosed();
    }
}

void FtpStreamTextReader::EndOfTransfer(CURLcode result) {
    over_ = true;
    if (result != CURLE_OK) {
        failed_ = true;
        error_ = transport_->ErrorFor(result);
    } else if (heldCr_) {
        buffer_.append('\r');  // a lone CR at the very end is text, not half a line end
        heldCr_ = false;
    }
}

size_t FtpStreamTextReader::Take(const char* data, size_t size) {
    // Pausing when full keeps memory bounded; libcurl holds this piece and offers it again after
    // Resume.
    if (Available() >= kBufferLimit) {
        paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    // Drops the already-read prefix before appending.
    if (readPos_ > 0) {
        buffer_.remove(0, readPos_);
        readPos_ = 0;
    }
    // The extra byte leaves room for a held CR that may be appended.
    buffer_.reserve(buffer_.size() + static_cast<qsizetype>(size) + 1);
    size_t i = 0;
    // A CR held from the previous piece becomes an LF if this piece starts with LF, and otherwise
    // stays a CR.
    if (heldCr_) {
        heldCr_ = false;
        if (size > 0 && data[0] == '\n') {
            buffer_.append('\n');
            i = 1;
        } else {
            buffer_.append('\r');
        }
    }
    for (; i < size; ++i) {
        const char c = data[i];
        if (c == '\r') {
            if (i + 1 == size) {
                heldCr_ = true;  // its LF may come with the next piece
                break;
            }
            if (data[i + 1] == '\n') {
                // For a CRLF pair only the LF is kept, appended on the next round; a CR followed
                // by anything else is kept as text.
                continue;
            }
        }
        buffer_.append(c);
    }
    return size;
}
