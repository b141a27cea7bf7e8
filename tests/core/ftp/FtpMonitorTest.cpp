#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <utility>
#include <vector>

#include "core/ftp/FtpConnection.h"
#include "core/ftp/FtpTls.h"
#include "support/FtpTestServer.h"
#include "support/LocalFiles.h"
#include "support/QStringPrinter.h"

// What a connection tells its monitor while it talks to real servers: the conversation,
// with the password masked and each TLS handshake in one line, the progress of its file
// transfers, and how the speed limits hold them back.

namespace {

using Kind = FtpTestServer::Kind;

QByteArray Bytes(qsizetype size) {
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32*>(data.data()), size / 4);
    return data;
}

class RecordingMonitor : public ConnectionMonitor {
public:
    void TransferProgress(qint64 done, qint64 total) override {
        progress.emplace_back(done, total);
    }
    void ConversationLine(LogLine::Kind kind, const QString& text) override {
        lines.push_back({kind, text});
    }
    QStringList Texts(LogLine::Kind kind) const {
        QStringList texts;
        for (const auto& [lineKind, text] : lines) {
            if (lineKind == kind) {
                texts << text;
            }
        }
        return texts;
    }
    bool Mentions(const QString& text) const {
        for (const auto& line : lines) {
            if (line.second.contains(text)) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::pair<qint64, qint64>> progress;
    std::vector<std::pair<LogLine::Kind, QString>> lines;
};

class FtpMonitorTest : public ::testing::Test {
protected:
    // Starts the server, or says why the test cannot run here (vsftpd needs root).
    bool Start(FtpTestServer::Config config) {
        QString whyNot;
        server_ = FtpTestServer::Start(config, &whyNot);
        if (!server_ && config.kind == Kind::Vsftpd && ::geteuid() != 0) {
            return false;
        }
        EXPECT_TRUE(server_) << whyNot.toStdString();
        return server_ != nullptr;
    }
    std::unique_ptr<FtpConnection> Connection(const QString& serverText) {
        FtpConnection::Options options;
        options.trustCertificate = [](const ServerCertificate&) { return true; };
        auto connection = std::make_unique<FtpConnection>(serverText, server_->User(),
                                                          server_->Password(), options);
        connection->SetMonitor(&monitor_);
        return connection;
    }
    QString Local(const QString& name) const { return local_.filePath(name); }

    // Every report of one transfer: bytes never go back, and the last is the whole file.
    static void ExpectWholeFileReported(const std::vector<std::pair<qint64, qint64>>& progress,
                                        qint64 size) {
        ASSERT_FALSE(progress.empty());
        for (size_t i = 1; i < progress.size(); ++i) {
            EXPECT_GE(progress[i].first, progress[i - 1].first);
        }
        EXPECT_EQ(progress.back(), std::make_pair(size, size));
    }

    std::unique_ptr<FtpTestServer> server_;
    RecordingMonitor monitor_;
    QTemporaryDir local_;
};

TEST_F(FtpMonitorTest, TheConversationAndTheProgressOfBothDirections) {
    for (Kind kind : {Kind::Pyftpdlib, Kind::Vsftpd}) {
        FtpTestServer::Config config;
        config.kind = kind;
        if (!Start(config)) {
            continue;  // vsftpd needs root
        }
        monitor_ = RecordingMonitor{};
        const QByteArray data = Bytes(3 * 1024 * 1024 + 5);
        ASSERT_TRUE(WriteLocal(Local("up.bin"), data));
        auto connection = Connection(server_->ServerText());
        HostError error;
        ASSERT_TRUE(connection->Login(&error)) << error.text.toStdString();
        const QStringList sent = monitor_.Texts(LogLine::Kind::Sent);
        EXPECT_TRUE(sent.contains("USER " + server_->User())) << sent.join('\n').toStdString();
        EXPECT_TRUE(sent.contains(QStringLiteral("PASS ****")));
        EXPECT_FALSE(monitor_.Mentions(server_->Password()));
        const QStringList received = monitor_.Texts(LogLine::Kind::Received);
        EXPECT_FALSE(received.filter(QRegularExpression(QStringLiteral("^230 "))).isEmpty())
            << received.join('\n').toStdString();
        EXPECT_FALSE(monitor_.Texts(LogLine::Kind::Info).filter("Connected to").isEmpty());
        EXPECT_TRUE(monitor_.progress.empty()) << "a login moves no file";

        ASSERT_TRUE(connection->PutFile(Local("up.bin"), "up.bin", &error));
        ExpectWholeFileReported(monitor_.progress, data.size());
        EXPECT_FALSE(monitor_.Texts(LogLine::Kind::Sent).filter("STOR ").isEmpty());
        monitor_.progress.clear();
        ASSERT_TRUE(connection->GetFile("up.bin", Local("down.bin"), &error));
        // The size is known from the server before the data arrives.
        ExpectWholeFileReported(monitor_.progress, data.size());
        EXPECT_EQ(monitor_.progress.front().second, data.size());
        // A listing is no file transfer.
        monitor_.progress.clear();
        HostListing entries;
        ASSERT_TRUE(connection->List("", &entries, &error));
        EXPECT_TRUE(monitor_.progress.empty());
        EXPECT_FALSE(monitor_.Texts(LogLine::Kind::Received).filter("226").isEmpty());
    }
}

// A server that repeats the password in its reply (as some do in error texts) does not
// get it into the log either.
TEST_F(FtpMonitorTest, APasswordTheServerRepeatsIsMasked) {
    FtpTestServer::Config config;
    config.fault = FtpTestServer::Fault::EchoPassword;
    ASSERT_TRUE(Start(config));
    auto connection = Connection(server_->ServerText());
    HostError error;
    EXPECT_FALSE(connection->Login(&error));
    EXPECT_FALSE(monitor_.Mentions(server_->Password()));
    EXPECT_TRUE(monitor_.Mentions(QStringLiteral("****")));
}

// Each TLS handshake, the control connection's and each data connection's, is one line.
TEST_F(FtpMonitorTest, EachTlsHandshakeIsOneLine) {
    FtpTestServer::Config config;
    config.tls = FtpTestServer::Tls::Required;
    ASSERT_TRUE(Start(config));
    auto connection = Connection(QStringLiteral("ftpes://") + server_->ServerText());
    HostError error;
    ASSERT_TRUE(connection->Login(&error)) << error.text.toStdString();
    const QStringList afterLogin = monitor_.Texts(LogLine::Kind::Info).filter("TLS: ");
    EXPECT_EQ(afterLogin.size(), 1) << afterLogin.join('\n').toStdString();
    HostListing entries;
    ASSERT_TRUE(connection->List("", &entries, &error)) << error.text.toStdString();
    EXPECT_EQ(monitor_.Texts(LogLine::Kind::Info).filter("TLS: ").size(), 2);
    EXPECT_FALSE(monitor_.Mentions(server_->Password()));
}

// The limits hold a file's transfer to its speed: 4 MiB at 1 MiB/s takes about four
// seconds, and surely more than two, either way, although loopback could carry the whole
// file before the first check; lifted, they hold nothing back.
TEST_F(FtpMonitorTest, SpeedLimitsHoldBackFileTransfers) {
    ASSERT_TRUE(Start(FtpTestServer::Config{}));
    const QByteArray data = Bytes(4 * 1024 * 1024);
    ASSERT_TRUE(WriteLocal(Local("up.bin"), data));
    auto connection = Connection(server_->ServerText());
    HostError error;
    ASSERT_TRUE(connection->Login(&error));
    constexpr qint64 kLimit = 1024 * 1024;
    connection->SetSpeedLimits(kLimit, kLimit);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(connection->PutFile(Local("up.bin"), "up.bin", &error));
    EXPECT_GE(clock.elapsed(), 2000);
    clock.restart();
    ASSERT_TRUE(connection->GetFile("up.bin", Local("down.bin"), &error));
    EXPECT_GE(clock.elapsed(), 2000);
    EXPECT_TRUE(ReadLocal(Local("down.bin")) == data);
    connection->SetSpeedLimits(0, 0);
    ASSERT_TRUE(connection->GetFile("up.bin", Local("again.bin"), &error));
    EXPECT_TRUE(ReadLocal(Local("again.bin")) == data);
}

}  // namespace
