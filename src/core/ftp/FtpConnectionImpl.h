#pragma once

// What FtpConnection keeps between calls, shared by the files that implement it: the
// session and its commands (FtpConnection.cpp), the transfers of files
// (FtpFileTransfers.cpp).

#include <functional>

#include "core/ftp/FtpConnection.h"
#include "core/ftp/FtpTransport.h"
#include "core/ftp/FtpTypes.h"

class FtpStreamTextReader;
class ListedSizes;

struct FtpConnection::Impl {
    Impl(QString serverText, QString userName, QString password, Options options);

    bool CheckName(const QString& path, HostError* error) const;
    bool StopIfCancelled(HostError* error) const;
    bool Login(HostError* error);
    CURLcode PerformFirst(const FtpTransport::Request& request, bool* declined);
    bool TlsWithdrawn(CURLcode code) const;
    bool WithoutTlsChosen() const;
    bool EnsureSession(HostError* error);
    bool Run(bool usesDataConnection, const std::function<CURLcode()>& attempt, HostError* error);
    bool LostConnection(CURLcode code) const;
    bool ActiveDataConnectionFailed(CURLcode code) const;
    bool ResumedTls13Refused(CURLcode code) const;
    bool Quote(const QList<QByteArray>& commands, HostError* error);
    bool RunTransfer(const std::function<CURLcode()>& attempt, const std::function<void()>& prepare,
                     HostError* error);
    bool Download(const QString& remotePath, const QString& localPath, HostResume* resume,
                  HostError* error);
    bool Upload(const QString& localPath, const QString& remotePath, bool continueTarget,
                QString* note, HostError* error);
    qint64 HostFileSize(const QByteArray& path);
    void CloseReader();
    void ResolveLinks(const QString& folder, HostListing* entries);

    QString serverText;
    FtpEndpoint endpoint;
    QString userName;
    QString password;
    Options options;
    FtpTransport transport;
    bool loggedIn = false;
    // Whether the data connections are protected (TLS), as the last login settled.
    bool dataProtected = false;
    // The user chose to log in without TLS to a server that spoke it before.
    bool withoutTls = false;
    // TLS 1.2 at most: the server refuses data connections that resume TLS 1.3 sessions.
    bool tls12Only = false;
    QString loginFolder;
    bool offersMlsd = false;
    bool offersUtf8 = false;
    // The last download's 150 reply named the file's size, so the next needs no SIZE.
    bool namesSizeOnRetrieve = false;
    // A download has ended: namesSizeOnRetrieve tells what the server does.
    bool sawDownload = false;
    ListedSizes* listedSizes = nullptr;
    FtpStreamTextReader* openReader = nullptr;
};
