#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "core/sftp/SftpConnection.h"
#include "support/SshTestServer.h"

// A server of the given kind, and an empty client side: an ssh folder without keys whose
// known_hosts lists nothing yet, Ostrel's own known_hosts file beside it, and no agent.
// Tests without root are skipped, as sshd needs it.
class SftpTest : public ::testing::Test {
protected:
    void StartServer(SshTestServer::Config config = {}) {
        QString whyNot;
        server_ = SshTestServer::Start(config, &whyNot);
        if (!server_ && ::geteuid() != 0) {
            GTEST_SKIP() << "sshd needs root: " << whyNot.toStdString();
        }
        ASSERT_TRUE(server_) << whyNot.toStdString();
        QDir().mkpath(SshFolder());
    }

    QString SshFolder() const { return client_.filePath(QStringLiteral("ssh")); }
    QString OwnKnownHosts() const { return client_.filePath(QStringLiteral("own_known_hosts")); }
    QString Local(const QString& name) const { return client_.filePath(name); }

    void AddKnownHost(const QByteArray& line) const {
        QFile file(SshFolder() + QStringLiteral("/known_hosts"));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(line + '\n');
    }
    // The server's key listed as the user's known_hosts lists it.
    void TrustServer() const { AddKnownHost(server_->KnownHostsLine()); }
    // Copies one of the server's client keys (both halves) into the ssh folder as name.
    void InstallKey(const QString& key, const QString& name) const {
        const QString target = SshFolder() + QLatin1Char('/') + name;
        ASSERT_TRUE(QFile::copy(key, target));
        ASSERT_TRUE(QFile::copy(key + QStringLiteral(".pub"), target + QStringLiteral(".pub")));
    }

    SftpConnection::Options Options() const {
        SftpConnection::Options options;
        options.sshFolder = SshFolder();
        options.ownKnownHostsFile = OwnKnownHosts();
        return options;
    }
    std::unique_ptr<SftpConnection> Connection(SftpConnection::Options options,
                                               const QString& password) const {
        return std::make_unique<SftpConnection>(server_->ServerText(), server_->User(), password,
                                                std::move(options));
    }
    // A connection to a trusted server with the password, logged in.
    std::unique_ptr<SftpConnection> LoggedIn(SftpConnection::Options options) {
        TrustServer();
        auto connection = Connection(std::move(options), server_->Password());
        HostError error;
        EXPECT_TRUE(connection->Login(&error)) << error.text.toStdString();
        return connection;
    }
    std::unique_ptr<SftpConnection> LoggedIn() { return LoggedIn(Options()); }

    std::unique_ptr<SshTestServer> server_;
    QTemporaryDir client_;
};
