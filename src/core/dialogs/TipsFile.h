#pragma once

#include <QString>

#include <cstdio>

class Messenger;
class SettingsStore;

// The tips file behind the tip of the day: text lines, one tip each, read in pieces of
// at most 999 bytes. Lines that begin with a blank, a tab, a line end (LF, or the CR of
// CR LF) or ";" are skipped. Where reading stopped is kept in "FilePos" (section "Tip") so that
// every showing continues with the next tip; when the file's change time differs from the
// "TimeStamp" stored with it, the file was replaced and reading starts over.
//
// UI thread only; the file stays open for the object's lifetime.
class TipsFile {
public:
    static constexpr int kPieceLength = 999;

    enum class OpenResult {
        NoFile,      // the file could not be opened
        SeekFailed,  // open, but the stored position could not be reached (message shown)
        Ready,       // open and positioned; ReadNextTip gives the next tip
    };

    TipsFile(SettingsStore& store, Messenger& messenger);
    // Stores the read position in "FilePos" when the file is open.
    ~TipsFile();

    TipsFile(const TipsFile&) = delete;
    TipsFile& operator=(const TipsFile&) = delete;

    OpenResult Open(const QString& path);
    bool IsOpen() const { return file_ != nullptr; }

    // Reads the next tip, going back to the start of the file at its end. Returns false
    // when a whole pass over the file finds no tip line, or when the file cannot be read
    // from its start again; tip is left untouched then.
    bool ReadNextTip(QString& tip);

    // The file's change time as ctime() writes it, without the trailing line end.
    static QString TimeStampText(long long secondsSinceEpoch);

private:
    bool ReadPiece(QByteArray& piece);

    SettingsStore& store_;
    Messenger& messenger_;
    std::FILE* file_ = nullptr;
};

// Texts the tip of the day shows in its tip area.
namespace TipTexts {
inline constexpr const char* kMissingFile = "Tips file does not exist in the prescribed directory";
inline constexpr const char* kTrouble = "Trouble reading the tips file";
}  // namespace TipTexts
