#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <thread>

#include "ftp/FtpConnection.h"
#include "support/FtpTestServer.h"

namespace {

using Kind = FtpTestServer::Kind;
using Fault = FtpTestServer::Fault;

QByteArray RandomBytes(qsizetype size) {
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator(20240517);
    generator.fillRange(reinterpret_cast<quint32*>(data.data()), size / 4);
    return data;
}

QByteArray ReadLocal(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool WriteLocal(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// Starts a server, or skips the test when vsftpd cannot run here (not root); any other
// failure to start is a failure of the test.
std::unique_ptr<FtpTestServer> StartOrSkip(const FtpTestServer::Config& config, bool* skip) {
    QString whyNot;
    auto server = FtpTestServer::Start(config, &whyNot);
    *skip = !server && config.kind == Kind::Vsftpd && ::geteuid() != 0;
    if (!server && !*skip) {
        ADD_FAILURE() << FtpTestServer::KindName(config.kind) << ": " << whyNot.toStdString();
    }
    return server;
}

#define START_SERVER(config)                                              \
    do {                                                                  \
        bool skip_ = false;                                               \
        server_ = StartOrSkip(config, &skip_);                            \
        if (skip_) {                                                      \
            GTEST_SKIP() << "vsftpd needs root (it logs in through PAM)"; \
        }                                                                 \
        ASSERT_TRUE(server_);                                             \
    } while (false)

class FtpConnectionTest : public ::testing::Test {
protected:
    std::unique_ptr<FtpConnection> LoggedIn(FtpConnection::Options options = {}) {
        auto connection = std::make_unique<FtpConnection>(server_->ServerText(), server_->User(),
                                                          server_->Password(), options);
        FtpError error;
        EXPECT_TRUE(connection->Login(&error)) << error.code << " " << error.text.toStdString();
        return connection;
    }
    QString Local(const QString& name) const { return local_.filePath(name); }
    QStringList LocalNames() const {
        return QDir(local_.path()).entryList(QDir::Files | QDir::Hidden);
    }

    std::unique_ptr<FtpTestServer> server_;
    QTemporaryDir local_;
};

// The same table of cases against every kind of server.
class FtpServerTest : public FtpConnectionTest, public ::testing::WithParamInterface<Kind> {
protected:
    void SetUp() override {
        FtpTestServer::Config config;
        config.kind = GetParam();
        START_SERVER(config);
    }
};

TEST_P(FtpServerTest, LogsInAndReportsTheLoginFolder) {
    auto connection = LoggedIn();
    EXPECT_TRUE(connection->IsLoggedIn());
    EXPECT_EQ(connection->CurrentDirectory(), server_->LoginFolder());
    EXPECT_FALSE(connection->IsPassive());
}

TEST_P(FtpServerTest, RoundTripsTenMebibytesByteForByte) {
    const QByteArray data = RandomBytes(10 * 1024 * 1024);
    ASSERT_TRUE(WriteLocal(Local("up.bin"), data));
    auto connection = LoggedIn();
    FtpError error;
    ASSERT_TRUE(connection->PutFile(Local("up.bin"), "big.bin", &error))
        << error.text.toStdString();
    EXPECT_TRUE(server_->ReadFile("big.bin") == data);
    ASSERT_TRUE(connection->GetFile("big.bin", Local("down.bin"), &error))
        << error.text.toStdString();
    EXPECT_TRUE(ReadLocal(Local("down.bin")) == data);
    EXPECT_EQ(LocalNames(), QStringList({"down.bin", "up.bin"})) << "no temporary file is left";
}

TEST_P(FtpServerTest, ListsNamesWithSpacesUtf8AndSpecialCharacters) {
    ASSERT_TRUE(server_->MakeDirectory("dir with  spaces"));
    ASSERT_TRUE(server_->WriteFile("file with spaces.txt", "x"));
    ASSERT_TRUE(server_->WriteFile(QStringLiteral("Grüße 日本.txt"), "x"));
    ASSERT_TRUE(server_->WriteFile("a;type=a#b?c%41.txt", "x"));
    ASSERT_TRUE(server_->MakeDirectory("sub"));
    ASSERT_TRUE(server_->WriteFile("sub/inner.txt", "x"));
    auto connection = LoggedIn();
    FtpListing entries;
    FtpError error;
    ASSERT_TRUE(connection->List("", &entries, &error)) << error.text.toStdString();
    std::sort(entries.begin(), entries.end(),
              [](const FtpEntry& a, const FtpEntry& b) { return a.name < b.name; });
    std::vector<std::pair<QString, bool>> seen;
    for (const FtpEntry& entry : entries) {
        seen.emplace_back(entry.name, entry.isDirectory);
    }
    const std::vector<std::pair<QString, bool>> expected = {
        {QStringLiteral("Grüße 日本.txt"), false},
        {"a;type=a#b?c%41.txt", false},
        {"dir with  spaces", true},
        {"file with spaces.txt", false},
        {"sub", true},
    };
    EXPECT_EQ(seen, expected);

    ASSERT_TRUE(connection->List("sub", &entries, &error)) << error.text.toStdString();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, QStringLiteral("inner.txt"));
}

INSTANTIATE_TEST_SUITE_P(Servers, FtpServerTest, ::testing::Values(Kind::Pyftpdlib, Kind::Vsftpd),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return std::string(FtpTestServer::KindName(info.param));
                         });

}  // namespace
