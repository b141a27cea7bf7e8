#include "gui/log/LogPane.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "core/editor/TextFiles.h"
#include "core/settings/Messenger.h"

namespace {

constexpr int kRefreshMs = 250;

}  // namespace

LogPane::LogPane(Messenger& messenger, QWidget* parent)
    : QWidget(parent), messenger_(messenger) {
    setObjectName(QStringLiteral("LogPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* bar = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Log"), this);
    copyButton_ = new QPushButton(QStringLiteral("&Copy"), this);
    copyButton_->setObjectName(QStringLiteral("LogCopy"));
    copyButton_->setToolTip(QStringLiteral("Copy the selected lines, or the whole log"));
    copyButton_->setAutoDefault(false);
    saveButton_ = new QPushButton(QStringLiteral("&Save..."), this);
    saveButton_->setObjectName(QStringLiteral("LogSave"));
    saveButton_->setToolTip(QStringLiteral("Save the log to a file"));
    saveButton_->setAutoDefault(false);
    bar->addWidget(title);
    bar->addStretch(1);
    bar->addWidget(copyButton_);
    bar->addWidget(saveButton_);
    layout->addLayout(bar);

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("LogText"));
    text_->setAccessibleName(QStringLiteral("Log"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setMaximumBlockCount(ring_.Capacity());
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(text_, 1);

    refresh_.setSingleShot(true);
    refresh_.setInterval(kRefreshMs);
    connect(&refresh_, &QTimer::timeout, this, &LogPane::Refresh);
    connect(copyButton_, &QPushButton::clicked, this, &LogPane::Copy);
    connect(saveButton_, &QPushButton::clicked, this, &LogPane::Save);
}

void LogPane::Append(const LogLines& lines) {
    if (lines.isEmpty()) {
        return;
    }
    ring_.Append(lines);
    if (isVisible() && !refresh_.isActive()) {
        refresh_.start();
    }
}

void LogPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Refresh();
}

void LogPane::Refresh() {
    const qint64 fresh = ring_.TotalAppended() - shown_;
    if (fresh <= 0) {
        return;
    }
    if (fresh >= ring_.Count()) {
        text_->setPlainText(ring_.Text().chopped(ring_.Count() > 0 ? 1 : 0));
        text_->moveCursor(QTextCursor::End);
        text_->ensureCursorVisible();
    } else {
        // The view drops its oldest lines itself, as the ring did, and follows the newest
        // unless the user has scrolled back to read.
        text_->appendPlainText(ring_.LastLinesText(static_cast<int>(fresh)).chopped(1));
    }
    shown_ = ring_.TotalAppended();
}

QString LogPane::ShownText() const {
    return text_->toPlainText();
}

void LogPane::Copy() {
    const QString selected = text_->textCursor().selectedText();
    QString text = selected.isEmpty() ? ring_.Text() : selected;
    // A selection across lines comes with paragraph separators.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    QApplication::clipboard()->setText(text);
}

void LogPane::Save() {
    const QString path =
        fileDialog_ ? fileDialog_()
                    : QFileDialog::getSaveFileName(this, QStringLiteral("Save Log"), QString(),
                                                   QStringLiteral("Log Files (*.log);;All Files (*)"));
    if (!path.isEmpty()) {
        SaveTo(path);
    }
}

bool LogPane::SaveTo(const QString& path) {
    TextFileError error;
    if (!SaveTextFile(path, ring_.Text().toUtf8(), &error)) {
        messenger_.Warn(SaveFailedText(error));
        return false;
    }
    return true;
}
