/*
 * Scrambles by adding (Encode) or subtracting (Decode) a running offset on each byte. A Decode on
 * a fresh object undoes an Encode on a fresh object, and the store helpers build such an object
 * for each call.
 */
#include "core/settings/PasswordScrambler.h"

namespace {
const QByteArray kPassThroughPrefix = QByteArrayLiteral("[LICENSE]");
}

QByteArray PasswordScrambler::Encode(QByteArray text) {
    return Shift(std::move(text), +1);
}

QByteArray PasswordScrambler::Decode(QByteArray text) {
    return Shift(std::move(text), -1);
}

QByteArray PasswordScrambler::Shift(QByteArray text, int sign) {
    // Empty text and text starting with kPassThroughPrefix come back unchanged, in both
    // directions.
    if (text.isEmpty() || text.startsWith(kPassThroughPrefix)) {
        return text;
    }
    QByteArray result;
    result.reserve(text.size());
    for (const char c : text) {
        if (c == '\r' || c == '\n') {
            result.append(c);  // line ends pass unchanged and use no offset
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        // Example: Encode of "ab" gives 97+3=100 and 98+4=102. The unsigned char cast wraps sums
        // past 255, and Decode's subtraction wraps them back.
        result.append(static_cast<char>(static_cast<unsigned char>(byte + sign * runningOffset_)));
        // The offset runs from 3 to 26, then starts again at 3.
        if (++runningOffset_ >= wrapBound_) {
            runningOffset_ = kStartOffset;
        }
    }
    return result;
}

QString PasswordScrambler::EncodeForStore(const QString& clearPassword) {
    PasswordScrambler scrambler;
    return QString::fromLatin1(scrambler.Encode(clearPassword.toUtf8()));
}

QString PasswordScrambler::DecodeFromStore(const QString& storedPassword) {
    PasswordScrambler scrambler;
    return QString::fromUtf8(scrambler.Decode(storedPassword.toLatin1()));
}
