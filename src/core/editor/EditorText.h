#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

// How the text editor turns file bytes into text and back. Pure functions: no file, no
// widget, so every rule is a row in a table test.
//
// The editor holds lines separated by '\n'. A file's line-end style and encoding are
// remembered at load time so that saving writes the file back the way it was stored:
// a file read with LF is written with LF, one read with CR LF with CR LF.

enum class LineEnd { Lf, CrLf, Cr };
enum class TextEncoding { Utf8, Latin1 };

struct EditorText {
    QString text;  // lines separated by '\n'
    LineEnd lineEnd = LineEnd::Lf;
    TextEncoding encoding = TextEncoding::Utf8;
    // The file held zero bytes, which the text leaves out: saved, it would lose them.
    bool zeroBytes = false;
    // The file's lines end in more than one way; saved, they all end in lineEnd's way.
    bool mixedLineEnds = false;
};

// The largest file, local or host, that the editor opens: the whole text is held in
// memory and in the text widget.
inline constexpr qint64 kMaxEditorFileBytes = 64LL * 1024 * 1024;

// Zero bytes are dropped (and noted). CR LF, a lone CR and LF each end a line; the first
// line end found sets the style (LF when there is none), and more than one kind is
// noted. Bytes that are not UTF-8 are read as Latin-1, so saving gives back the same
// bytes.
EditorText DecodeEditorText(const QByteArray& bytes);

// DecodeEditorText a piece at a time, for a large file: the text is never held whole
// beside its bytes. Pieces end after a line end; the notes gather over all of them and
// are complete once Next has returned false.
class EditorTextPieces {
public:
    EditorTextPieces(const QByteArray& bytes, qsizetype pieceBytes);
    // The next piece's text, or false at the end.
    bool Next(QString* piece);
    qsizetype BytesDone() const { return position_; }
    // What DecodeEditorText would give, without the text.
    const EditorText& Notes() const { return notes_; }

private:
    qsizetype PieceEnd(qsizetype start) const;

    const QByteArray& bytes_;
    qsizetype pieceBytes_;
    qsizetype position_ = 0;
    QStringDecoder decoder_;
    EditorText notes_;
    bool lineEndFound_ = false;
    int kindsSeen_ = 0;
};

// Text as it arrived in a QString (the preview of a host file that a worker reads): only
// the line ends are normalised; the encoding is UTF-8.
EditorText NormaliseEditorText(const QString& text);

// The bytes to save: each '\n' becomes the style's line end; Latin-1 text that holds a
// character Latin-1 cannot store is written as UTF-8 rather than losing it.
QByteArray EncodeEditorText(const QString& text, LineEnd lineEnd, TextEncoding encoding);
