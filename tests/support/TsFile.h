#pragma once

#include <QFile>
#include <QList>
#include <QString>
#include <QXmlStreamReader>

// The messages of a Qt Linguist file (.ts), for the translation tests.
struct TsMessage {
    QString context;
    QString source;
    QString translation;
    bool finished = false;  // translated and not marked "unfinished"
};

// The text of the element the reader stands on; lupdate writes a carriage return as
// <byte value="xd"/>.
inline QString ReadTsText(QXmlStreamReader& xml) {
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters()) {
            text += xml.text();
        } else if (xml.isStartElement()) {
            ++depth;
            if (xml.name() == QLatin1String("byte")) {
                bool ok = false;
                const uint code =
                    xml.attributes().value(QLatin1String("value")).mid(1).toUInt(&ok, 16);
                if (ok) {
                    text += QChar(code);
                }
            }
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    return text;
}

// The messages in file order; why set when the file cannot be read or is not XML.
inline QList<TsMessage> ReadTsFile(const QString& path, QString* why) {
    QList<TsMessage> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = path + QStringLiteral(": ") + file.errorString();
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            messages.append({context, ReadTsText(xml), QString(), false});
        } else if (xml.name() == QLatin1String("translation") && !messages.isEmpty()) {
            messages.last().finished = xml.attributes().value(QLatin1String("type")).isEmpty();
            messages.last().translation = ReadTsText(xml);
            messages.last().finished =
                messages.last().finished && !messages.last().translation.isEmpty();
        }
    }
    if (xml.hasError()) {
        *why = path + QStringLiteral(": ") + xml.errorString();
    }
    return messages;
}
