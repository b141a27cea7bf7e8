/*
 * Shows the program's messages as plain-text QMessageBoxes. The text is changed to LF line ends
 * and cut to at most kMaxLines lines of at most kMaxLineLength characters each. The box's answer
 * is then mapped to the Messenger result codes. A call from a thread other than the application's
 * waits until that thread has shown the box and answered.
 */
#include "gui/app/MessageBoxMessenger.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace {
const QChar kEllipsis(0x2026);

// Keeps the first and the last characters of a line and puts an ellipsis between them,
// without splitting a surrogate pair.
QString ElideMiddle(const QString& line, int maxLength) {
    // It is only called when the line is longer than maxLength, so both indexes are valid. For
    // maxLength 9, head 4 and tail 4 leave room for the ellipsis, giving 9 characters. If the last
    // head character or the first tail character is half of a surrogate pair, that half is dropped
    // instead.
    qsizetype head = (maxLength - 1) / 2;
    qsizetype tail = maxLength - 1 - head;
    if (head > 0 && line[head - 1].isHighSurrogate()) {
        --head;
    }
    if (tail > 0 && line[line.size() - tail].isLowSurrogate()) {
        --tail;
    }
    return line.left(head) + kEllipsis + line.right(tail);
}
}  // namespace

QString MessageBoxMessenger::ShownText(const QString& text) {
    // The texts use Windows line ends; a CR would show as a stray glyph here.
    QString unified = text;
    unified.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = unified.split(QLatin1Char('\n'));
    if (lines.size() > kMaxLines) {
        // The head takes half the allowed lines, one line goes to the ellipsis and the tail takes
        // the rest. With kMaxLines 10 that is 5 lines, the ellipsis and the last 4, so exactly
        // kMaxLines lines remain.
        const qsizetype head = kMaxLines / 2;
        const qsizetype tail = kMaxLines - 1 - head;
        QStringList kept = lines.mid(0, head);
        kept << QString(kEllipsis);
        kept << lines.mid(lines.size() - tail);
        lines = kept;
    }
    for (QString& line : lines) {
        if (line.size() > kMaxLineLength) {
            line = ElideMiddle(line, kMaxLineLength);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

int MessageBoxMessenger::Show(const QString& text, MessageButtons buttons, MessageIcon icon) {
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object, or when already on its thread, the box is shown directly.
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        return ShowOnUiThread(text, buttons, icon);
    }
    // This value is returned if the queued call never runs.
    int result = kResultCancel;
    // A blocking queued call returns only after the application thread has run the lambda, so
    // capturing this frame's locals by reference is valid.
    QMetaObject::invokeMethod(
        app, [&] { result = ShowOnUiThread(text, buttons, icon); }, Qt::BlockingQueuedConnection);
    return result;
}

int MessageBoxMessenger::ShowOnUiThread(const QString& text, MessageButtons buttons,
                                        MessageIcon icon) {
    // activeWindow may be null, and the box then has no parent.
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QStringLiteral("Ostrel"));
    box.setTextFormat(Qt::PlainText);
    box.setText(ShownText(text));
    switch (icon) {
        case MessageIcon::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case MessageIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case MessageIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MessageIcon::Stop:
            box.setIcon(QMessageBox::Critical);
            break;
    }
    if (buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int answer = box.exec();
    switch (answer) {
        case QMessageBox::Yes:
            return kResultYes;
        case QMessageBox::No:
            return kResultNo;
        case QMessageBox::Ok:
            return kResultOk;
        // Any other answer, such as closing the box, counts as No for a Yes/No box and as Ok
        // otherwise.
        default:
            return buttons == MessageButtons::YesNo ? kResultNo : kResultOk;
    }
}
