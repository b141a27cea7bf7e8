/*
 * Builds the Log pane's button bar and a list view over a LogLinesModel. Append puts new lines
 * into the owned LogRing at once, but the view catches up only in Refresh, which runs from a
 * single-shot timer that Append starts while the pane is visible, and from showEvent, so lines
 * arriving while hidden cost no view work until the pane is shown. Copy and ShownText read the
 * model's formatted rows, while Copy with nothing selected and Save take the ring's whole text.
 */
#include "gui/log/LogPane.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

#include "core/editor/TextFiles.h"
#include "core/settings/Messenger.h"
#include "gui/log/LogLinesModel.h"

namespace {

// Lines appended while the timer runs wait for that same refresh rather than restarting it.
constexpr int kRefreshMs = 250;

}  // namespace

LogPane::LogPane(Messenger& messenger, QWidget* parent)
    : QWidget(parent), messenger_(messenger) {
    setObjectName(QStringLiteral("LogPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* bar = new QHBoxLayout;
    auto* title = new QLabel(tr("Log"), this);
    copyButton_ = new QPushButton(tr("&Copy"), this);
    copyButton_->setObjectName(QStringLiteral("LogCopy"));
    copyButton_->setToolTip(tr("Copy the selected lines, or the whole log"));
    copyButton_->setAutoDefault(false);
    saveButton_ = new QPushButton(tr("&Save..."), this);
    saveButton_->setObjectName(QStringLiteral("LogSave"));
    saveButton_->setToolTip(tr("Save the log to a file"));
    saveButton_->setAutoDefault(false);
    bar->addWidget(title);
    bar->addStretch(1);
    bar->addWidget(copyButton_);
    bar->addWidget(saveButton_);
    layout->addLayout(bar);

    model_ = new LogLinesModel(ring_, this);
    view_ = new QListView(this);
    view_->setObjectName(QStringLiteral("LogText"));
    view_->setAccessibleName(tr("Log"));
    view_->setModel(model_);
    // Uniform sizes let the view size rows from one item instead of formatting every line.
    view_->setUniformItemSizes(true);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(view_, 1);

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
    // A running timer already covers these lines; while hidden nothing starts, and showEvent
    // catches up instead.
    if (isVisible() && !refresh_.isActive()) {
        refresh_.start();
    }
}

void LogPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Catches up at once, since no timer ran while the pane was hidden.
    Refresh();
}

void LogPane::Refresh() {
    // The view follows the newest line unless the user has scrolled back to read.
    const QScrollBar* bar = view_->verticalScrollBar();
    // Both are read before CatchUp changes the rows; reading is the row at the view's top-left, or
    // -1 when there is none.
    const bool following = bar->value() == bar->maximum();
    const int reading = view_->indexAt(QPoint(0, 0)).row();
    int removed = 0;
    if (!model_->CatchUp(&removed)) {
        return;
    }
    if (following) {
        view_->scrollToBottom();
    } else {
        // The lines read stay in place as the oldest above them leave.
        if (reading - removed >= 0) {
            // Example: row 40 at the top with 30 rows removed puts row 10 back at the top; a top
            // row among the removed ones, or none at all, leaves the scroll position to the view.
            view_->doItemsLayout();  // the rows moved: lay them out before scrolling
            view_->scrollTo(model_->index(reading - removed), QAbstractItemView::PositionAtTop);
        }
    }
}

QString LogPane::ShownText() const {
    QStringList lines;
    // Only the rows the view has caught up with; a line the ring has dropped since then comes out
    // as an empty line.
    for (int row = 0; row < model_->rowCount(); ++row) {
        lines << model_->LineText(row);
    }
    return lines.join(QLatin1Char('\n'));
}

void LogPane::Copy() {
    QModelIndexList selected = view_->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        // The whole ring goes, including lines the view has not caught up with yet.
        QApplication::clipboard()->setText(ring_.Text());
        return;
    }
    // Selection order follows the clicks; sorting by row puts the lines back in log order.
    std::sort(selected.begin(), selected.end());
    QStringList lines;
    for (const QModelIndex& index : selected) {
        lines << model_->LineText(index.row());
    }
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

void LogPane::Save() {
    // A set file dialog replaces the system's save dialog.
    const QString path = fileDialog_
                             ? fileDialog_()
                             : QFileDialog::getSaveFileName(this, tr("Save Log"), QString(),
                                                            tr("Log Files (*.log);;All Files (*)"));
    if (!path.isEmpty()) {
        SaveTo(path);
    }
}

bool LogPane::SaveTo(const QString& path) {
    TextFileError error;
    // Writes the ring's whole text as UTF-8; on failure the messenger warns and false is returned.
    if (!SaveTextFile(path, ring_.Text().toUtf8(), &error)) {
        messenger_.Warn(SaveFailedText(error));
        return false;
    }
    return true;
}
