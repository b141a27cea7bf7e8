/*
 * Runs the listing parser's fuzz entry point in ordinary test runs, with three kinds of input:
 * corpus lines cut up and rejoined, very long repetitions of shapes the parser looks for, and
 * random bytes. Every input goes through Feed to LLVMFuzzerTestOneInput, which parses it as both
 * LIST and MLSD and aborts the process on a broken result. A test therefore passes simply by
 * returning, and none asserts anything itself. Fixed std::mt19937 seeds make every run produce the
 * same inputs.
 */
#include <QByteArray>
#include <QList>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "ListingCorpus.h"

// Defined in the fuzz target, which is built into this test program.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void Feed(const QByteArray& raw) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(raw.constData()),
                           static_cast<size_t>(raw.size()));
}

// Real lines taken apart and put together again: fields swapped, cut, repeated, bytes
// changed, separators and line ends thrown in. A fixed seed makes a failure repeat.
TEST(FtpListParserFuzzTest, MutatedListingsNeitherCrashNorMisbehave) {
    // LIST and MLSD seeds share one pool, since the target reads every input in both formats
    // anyway.
    QList<QByteArray> seeds;
    for (const ListingCase& c : kListCases) {
        seeds << QByteArray(c.text);
    }
    for (const ListingCase& c : kMlsdCases) {
        seeds << QByteArray(c.text);
    }
    static const char* const kPieces[] = {
        " ",  "\t", "\r\n", "\n",    "\r",           ";",   "=",  ",",     "/",
        "-",  ":",  ".",    "<DIR>", "*DIR",         "Jan", "31", "12:00", "2003",
        "->", "[",  "]",    "\xff",  "\xe6\x9c\x88", "+"};
    std::mt19937 random(20261213);
    // Returns a uniform value from 0 to n - 1; n must be at least 1, or n - 1 wraps to the largest
    // size_t.
    const auto pick = [&random](size_t n) {
        return static_cast<size_t>(std::uniform_int_distribution<size_t>(0, n - 1)(random));
    };
    for (int round = 0; round < 20000; ++round) {
        QByteArray listing;
        const size_t lines = 1 + pick(6);
        for (size_t l = 0; l < lines; ++l) {
            QByteArray line = seeds[static_cast<qsizetype>(pick(seeds.size()))];
            const size_t edits = pick(5);
            // Edits stop once a line is empty; for example, a truncate at 0 leaves nothing for
            // later edits to work on.
            for (size_t e = 0; e < edits && !line.isEmpty(); ++e) {
                // Ranges over 0 to size inclusive, so an insert can append; the overwrite case
                // must check that at is below size.
                const qsizetype at = static_cast<qsizetype>(pick(line.size() + 1));
                switch (pick(5)) {
                    case 0:
                        line.insert(at, kPieces[pick(std::size(kPieces))]);
                        break;
                    case 1:
                        if (at < line.size()) {
                            line[at] = static_cast<char>(pick(256));
                        }
                        break;
                    case 2:
                        line.truncate(at);
                        break;
                    case 3:
                        line.remove(at, static_cast<qsizetype>(pick(8)));
                        break;
                    default:
                        // Copies up to 15 bytes starting at at and inserts them in front of
                        // themselves; near the end, mid returns fewer bytes.
                        line.insert(at, line.mid(at, static_cast<qsizetype>(pick(16))));
                        break;
                }
            }
            // Line ends are chosen per line, so one listing mixes CRLF and LF.
            listing += line + (pick(2) == 0 ? "\r\n" : "\n");
        }
        Feed(listing);
    }
}

// Long inputs of the shapes the parser searches for: its cost stays linear, so these
// take moments; a search that went back over a line for each field would not finish.
TEST(FtpListParserFuzzTest, LongLinesOfRepeatedShapesAreReadInOnePass) {
    const char* const kUnits[] = {"1 Jan 1 ",          "-rw-r--r-- ", "12:00 ", "a;1 ", "x=y;",
                                  "2003\xe5\xb9\xb4 ", "01-02-03 ",   "[R] ",   "+s1,", "\t"};
    for (const char* unit : kUnits) {
        // Each unit is fed alone, after a permissions-style prefix, and after a header line, since
        // the header changes how later lines are read.
        const QByteArray line = QByteArray(unit).repeated(50000);
        Feed(line);
        Feed("-rw-r--r-- 1 u g 1 " + line);
        Feed("Volume Unit\n" + line);
    }
    // Member names only count as entries below this header, so every one of the 50000 lines takes
    // that path.
    Feed(QByteArray(" Name     VV.MM\n") + QByteArray("MEMBER\n").repeated(50000));
    Feed(QByteArray("NAME;1\n").repeated(100000));
    Feed(QByteArray("\n").repeated(1000000));
}

// Bytes with no structure at all.
TEST(FtpListParserFuzzTest, RandomBytesNeitherCrashNorMisbehave) {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 2000; ++round) {
        // Lengths run from 0 to 511, so empty inputs are included.
        QByteArray raw(static_cast<qsizetype>(random() % 512), '\0');
        for (char& c : raw) {
            c = static_cast<char>(byte(random));
        }
        Feed(raw);
    }
}

}  // namespace
