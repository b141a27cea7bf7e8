#include "core/ftp/FtpConnectionImpl.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

#include "core/ftp/FtpRetry.h"
#include "core/ftp/FtpStreamTextReader.h"
#include "core/ftp/listing/MachineListing.h"
#include "core/host/HostNames.h"
#include "core/host/ListedSizes.h"
#include "core/host/LocalTransferFiles.h"
#include "core/host/NameChecks.h"
#include "core/host/TransferRetry.h"

namespace {

// The folder to list for a host path, and the name in it; a name without a folder is in
// the current one ("").
std::pair<QString, QString> FolderAndName(const QString& remotePath) {
    const qsizetype slash = remotePath.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash > 0    ? remotePath.left(slash)
                           : slash == 0 ? QStringLiteral("/")
                                        : QString();
    return {folder, remotePath.mid(slash + 1)};
}

}  // namespace

bool FtpConnection::GetFile(const QString& remotePath, const QString& localPath, HostError* error) {
    return impl_->Download(remotePath, localPath, nullptr, error);
}

bool FtpConnection::ResumeGetFile(const QString& remotePath, const QString& localPath,
                                  HostResume* resume, HostError* error) {
    if (resume->listedSize < 0 && !impl_->namesSizeOnRetrieve && impl_->listedSizes != nullptr) {
        resume->listedSize = SharedListedSize(remotePath);
    }
    return impl_->Download(remotePath, localPath, resume, error);
}

qint64 FtpConnection::SharedListedSize(const QString& remotePath) {
    const auto [folder, name] = FolderAndName(remotePath);
    const QString account = impl_->serverText + QLatin1Char('\n') + impl_->userName;
    // Only a connection that has seen this server name no size counts its SIZE as one the
    // listing would save.
    const bool countMiss = impl_->sawDownload;
    bool listNow = false;
    const qint64 size = impl_->listedSizes->Find(account, folder, name, countMiss, &listNow);
    if (!listNow) {
        return size;
    }
    HostListing entries;
    HostError ignored;
    const bool listed = List(folder, &entries, &ignored);
    impl_->listedSizes->Listed(account, folder, entries, listed);
    return impl_->listedSizes->Find(account, folder, name, false, &listNow);
}

bool FtpConnection::PutFile(const QString& localPath, const QString& remotePath, HostError* error) {
    return impl_->Upload(localPath, remotePath, false, nullptr, error);
}

bool FtpConnection::ResumePutFile(const QString& localPath, const QString& remotePath,
                                  QString* note, HostError* error) {
    return impl_->Upload(localPath, remotePath, true, note, error);
}

bool FtpConnection::FileInfo(const QString& remotePath, HostFileInfo* info, HostError* error) {
    if (!impl_->CheckName(remotePath, error)) {
        return false;
    }
    *info = HostFileInfo{};
    // SIZE first, alone: the target of a transfer is most often not there yet, and the
    // 550 says so in one round trip. MDTM is asked only of a file that exists. libcurl
    // asks SIZE for a request without a body in binary mode (servers refuse SIZE in
    // ASCII mode), and keeps track of the mode it set.
    FtpTransport::Request request;
    request.path = EncodeHostName(remotePath);
    request.noBody = true;
    FtpTransport& transport = impl_->transport;
    if (!impl_->Run(
            false, [&] { return transport.Perform(request); }, error)) {
        return false;
    }
    info->size = transport.ContentLength();
    HostError ignored;
    if (impl_->Quote({"MDTM " + request.path}, &ignored)) {
        info->modified = FtpListLines::MachineTime(transport.LastReply().lines.value(0).trimmed());
    }
    if (!info->modified.isValid()) {
        // A server without MDTM still dates its files in the listing of their folder.
        TimeFromListing(remotePath, info);
    }
    return info->size >= 0 || info->modified.isValid();
}

void FtpConnection::TimeFromListing(const QString& remotePath, HostFileInfo* info) {
    const auto [folder, name] = FolderAndName(remotePath);
    HostListing entries;
    HostError ignored;
    if (name.isEmpty() || !List(folder, &entries, &ignored)) {
        return;
    }
    for (const HostEntry& entry : entries) {
        if (entry.name == name && !entry.isDirectory) {
            info->modified = entry.modified;
            info->precisionSeconds = entry.precisionSeconds;
            if (info->size < 0) {
                info->size = entry.size;
            }
            return;
        }
    }
}

