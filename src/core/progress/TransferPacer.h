#pragma once

#include <QtGlobal>

// Holds a transfer to a speed, for protocols whose library has no limit of its own. The
// transfer asks after each piece how long to wait so that the bytes moved so far are
// not ahead of the limit since the transfer began; a limit of 0 never waits.
class TransferPacer {
public:
    explicit TransferPacer(qint64 bytesPerSecond) : bytesPerSecond_(bytesPerSecond) {}

    // Milliseconds to wait before the next piece, after doneBytes in elapsedMsecs.
    qint64 WaitMsecs(qint64 doneBytes, qint64 elapsedMsecs) const {
        if (bytesPerSecond_ <= 0 || doneBytes <= 0) {
            return 0;
        }
        const qint64 dueMsecs = doneBytes * 1000 / bytesPerSecond_;
        return dueMsecs > elapsedMsecs ? dueMsecs - elapsedMsecs : 0;
    }

private:
    qint64 bytesPerSecond_;
};
