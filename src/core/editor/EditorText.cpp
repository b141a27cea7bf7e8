#include "core/editor/EditorText.h"

#include <QStringDecoder>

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

QString JoinLines(const QString& data) {
    QString text;
    text.reserve(data.size());
    for (qsizetype i = 0; i < data.size(); ++i) {
        const QChar c = data[i];
        if (c == QLatin1Char('\r')) {
            text += QLatin1Char('\n');
            if (i + 1 < data.size() && data[i + 1] == QLatin1Char('\n')) {
                ++i;
            }
        } else if (c != QChar(0)) {
            text += c;
        }
    }
    return text;
}

}  // namespace

EditorText DecodeEditorText(const QByteArray& bytes) {
    EditorText result;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString data = utf8.decode(bytes);
    if (utf8.hasError()) {
        data = QString::fromLatin1(bytes);
        result.encoding = TextEncoding::Latin1;
    }
    result.lineEnd = FirstLineEnd(data);
    result.text = JoinLines(data);
    return result;
}

EditorText NormaliseEditorText(const QString& text) {
    EditorText result;
    result.lineEnd = FirstLineEnd(text);
    result.text = JoinLines(text);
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
