/*
 * Shows the splash picture in a frameless window of the picture's size. A timer started at the
 * first show closes the window with the Cancel code when it runs out. Esc and the close box also
 * give Cancel, and Enter or Return gives OK. Each of these paths stops the timer before calling
 * done().
 */
#include "gui/dialogs/CSplashDlg.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

#include "core/settings/Ids.h"
#include "gui/dialogs/OstrelArt.h"

CSplashDlg::CSplashDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      picture_(OstrelArt::SplashPicture()),
      timer_(new QTimer(this)) {
    setObjectName(QString::number(Ids::kSplashDialog));
    setWindowTitle(QStringLiteral("Ostrel"));
    setWindowIcon(OstrelArt::AppIcon());
    // The size is divided by the device pixel ratio, so a high-resolution picture fills a window
    // of its logical size.
    setFixedSize(picture_.size() / picture_.devicePixelRatio());
    timer_->setObjectName(QString::number(Ids::kSplashTimer));
    timer_->setInterval(kShowMilliseconds);
    connect(timer_, &QTimer::timeout, this, &CSplashDlg::OnSplashTimer);
}

void CSplashDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The five seconds count from the moment the picture appears.
    if (!timer_->isActive()) {
        timer_->start();
    }
}

void CSplashDlg::OnSplashTimer() {
    timer_->stop();
    done(Ids::kIdCancel);
}

void CSplashDlg::reject() {
    timer_->stop();
    done(Ids::kIdCancel);
}

void CSplashDlg::keyPressEvent(QKeyEvent* event) {
    // With no buttons, Enter has no default button to press; it ends the window as OK.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        timer_->stop();
        done(Ids::kIdOk);
        return;
    }
    QDialog::keyPressEvent(event);
}

void CSplashDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Drawn at the origin without scaling, which matches the fixed window size.
    painter.drawPixmap(0, 0, picture_);
}
