#include <gtest/gtest.h>

#include "core/settings/PasswordScrambler.h"

namespace {

struct Vector {
    QByteArray clear;
    QByteArray stored;
};

QByteArray Repeat(char c, int n) {
    return QByteArray(n, c);
}

QByteArray WrappedAs() {
    QByteArray out;
    for (int offset = 3; offset < 27; ++offset) {
        out.append(static_cast<char>('A' + offset));
    }
    out.append(static_cast<char>('A' + 3));  // the 25th character starts over at 3
    return out;
}

// Hand-computed: each byte moves up by 3, 4, 5, ... 26, then 3 again.
const Vector kVectors[] = {
    {"", ""},
    {"abc", "dfh"},
    {"ab\r\ncd", "df\r\nhj"},                // CR and LF use no offset
    {"[LICENSE]secret", "[LICENSE]secret"},  // kept as typed, on purpose
    {"[license]", "^pnilv|oh"},              // the prefix only counts in exact case
    {"[LICENS", "^PNILV\\"},                 // shorter than the prefix: shifted
    {"\xfe\xfd", "\x01\x01"},                // shifts wrap within a byte
    {Repeat('A', 25), WrappedAs()},
};

TEST(PasswordScramblerTest, EncodesAndDecodesHandComputedVectors) {
    for (const Vector& v : kVectors) {
        PasswordScrambler encoder;
        EXPECT_EQ(encoder.Encode(v.clear), v.stored) << v.clear.toStdString();
        PasswordScrambler decoder;
        EXPECT_EQ(decoder.Decode(v.stored), v.clear) << v.clear.toStdString();
    }
}

TEST(PasswordScramblerTest, SecondCallContinuesFromTheRunningOffset) {
    PasswordScrambler scrambler;
    EXPECT_EQ(scrambler.Encode("a"), QByteArray("d"));
    EXPECT_EQ(scrambler.Encode("a"), QByteArray("e"));
}

TEST(PasswordScramblerTest, StoreFormRoundTripsAnyPrintableAndUtf8Password) {
    for (const QString& password :
         {QStringLiteral("s3cr3t!~ {}"), QStringLiteral("pässwörd€"), QString()}) {
        const QString stored = PasswordScrambler::EncodeForStore(password);
        EXPECT_EQ(PasswordScrambler::DecodeFromStore(stored), password);
        if (!password.isEmpty()) {
            EXPECT_NE(stored, password);
        }
    }
}

}  // namespace
