#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// The most one write() call puts into a file. The kernel builds the page cache from
// folios as large as the writes. On a virtual machine that hands freed memory back to
// its host, large folios come from memory the host must fault in again page by page: a
// 1 GiB download took five times as long with 1 MiB writes, and twice as long over TLS
// with 128 KiB ones. Pieces of two TLS records keep the kernel on small folios for a
// negligible count of calls.
constexpr size_t kWritePieceBytes = 32 * 1024;

// Writes size bytes at data to fd in pieces of at most kWritePieceBytes, retrying after
// interruptions and short writes. Returns 0, or the errno of the write that failed.
int WriteWhole(int fd, const char* data, size_t size);

// Writes a download to its file on a thread of its own, so that receiving the next
// piece from the network overlaps with putting the last one on disk. Memory stays
// bounded: Append blocks while kQueuedChunks full chunks of kChunkBytes wait.
//
// Threading: Append and Drain are called by one thread (the transfer's); the writer
// thread is started by the constructor and joined by the destructor.
class WriteBehind {
public:
    static constexpr size_t kChunkBytes = 1024 * 1024;
    static constexpr size_t kQueuedChunks = 4;

    explicit WriteBehind(int fd);
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // False once a write has failed (ErrorCode tells why).
    bool Append(const char* data, size_t size);
    // Returns when everything appended is on its way to disk (written to the file).
    bool Drain();
    int ErrorCode() const { return errno_; }

private:
    void Run();
    void Queue();

    const int fd_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<char>> queue_;
    std::vector<std::vector<char>> spare_;
    std::vector<char> current_;
    bool stop_ = false;
    bool writing_ = false;
    std::atomic<int> errno_{0};
    std::thread thread_;
};
