#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

#include "core/dialogs/TipsFile.h"

// What a picture of the user guide showed when it was taken, kept in the picture itself
// (PNG text), so the pictures can be checked wherever they are: the screenshot program
// refuses to write one that shows an error, and the install test fails on one.
namespace GuidePictures {

inline const QString kShownKey = QStringLiteral("Ostrel-Shown");
inline const QString kMessagesKey = QStringLiteral("Ostrel-Messages");

struct Record {
    QStringList shown;     // the window's class and title, labels and buttons
    QStringList messages;  // message boxes shown while the picture was taken
};

inline void Store(const Record& record, QImage& picture) {
    picture.setText(kShownKey, record.shown.join(QLatin1Char('\n')));
    picture.setText(kMessagesKey, record.messages.join(QLatin1Char('\n')));
}

// Nothing when the picture carries no record (it was not made by the screenshot program).
inline std::optional<Record> Load(const QImage& picture) {
    const QString shown = picture.text(kShownKey);
    if (shown.isEmpty()) {
        return std::nullopt;
    }
    const QString messages = picture.text(kMessagesKey);
    return Record{shown.split(QLatin1Char('\n')),
                  messages.isEmpty() ? QStringList() : messages.split(QLatin1Char('\n'))};
}

// The error a record shows, or an empty text: any message box, or one of the program's
// error texts in the window.
inline QString ErrorShown(const Record& record) {
    if (!record.messages.isEmpty()) {
        return record.messages.join(QStringLiteral(" / "));
    }
    const QString errors[] = {
        QString::fromLatin1(TipTexts::kMissingFile), QString::fromLatin1(TipTexts::kTrouble),
        QStringLiteral("operation failed"), QStringLiteral("ERROR:"), QStringLiteral("Could not")};
    for (const QString& text : record.shown) {
        for (const QString& error : errors) {
            if (text.contains(error, Qt::CaseInsensitive)) {
                return text;
            }
        }
    }
    return QString();
}

}  // namespace GuidePictures
