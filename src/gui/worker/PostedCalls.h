#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

// Calls a worker's thread hands to its window, run on the window's thread in the order
// posted, for a few milliseconds a pass of the event loop. A thread can post faster than
// the window takes it in (the batches of a 20,000-entry listing arrive far quicker than
// their items are made), and Qt runs every event waiting at the start of a pass before
// it repaints or runs a timer: the window would stand still until the whole listing was
// in. The rest waits for the next pass. While a call runs, a pass for the calls after it
// is already posted, so an event loop of its own (a question) still runs them, in order,
// as it would have run their own events.
class PostedCalls final : public QObject {
    Q_OBJECT

public:
    // From any thread. Calls still waiting when this object goes are dropped.
    void Post(std::function<void()> call);

    // Calls posted from Hold until Release get no pass of their own: they go with a
    // pass already due, or in one pass at Release. The end of a file brings several
    // results in a row (its row's word, its last progress and log lines, the next
    // file): one pass, and one wake-up of the window's thread, takes them all.
    void Hold();
    void Release();

private:
    void RunPass();
    // With the mutex held: whether a pass is to be posted for the calls waiting.
    bool PassWanted();
    // Posts that pass, if wanted, after letting the lock go.
    void PostPassIfWanted(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::deque<std::function<void()>> waiting_;
    bool passPosted_ = false;
    bool held_ = false;
};