// Runs a transfer, and runs it again after a failure that may pass, up to the retries of
// the options, each time on a fresh login after a growing pause; prepare readies each
// retry (it learns where the copy stands).
bool FtpConnection::Impl::RunTransfer(const std::function<CURLcode()>& attempt,
                                      const std::function<void()>& prepare, HostError* error) {
    HostError failure;
    const bool ok = TransferRetry::RunWithRetries(
        options.transferRetries, options.retryPauseBase,
        [this] { return transport.CancelRequested(); }, FtpRetry::IsTransientTransport,
        [&](int retry, HostError* failed) {
            if (retry > 0) {
                // The old control connection may be half dead: start afresh.
                transport.CloseConnections();
                loggedIn = false;
                if (!Login(failed)) {
                    return false;
                }
                if (prepare) {
                    prepare();
                }
            }
            return Run(true, attempt, failed);
        },
        &failure);
    if (!ok && !StopIfCancelled(error)) {
        Report(error, failure);
    }
    return ok;
}

bool FtpConnection::Impl::Download(const QString& remotePath, const QString& localPath,
                                   HostResume* resume, HostError* error) {
    if (!CheckName(remotePath, error)) {
        return false;
    }
    LocalDownloadFile file(localPath, dataProtected ? LocalDownloadFile::Writes::Inline
                                                    : LocalDownloadFile::Writes::Behind);
    bool opened = false;
    if (resume == nullptr) {
        opened = file.Open(error);
    } else {
        opened = file.OpenForResume(std::exchange(resume->partialPath, QString()),
                                    resume->fromTarget, error);
    }
    if (!opened) {
        return false;
    }
    // A cut download leaves what arrived for the next resume to go on from.
    const auto giveUp = [&] {
        if (resume != nullptr) {
            resume->partialPath = file.KeepPartial();
        } else {
            file.Discard();
        }
    };
    QString* note = resume != nullptr ? &resume->note : nullptr;
    FtpTransport::Request request;
    request.path = EncodeHostName(remotePath);
    // The file is read to the end of its data connection and its size checked against
    // what the server announced, rather than cut at the announced size: a file that grew
    // while it was read must not arrive short and be called complete. SIZE goes after
    // the switch to binary ("*": a server without SIZE is fine). A server that has named
    // the size in its 150 reply once does so for every file, so SIZE is then left out:
    // one round trip less per file. So is a size that a listing gave: it is checked
    // against what arrived, and the server asked only where the two differ.
    request.readToEnd = true;
    request.fileTransfer = true;
    const qint64 listedSize = resume != nullptr ? resume->listedSize : -1;
    bool askedSize = !namesSizeOnRetrieve && listedSize < 0;
    request.sink = [&](const char* data, size_t size) -> size_t {
        if (!file.Write(data, size)) {
            transport.SetLocalError(file.ErrorCode(), file.ErrorText());
            return 0;
        }
        return size;
    };
    // Every attempt, the first one of a Resume and every retry, goes on from the bytes
    // the file already holds: "REST n" just before RETR (libcurl's own resume would give
    // up reading to the end). A server that refuses REST sends the file whole.
    const QByteArray sizeProbe = "*SIZE " + request.path;
    qint64 resumedFrom = 0;
    // The announced size is the whole file's (SIZE, most 150 replies) or, on some
    // servers after REST, what is left of it.
    const auto arrivedShort = [&](qint64 announced, qint64 from) {
        return announced >= 0 && file.Written() < announced &&
               (from == 0 || announced != transport.DataBytesMoved());
    };
    const auto shortDownloadError = [&](qint64 announced) {
        return HostError{
            CURLE_PARTIAL_FILE,
            QCoreApplication::translate("FtpConnection",
                                        "The server announced %1 bytes for %2 but sent %3; "
                                        "the download was not kept.")
                .arg(announced)
                .arg(remotePath.left(200))
                .arg(file.Written()),
            HostErrorKind::Transport};
    };
    const auto attempt = [&] {
        resumedFrom = file.Written();
        request.prequote.clear();
        if (askedSize) {
            request.prequote.append(sizeProbe);
        }
        if (resumedFrom > 0) {
            request.prequote.append("REST " + QByteArray::number(resumedFrom));
        }
        CURLcode code = transport.Perform(request);
        if (code == CURLE_QUOTE_ERROR && resumedFrom > 0 && transport.DataBytesMoved() == 0 &&
            transport.LastReply().code >= 500 && !transport.CancelRequested()) {
            if (!file.Rewind()) {
                transport.SetLocalError(file.ErrorCode(), file.ErrorText());
                return CURLE_WRITE_ERROR;
            }
            if (note != nullptr) {
                *note = QCoreApplication::translate(
                    "FtpConnection",
                    "The server cannot resume a download (REST refused); the file was "
                    "fetched from the start.");
            }
            resumedFrom = 0;
            request.prequote.clear();
            if (askedSize) {
                request.prequote.append(sizeProbe);
            }
            code = transport.Perform(request);
        }
        // A data connection that closed early with a 226 all the same is a cut transfer
        // like any other: tried again from where it stopped. (The size check below still
        // judges what the last attempt brought.)
        if (code == CURLE_OK && arrivedShort(transport.AnnouncedSize(), resumedFrom)) {
            transport.SetAbortError(shortDownloadError(transport.AnnouncedSize()));
            code = CURLE_PARTIAL_FILE;
        }
        return code;
    };
    // The size the server tells when asked now, -1 when it does not.
    const auto sizeNow = [&]() -> qint64 {
        HostError ignored;
        if (!Quote({"SIZE " + request.path}, &ignored)) {
            return -1;
        }
        bool parsed = false;
        const qint64 size = transport.LastReply().lines.value(0).trimmed().toLongLong(&parsed);
        return parsed && transport.LastReply().code == 213 ? size : -1;
    };
    if (!RunTransfer(attempt, {}, error)) {
        giveUp();
        return false;
    }
    qint64 announced = transport.AnnouncedSize();
    qint64 received = transport.DataBytesMoved();
    bool closedByTls = transport.SawTlsCloseNotice();  // before another request
    namesSizeOnRetrieve = transport.SizeInTransferReply() >= 0;
    sawDownload = true;
    // The server named no size this time. A listing's size that matches what arrived
    // stands in for it; otherwise the file changed since it was listed, or its data
    // connection was cut short with a 226 all the same, and the server's size decides. A
    // cut file goes on from where it stopped, as any other cut does.
    const bool unsized = announced < 0 && !askedSize;
    if (unsized && listedSize >= 0 && file.Written() == listedSize) {
        announced = listedSize;
    } else if (unsized) {
        announced = sizeNow();
    }
    if (unsized && listedSize >= 0 && announced > file.Written()) {
        askedSize = true;
        if (!RunTransfer(attempt, {}, error)) {
            giveUp();
            return false;
        }
        announced = transport.AnnouncedSize();
        received = transport.DataBytesMoved();
        closedByTls = transport.SawTlsCloseNotice();
    }
    const qint64 whole = file.Written();
    if (announced >= 0 && announced != whole && (resumedFrom == 0 || announced != received)) {
        file.Discard();
        Report(error, shortDownloadError(announced));
        return false;
    }
    if (announced < 0 && dataProtected && !closedByTls) {
        // Without a size to hold it to, only TLS's closing notice tells a whole file from
        // one whose data connection someone in between cut short.
        giveUp();
        Report(error, HostError{CURLE_PARTIAL_FILE,
                                QCoreApplication::translate(
                                    "FtpConnection",
                                    "The protected data connection for %1 ended after "
                                    "%2 bytes without TLS's closing notice, and the "
                                    "server announced no size: the file may be cut "
                                    "short, so the download was not kept.")
                                    .arg(remotePath.left(200))
                                    .arg(whole),
                                HostErrorKind::Transport});
        return false;
    }
    return file.Commit(error);
}

