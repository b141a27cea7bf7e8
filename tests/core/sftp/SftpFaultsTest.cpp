#include <QDir>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "SftpTestSetup.h"
#include "support/LocalFiles.h"
#include "support/QStringPrinter.h"

using Sftp = SshTestServer::Sftp;

namespace {

// A server that says it speaks SSH and closes the connection during the key exchange.
class ClosingServer {
public:
    ClosingServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(fd_, 4);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) {
                return;
            }
            const char banner[] = "SSH-2.0-OpenSSH_9.2\r\n";
            (void)!::write(client, banner, sizeof(banner) - 1);
            char buffer[4096];
            (void)!::read(client, buffer, sizeof(buffer));  // the client's banner and KEXINIT
            ::close(client);
        });
    }
    ~ClosingServer() {
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace

TEST_F(SftpTest, ServerClosingDuringKeyExchangeFailsClearly) {
    ClosingServer closing;
    SftpConnection::Options options;
    options.sshFolder = client_.path();
    options.ownKnownHostsFile = OwnKnownHosts();
    bool asked = false;
    options.trustHostKey = [&](const SshHostKey&, const KnownHostResult&) { return asked = true; };
    SftpConnection connection(QStringLiteral("sftp://127.0.0.1:%1").arg(closing.Port()),
                              QStringLiteral("u"), QStringLiteral("p"), options);
    HostError error;
    EXPECT_FALSE(connection.Login(&error));
    EXPECT_EQ(error.kind, HostErrorKind::Transport);
    EXPECT_TRUE(error.text.contains(QStringLiteral("SSH connection"))) << error.text.toStdString();
    EXPECT_FALSE(asked);
}

TEST_F(SftpTest, RefusedSubsystemFailsTheLogin) {
    StartServer({Sftp::None});
    TrustServer();
    HostError error;
    EXPECT_FALSE(Connection(Options(), server_->Password())->Login(&error));
    EXPECT_TRUE(error.text.contains(QStringLiteral("SFTP"))) << error.text.toStdString();
}

// Names a server may send that must never reach the tree or a local path.
TEST_F(SftpTest, HostileNamesAreDropped) {
    StartServer({Sftp::HostileNames});
    auto connection = LoggedIn();
    HostListing listing;
    HostError error;
    ASSERT_TRUE(connection->List(QString(), &listing, &error)) << error.text.toStdString();
    QStringList names;
    for (const HostEntry& entry : listing) {
        names << entry.name;
    }
    EXPECT_EQ(names, QStringList({QStringLiteral("good.txt"), QStringLiteral("sub"),
                                  QStringLiteral("shrinking.bin")}));
}

TEST_F(SftpTest, EndlessFolderStopsAtTheListingBound) {
    StartServer({Sftp::EndlessFolder});
    SftpConnection::Options options = Options();
    options.listingEntryLimit = 50'000;
    auto connection = LoggedIn(options);
    HostListing listing;
    HostError error;
    EXPECT_FALSE(connection->List(QString(), &listing, &error));
    EXPECT_TRUE(error.text.contains(QStringLiteral("more than 50000 entries"))) << error.text.toStdString();
    EXPECT_TRUE(listing.empty());
}

TEST_F(SftpTest, FileThatShrinksWhileReadIsNotKept) {
    StartServer({Sftp::ShrinkingFile});
    auto connection = LoggedIn();
    ASSERT_TRUE(WriteLocal(Local(QStringLiteral("shrinking.bin")), "old"));
    HostError error;
    EXPECT_FALSE(connection->GetFile(QStringLiteral("shrinking.bin"), Local(QStringLiteral("shrinking.bin")), &error));
    EXPECT_TRUE(error.text.contains(QStringLiteral("not kept"))) << error.text.toStdString();
    EXPECT_EQ(ReadLocal(Local(QStringLiteral("shrinking.bin"))), "old");
    // A whole small file still arrives.
    EXPECT_TRUE(connection->GetFile(QStringLiteral("good.txt"), Local(QStringLiteral("good.txt")), &error))
        << error.text.toStdString();
    EXPECT_EQ(ReadLocal(Local(QStringLiteral("good.txt"))), "good");
}

TEST_F(SftpTest, RefusedWriteFailsTheUpload) {
    StartServer({Sftp::RefusedWrite});
    auto connection = LoggedIn();
    ASSERT_TRUE(WriteLocal(Local(QStringLiteral("up.bin")), QByteArray(300 * 1024, 'u')));
    HostError error;
    EXPECT_FALSE(connection->PutFile(Local(QStringLiteral("up.bin")), QStringLiteral("up.bin"), &error));
    EXPECT_EQ(error.kind, HostErrorKind::ServerReply);
    EXPECT_EQ(error.code, 3);  // SSH_FX_PERMISSION_DENIED
    // Every reply was taken: the session goes on.
    EXPECT_TRUE(connection->List(QString(), nullptr, &error)) << error.text.toStdString();
}
