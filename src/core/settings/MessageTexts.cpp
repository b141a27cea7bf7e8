#include "core/settings/MessageTexts.h"

#include <QCoreApplication>

namespace {

// The operations a file message names, for the translation template.
[[maybe_unused]] const char* const kOperations[] = {QT_TRANSLATE_NOOP("MessageTexts", "Open"),
                                                    QT_TRANSLATE_NOOP("MessageTexts", "Save")};

}  // namespace

QString FileOperationFailedText(const QString& operation, int code, const QString& text) {
    // One pass over the three values: a "%" in the system's text stays as it is.
    return QCoreApplication::translate("MessageTexts",
                                       "%1 file operation failed.\r\n\r\nCode:  %2\r\n\r\n%3")
        .arg(QCoreApplication::translate("MessageTexts", operation.toUtf8().constData()),
             QString::number(code), text.left(kMessageTextLimit));
}
