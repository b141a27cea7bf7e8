#pragma once

#include <QByteArray>
#include <QString>

// Turns a password into the form kept in the settings store and session files, and back,
// with a rolling byte shift. It hides a password from a glance, nothing more; the files
// holding it are private to the user.
//
// The running offset lives in the object and is not reset between calls: construct a
// fresh scrambler for each Encode or Decode.
class PasswordScrambler {
public:
    PasswordScrambler() = default;
    virtual ~PasswordScrambler() = default;

    QByteArray Encode(QByteArray text);
    QByteArray Decode(QByteArray text);

    // Stored values are text; each scrambled byte is kept as the character of the same
    // code (0 to 255), so any byte survives the round trip through the store.
    static QString EncodeForStore(const QString& clearPassword);
    static QString DecodeFromStore(const QString& storedPassword);

    static constexpr int kStartOffset = 3;
    static constexpr int kWrapBound = 27;

private:
    QByteArray Shift(QByteArray text, int sign);

    int wrapBound_ = kWrapBound;
    int runningOffset_ = kStartOffset;
};
