#include "core/settings/MessageTexts.h"

QString FileOperationFailedText(const QString& operation, int code, const QString& text) {
    return operation + QStringLiteral(" file operation failed.\r\n\r\nCode:  %1\r\n\r\n%2")
                           .arg(code)
                           .arg(text.left(kMessageTextLimit));
}
