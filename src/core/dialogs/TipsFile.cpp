#include "core/dialogs/TipsFile.h"

#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>

#include "core/settings/Messenger.h"
#include "core/settings/SettingsStore.h"

namespace {
const QString kTipSection = QStringLiteral("Tip");
const QString kFilePos = QStringLiteral("FilePos");
const QString kTimeStamp = QStringLiteral("TimeStamp");

bool IsSkippedLine(const QByteArray& piece) {
    if (piece.isEmpty()) {
        return true;  // a line that starts with a NUL byte has nothing to show
    }
    // A CR first is the blank line of a file written with CR LF line ends.
    const char first = piece.front();
    return first == ' ' || first == '\t' || first == '\r' || first == '\n' || first == ';';
}

// How many bytes at the end of a piece belong to a UTF-8 character that the piece
// boundary cut off (0 when the piece ends on a character boundary).
int IncompleteUtf8Tail(const char* text, int length) {
    for (int back = 1; back <= 3 && back <= length; ++back) {
        const auto byte = static_cast<unsigned char>(text[length - back]);
        if ((byte & 0xC0) == 0x80) {
            continue;  // continuation byte: keep looking for the lead byte
        }
        int needed = 1;
        if ((byte & 0xE0) == 0xC0) {
            needed = 2;
        } else if ((byte & 0xF0) == 0xE0) {
            needed = 3;
        } else if ((byte & 0xF8) == 0xF0) {
            needed = 4;
        }
        return back < needed && back < length ? back : 0;
    }
    return 0;
}
}  // namespace

TipsFile::TipsFile(SettingsStore& store, Messenger& messenger)
    : store_(store), messenger_(messenger) {}

TipsFile::~TipsFile() {
    if (file_ == nullptr) {
        return;
    }
    const long position = std::ftell(file_);
    if (position >= 0) {
        store_.WriteInt(kTipSection, kFilePos, static_cast<int>(std::min<long>(position, INT_MAX)));
    }
    std::fclose(file_);
}

QString TipsFile::TimeStampText(long long secondsSinceEpoch) {
    const std::time_t when = static_cast<std::time_t>(secondsSinceEpoch);
    char buffer[64] = {};
    if (ctime_r(&when, buffer) == nullptr) {
        return QString();
    }
    QString text = QString::fromLocal8Bit(buffer);
    while (!text.isEmpty() && text.back().isSpace()) {
        text.chop(1);
    }
    return text;
}

TipsFile::OpenResult TipsFile::Open(const QString& path) {
    long offset = store_.ReadInt(kTipSection, kFilePos, 0);
    file_ = std::fopen(QFile::encodeName(path).constData(), "re");
    if (file_ == nullptr) {
        return OpenResult::NoFile;
    }
    // A replaced file has a new change time; its tips start over.
    struct stat status {};
    QString stamp;
    if (::fstat(fileno(file_), &status) == 0) {
        stamp = TimeStampText(status.st_ctime);
    }
    if (stamp != store_.ReadString(kTipSection, kTimeStamp, QString())) {
        offset = 0;
        store_.WriteString(kTipSection, kTimeStamp, stamp);
    }
    if (std::fseek(file_, offset, SEEK_SET) != 0) {
        messenger_.Warn(QString::fromLatin1(TipTexts::kTrouble));
        return OpenResult::SeekFailed;
    }
    return OpenResult::Ready;
}

bool TipsFile::ReadPiece(QByteArray& piece) {
    char buffer[kPieceLength + 1];
    if (std::fgets(buffer, sizeof buffer, file_) == nullptr) {
        return false;
    }
    int length = static_cast<int>(std::strlen(buffer));
    // The text is UTF-8: a piece that ends inside a character leaves that character to
    // the next piece instead of splitting it.
    if (length == kPieceLength && buffer[length - 1] != '\n') {
        const int tail = IncompleteUtf8Tail(buffer, length);
        if (tail > 0 && std::fseek(file_, -tail, SEEK_CUR) == 0) {
            length -= tail;
        }
    }
    piece = QByteArray(buffer, length);
    return true;
}

bool TipsFile::ReadNextTip(QString& tip) {
    if (file_ == nullptr) {
        return false;
    }
    // One wrap is allowed: reaching the end a second time means the file was read from
    // its start to its end without meeting a tip line.
    bool wrapped = false;
    QByteArray piece;
    for (;;) {
        if (!ReadPiece(piece)) {
            if (wrapped) {
                return false;
            }
            wrapped = true;
            std::clearerr(file_);
            if (std::fseek(file_, 0, SEEK_SET) != 0) {
                messenger_.Warn(QString::fromLatin1(TipTexts::kTrouble));
                return false;
            }
            continue;
        }
        if (!IsSkippedLine(piece)) {
            tip = QString::fromUtf8(piece);
            return true;
        }
    }
}
