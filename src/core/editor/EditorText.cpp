#include "core/editor/EditorText.h"

#include <QStringDecoder>

#include <utility>

namespace {

// The first line end of data decides the style.
LineEnd FirstLineEnd(const QString& data) {
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data[i] == QLatin1Char('\n')) {
            return LineEnd::Lf;
        }
        if (data[i] == QLatin1Char('\r')) {
            return i + 1 < data.size() && data[i + 1] == QLatin1Char('\n') ? LineEnd::CrLf
                                                                           : LineEnd::Cr;
        }
    }
    return LineEnd::Lf;
}

// Makes data the text with '\n' line ends and without zero bytes, in place (a large
// file's text is not copied again), and notes what it changed.
void JoinLines(QString data, EditorText* result) {
    QChar* out = data.data();
    const QChar* in = out;
    const QChar* end = in + data.size();
    int kindsSeen = 0;  // a bit per kind of line end
    while (in != end) {
        const QChar c = *in++;
        if (c == QLatin1Char('\r')) {
            *out++ = QLatin1Char('\n');
            if (in != end && *in == QLatin1Char('\n')) {
                ++in;
                kindsSeen |= 1 << int(LineEnd::CrLf);
            } else {
                kindsSeen |= 1 << int(LineEnd::Cr);
            }
        } else if (c == QChar(0)) {
            result->zeroBytes = true;
        } else {
            kindsSeen |= c == QLatin1Char('\n') ? 1 << int(LineEnd::Lf) : 0;
            *out++ = c;
        }
    }
    data.truncate(out - data.constData());
    result->text = std::move(data);
    // More than one bit set.
    result->mixedLineEnds = (kindsSeen & (kindsSeen - 1)) != 0;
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
    result.lineEnd = FirstLineEnd(data);
    JoinLines(std::move(data), &result);
    return result;
}

EditorText NormaliseEditorText(const QString& text) {
    EditorText result;
    result.lineEnd = FirstLineEnd(text);
    JoinLines(text, &result);
    return result;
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
