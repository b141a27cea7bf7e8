#include <QRandomGenerator>

#include <gtest/gtest.h>

#include "core/session/SessionFile.h"

// Random session files: pieces of the grammar, placeholders, line ends and stray bytes
// (above 0x7F, NUL, broken UTF-8) in random order. The reader must neither crash nor
// hang, and what it reads must come back unchanged through the writer.

namespace {

const char* const kPieces[] = {
    "|SETTINGS|",
    "Settings",
    "settings",
    "LastServer",
    "LastPass",
    "LastUser",
    "FTPHomeDir",
    "Members",
    "Timeout",
    "Tip",
    "|",
    "||",
    "\r",
    "\n",
    "\r\n",
    "//",
    "Send",
    "Get",
    "Delete",
    "^FTPServer^",
    "^FTPLogin^",
    "^FTPPWD^",
    "^FTPHomeDir^",
    "^BrakkenHDir^",
    "^",
    "/home/a b",
    "\xC3\xA9",
    "\xE9",
    "\xF0\x9F",
    "<NUL>",
    "x",
};

QByteArray RandomText(QRandomGenerator& random) {
    QByteArray text;
    const int pieces = random.bounded(60);
    for (int i = 0; i < pieces; ++i) {
        if (random.bounded(5) == 0) {
            text.append(static_cast<char>(random.bounded(256)));
        } else {
            const int index = random.bounded(static_cast<int>(std::size(kPieces)));
            const QByteArray piece(kPieces[index]);
            text.append(piece == "<NUL>" ? QByteArray(1, '\0') : piece);
        }
    }
    return text;
}

TEST(SessionReaderFuzz, RandomFilesReadAndRoundTrip) {
    bool ok = false;
    int rounds = qEnvironmentVariableIntValue("OSTREL_FUZZ_ROUNDS", &ok);
    if (!ok || rounds <= 0) {
        rounds = 20000;
    }
    QRandomGenerator random(20261213);
    const QHash<QString, QString> values{{"LastServer", "s|^FTPLogin^"},
                                         {"LastUser", "u^FTPServer^"},
                                         {"BrakkenHDir", "\r\n|SETTINGS|"}};
    for (int round = 0; round < rounds; ++round) {
        const QByteArray text = RandomText(random);
        ASSERT_TRUE(SessionFile::Reader::Refusal(text).isEmpty());
        // Small steps, as the window reads long files.
        SessionFile::Reader reader(text, values);
        std::vector<QueueItem> rows;
        int steps = 0;
        while (reader.ReadLines(3)) {
            ASSERT_LE(++steps, text.size() + 1) << "the reader does not advance";
            auto taken = reader.Take().rows;
            rows.insert(rows.end(), taken.begin(), taken.end());
        }
        auto taken = reader.Take().rows;
        rows.insert(rows.end(), taken.begin(), taken.end());
        ASSERT_LE(reader.Position(), text.size());

        // Rows the format can carry (placeholder values may have brought in "|" or line
        // breaks) read back as they were.
        std::vector<QueueItem> plain;
        for (const QueueItem& row : rows) {
            const QString all = row.action + row.clientName + row.hostName;
            if (!all.contains(u'^') && !all.contains(u'|') && !all.contains(u'\r') &&
                !all.contains(u'\n') && !row.action.startsWith(QStringLiteral("//"))) {
                plain.push_back(row);
            }
        }
        const SessionFile::Written written = SessionFile::Write({}, plain);
        ASSERT_EQ(written.rowsLeftOut, 0);
        const SessionFile::Content back = SessionFile::Read(written.bytes, {});
        ASSERT_EQ(back.rows, plain) << "round " << round << ": " << text.toHex().constData();
    }
}

}  // namespace
