#pragma once

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <list>
#include <mutex>
#include <thread>

// A relay on a free loopback port to a server on another, for transfers cut on their way:
// each connection it carries is cut once it has carried cutAfter bytes in the direction
// given, counted afresh for every connection: the client's side is reset (as a broken
// route or a crashed peer looks), the server's ended after what was relayed.
// With cutAfter 0 nothing is cut. It counts the cuts and the bytes it carried each way.
class CuttingProxy {
public:
    enum class Direction { FromServer, ToServer };

    CuttingProxy(int serverPort, qint64 cutAfter, Direction direction)
        : serverPort_(serverPort), cutAfter_(cutAfter), direction_(direction) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = Loopback(0);
        socklen_t length = sizeof(address);
        if (listener_ < 0 ||
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { Accept(); });
    }

    ~CuttingProxy() {
        stopping_ = true;
        if (listener_ >= 0) {
            ::shutdown(listener_, SHUT_RDWR);
        }
        if (acceptor_.joinable()) {
            acceptor_.join();
        }
        std::list<std::thread> relays;
        {
            std::lock_guard lock(mutex_);
            relays.swap(relays_);
        }
        for (std::thread& relay : relays) {
            relay.join();
        }
        if (listener_ >= 0) {
            ::close(listener_);
        }
    }
    CuttingProxy(const CuttingProxy&) = delete;
    CuttingProxy& operator=(const CuttingProxy&) = delete;

    // 0 when the proxy could not listen.
    int Port() const { return port_; }
    int Cuts() const { return cuts_; }
    qint64 BytesFromServer() const { return fromServer_; }
    // For the connections made from now on.
    void SetCutAfter(qint64 bytes) { cutAfter_ = bytes; }

private:
    static sockaddr_in Loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        return address;
    }

    void Accept() {
        while (!stopping_) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in address = Loopback(serverPort_);
            if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&address),
                                        sizeof(address)) != 0) {
                ::close(client);
                if (server >= 0) {
                    ::close(server);
                }
                continue;
            }
            std::lock_guard lock(mutex_);
            relays_.emplace_back([this, client, server, cutAfter = cutAfter_.load()] {
                Relay(client, server, cutAfter);
            });
        }
    }

    static bool WriteAll(int fd, const char* data, ssize_t size) {
        while (size > 0) {
            const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
            if (written <= 0) {
                return false;
            }
            data += written;
            size -= written;
        }
        return true;
    }

    void Relay(int client, int server, qint64 cutAfter) {
        qint64 counted = 0;
        bool cut = false;
        char buffer[64 * 1024];
        while (!stopping_ && !cut) {
            pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(fds, 2, 50) <= 0) {
                continue;
            }
            bool ended = false;
            for (int side = 0; side < 2 && !ended && !cut; ++side) {
                if (fds[side].revents == 0) {
                    continue;
                }
                const bool fromServer = side == 1;
                const int from = fromServer ? server : client;
                const int to = fromServer ? client : server;
                ssize_t count = ::read(from, buffer, sizeof buffer);
                if (count <= 0) {
                    ended = true;
                    break;
                }
                const bool counts = fromServer == (direction_ == Direction::FromServer);
                if (counts && cutAfter > 0 && counted + count >= cutAfter) {
                    count = static_cast<ssize_t>(cutAfter - counted);
                    cut = true;
                }
                if (fromServer) {
                    fromServer_ += count;
                }
                if (counts) {
                    counted += count;
                }
                if (!WriteAll(to, buffer, count)) {
                    ended = true;
                }
            }
            if (ended) {
                break;
            }
        }
        if (cut) {
            // The client's connection is reset, not ended in order: what it had not read
            // is lost, as on a broken route. The server gets whatever was relayed before
            // the cut, then the end of the stream, so a cut upload keeps every byte that
            // passed.
            const linger reset{1, 0};
            ::setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
            ::close(client);
            client = -1;
            ++cuts_;
            ::shutdown(server, SHUT_WR);
            for (int idle = 0; idle < 100 && !stopping_;) {
                pollfd wait{server, POLLIN, 0};
                if (::poll(&wait, 1, 50) <= 0) {
                    ++idle;
                } else if (::read(server, buffer, sizeof buffer) <= 0) {
                    break;
                }
            }
        }
        if (client >= 0) {
            ::close(client);
        }
        ::close(server);
    }

    int serverPort_;
    std::atomic<qint64> cutAfter_;
    Direction direction_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> cuts_{0};
    std::atomic<qint64> fromServer_{0};
    std::mutex mutex_;
    std::list<std::thread> relays_;
    std::thread acceptor_;
};
