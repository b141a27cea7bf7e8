#include "core/editor/EditorText.h"

#include <QStringDecoder>

#include <algorithm>
#include <utility>

namespace {

// The kind of the first line end in data, if it has one.
bool FirstLineEnd(const QString& data, LineEnd* kind) {
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data[i] == QLatin1Char('\n')) {
            *kind = LineEnd::Lf;
            return true;
        }
        if (data[i] == QLatin1Char('\r')) {
            *kind = i + 1 < data.size() && data[i + 1] == QLatin1Char('\n') ? LineEnd::CrLf
                                                                            : LineEnd::Cr;
            return true;
        }
    }
    return false;
}

// Makes data the text with '\n' line ends and without zero bytes, in place (a large
// file's text is not copied again), and notes what it changed: a bit per kind of line
// end in kindsSeen, zero bytes in zeroBytes.
QString JoinLines(QString data, int* kindsSeen, bool* zeroBytes) {
    QChar* out = data.data();
    const QChar* in = out;
    const QChar* end = in + data.size();
    while (in != end) {
        const QChar c = *in++;
        if (c == QLatin1Char('\r')) {
            *out++ = QLatin1Char('\n');
            if (in != end && *in == QLatin1Char('\n')) {
                ++in;
                *kindsSeen |= 1 << int(LineEnd::CrLf);
            } else {
                *kindsSeen |= 1 << int(LineEnd::Cr);
            }
        } else if (c == QChar(0)) {
            *zeroBytes = true;
        } else {
            *kindsSeen |= c == QLatin1Char('\n') ? 1 << int(LineEnd::Lf) : 0;
            *out++ = c;
        }
    }
    data.truncate(out - data.constData());
    return data;
}

bool MoreThanOneKind(int kindsSeen) {
    return (kindsSeen & (kindsSeen - 1)) != 0;
}

EditorText Join(QString data, EditorText result) {
    FirstLineEnd(data, &result.lineEnd);
    int kindsSeen = 0;
    result.text = JoinLines(std::move(data), &kindsSeen, &result.zeroBytes);
    result.mixedLineEnds = MoreThanOneKind(kindsSeen);
    return result;
}

}  // namespace

EditorText DecodeEditorText(const QByteArray& bytes) {
    EditorText result;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString data = utf8.decode(bytes);
    if (utf8.hasError()) {
        data = QString();  // freed first: a large file's text is not held twice
        data = QString::fromLatin1(bytes);
        result.encoding = TextEncoding::Latin1;
    }
    return Join(std::move(data), std::move(result));
}

EditorText NormaliseEditorText(const QString& text) {
    return Join(text, EditorText{});
}

// Where a piece that starts at start ends: after a line feed, so a CR LF pair and a
// UTF-8 sequence (which never holds the byte 10) stay whole.
qsizetype EditorTextPieces::PieceEnd(qsizetype start) const {
    const qsizetype end = std::min(bytes_.size(), start + pieceBytes_);
    if (end == bytes_.size()) {
        return end;
    }
    const qsizetype feed = bytes_.indexOf('\n', end - 1);
    return feed < 0 ? bytes_.size() : feed + 1;
}

EditorTextPieces::EditorTextPieces(const QByteArray& bytes, qsizetype pieceBytes)
    : bytes_(bytes),
      pieceBytes_(std::max<qsizetype>(1, pieceBytes)),
      decoder_(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless) {
    // The whole file decides the encoding, as for DecodeEditorText; only the verdict is
    // kept, not the text.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    for (qsizetype at = 0; at < bytes_.size() && !utf8.hasError();) {
        const qsizetype end = PieceEnd(at);
        const QString discarded = utf8.decode(QByteArrayView(bytes_.constData() + at, end - at));
        at = end;
    }
    if (utf8.hasError()) {
        notes_.encoding = TextEncoding::Latin1;
    }
}

bool EditorTextPieces::Next(QString* piece) {
    if (position_ >= bytes_.size()) {
        notes_.mixedLineEnds = MoreThanOneKind(kindsSeen_);
        return false;
    }
    const qsizetype end = PieceEnd(position_);
    const QByteArrayView raw = QByteArrayView(bytes_.constData() + position_, end - position_);
    QString data = notes_.encoding == TextEncoding::Latin1
                       ? QString::fromLatin1(raw.data(), raw.size())
                       : decoder_.decode(raw);
    position_ = end;
    if (!lineEndFound_) {
        lineEndFound_ = FirstLineEnd(data, &notes_.lineEnd);
    }
    *piece = JoinLines(std::move(data), &kindsSeen_, &notes_.zeroBytes);
    return true;
}

QByteArray EncodeEditorText(const QString& text, LineEnd lineEnd, TextEncoding encoding) {
    QString data = text;
    if (lineEnd == LineEnd::CrLf) {
        data.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    } else if (lineEnd == LineEnd::Cr) {
        data.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    }
    if (encoding == TextEncoding::Latin1) {
        bool fits = true;
        for (const QChar c : data) {
            if (c.unicode() > 0xff) {
                fits = false;
                break;
            }
        }
        if (fits) {
            return data.toLatin1();
        }
    }
    return data.toUtf8();
}
