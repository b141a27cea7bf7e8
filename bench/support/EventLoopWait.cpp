/*
 * Waits on a local event loop that two timers can end: one polls the condition, the other caps the
 * wait.
 */
#include "support/EventLoopWait.h"

#include <QEventLoop>
#include <QTimer>

bool WaitInEventLoop(const std::function<bool()>& done, int capMs) {
    // A condition that already holds returns at once, without starting either timer.
    if (done()) {
        return true;
    }
    QEventLoop loop;
    bool met = false;
    QTimer look;
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done()) {
            met = true;
            loop.quit();
        }
    });
    QTimer cap;
    cap.setSingleShot(true);
    QObject::connect(&cap, &QTimer::timeout, &loop, &QEventLoop::quit);
    look.start();
    cap.start(capMs);
    loop.exec();
    return met;
}