// The size of a host file from SIZE, -1 when the server does not tell.
qint64 FtpConnection::Impl::HostFileSize(const QByteArray& path) {
    FtpTransport::Request request;
    request.path = path;
    request.noBody = true;
    return transport.Perform(request) == CURLE_OK ? transport.ContentLength() : -1;
}

bool FtpConnection::Impl::Upload(const QString& localPath, const QString& remotePath,
                                 bool continueTarget, QString* note, HostError* error) {
    if (!CheckName(remotePath, error)) {
        return false;
    }
    LocalUploadFile file(localPath);
    if (!file.Open(error)) {
        return false;
    }
    FtpTransport::Request request;
    request.path = EncodeHostName(remotePath);
    request.upload = true;
    request.fileTransfer = true;
    request.source = [&](char* buffer, size_t size) -> size_t {
        const qint64 count = file.Read(buffer, size);
        if (count < 0) {
            transport.SetLocalError(file.ErrorCode(), file.ErrorText());
            return CURL_READFUNC_ABORT;
        }
        return static_cast<size_t>(count);
    };
    // Where the host file ends, when the upload is to go on from there: a host file
    // larger than the source is not a cut copy of it, and one of unknown size cannot be
    // continued; both are replaced.
    qint64 offset = 0;
    bool continued = false;
    const auto findOffset = [&] {
        offset = 0;
        if (!EnsureSession(nullptr)) {
            return;
        }
        const qint64 hostSize = HostFileSize(request.path);
        if (hostSize > 0 && hostSize <= file.Size()) {
            offset = hostSize;
            continued = true;
        }
    };
    if (continueTarget && !StopIfCancelled(error)) {
        findOffset();
    }
    const auto send = [&] {
        if (!file.SeekTo(offset)) {
            transport.SetLocalError(file.ErrorCode(), file.ErrorText());
            return CURLE_READ_ERROR;
        }
        request.append = offset > 0;
        request.uploadSize = file.Size() - offset;
        return transport.Perform(request);
    };
    const auto attempt = [&] {
        CURLcode code = send();
        if (code != CURLE_OK && request.append && transport.LastReply().code >= 500 &&
            transport.DataBytesMoved() == 0 && !transport.CancelRequested()) {
            // APPE refused: the whole file, from the start.
            if (note != nullptr) {
                *note = QCoreApplication::translate(
                    "FtpConnection",
                    "The server cannot resume an upload (APPE refused); the file was sent "
                    "from the start.");
            }
            offset = 0;
            continued = false;
            code = send();
        }
        return code;
    };
    // A retry goes on from what the server kept of the cut attempt.
    const auto prepare = [&] { findOffset(); };
    if (!RunTransfer(attempt, prepare, error)) {
        return false;
    }
    if (continued) {
        // Pieces sent at different times make the file: its size must come out right.
        const qint64 hostSize = HostFileSize(request.path);
        if (hostSize != file.Size()) {
            Report(error,
                   HostError{CURLE_PARTIAL_FILE,
                             QCoreApplication::translate("FtpConnection",
                                                         "The host file %1 has %2 bytes after the "
                                                         "upload, the local file %3.")
                                 .arg(remotePath.left(200))
                                 .arg(hostSize)
                                 .arg(file.Size()),
                             HostErrorKind::Transport});
            return false;
        }
    }
    return true;
}

std::unique_ptr<HostTextReader> FtpConnection::OpenTextFile(const QString& remotePath,
                                                            HostError* error) {
    if (!impl_->CheckName(remotePath, error) || impl_->StopIfCancelled(error) ||
        !impl_->EnsureSession(error)) {
        return nullptr;
    }
    const QByteArray path = EncodeHostName(remotePath);
    Impl* impl = impl_.get();
    auto reader = std::make_unique<FtpStreamTextReader>(impl->transport,
                                                        [impl] { impl->openReader = nullptr; });
    // The size in bytes, for a progress range; ASCII mode can change it a little, and a
    // server that will not tell leaves it 0.
    FtpTransport::Request probe;
    probe.path = path;
    probe.noBody = true;
    if (impl->transport.Perform(probe) == CURLE_OK) {
        reader->SetLength(std::max<qint64>(0, impl->transport.ContentLength()));
    }
    if (!impl->Run(
            true, [&] { return reader->Begin(path); }, error)) {
        return nullptr;
    }
    impl->openReader = reader.get();
    return reader;
}
