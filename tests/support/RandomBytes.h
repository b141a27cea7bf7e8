#pragma once

#include <QByteArray>
#include <QRandomGenerator>

#include <cstring>

// size bytes that look random but are the same on every run, so that a failure can be
// repeated; files of them do not compress and show any byte out of place.
inline QByteArray RandomBytes(qsizetype size) {
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator(20240517);
    const qsizetype words = size / 4;
    generator.fillRange(reinterpret_cast<quint32*>(data.data()), words);
    // The last few bytes of a size that is no multiple of four.
    const quint32 tail = generator.generate();
    std::memcpy(data.data() + words * 4, &tail, static_cast<size_t>(size - words * 4));
    return data;
}
