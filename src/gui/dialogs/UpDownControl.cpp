/*
 * Drives a number field from two arrow buttons and from the field's Up and Down keys, which an
 * event filter installed on the field catches. Each step reads the number currently typed in the
 * field, clamps the result to the range and writes it back through SetPosition. The position and
 * the range apply only to these steps; text the user types is never checked here.
 */
#include "gui/dialogs/UpDownControl.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

UpDownControl::UpDownControl(QLineEdit* buddy, QWidget* parent)
    : QWidget(parent), buddy_(buddy), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    // Not a tab stop: the keyboard reaches it through its buddy's arrow keys.
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Auto-repeat makes a held arrow keep emitting clicked, so the number keeps stepping while the
    // button is pressed.
    for (QToolButton* button : {up_, down_}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
        button->setFixedWidth(18);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        layout->addWidget(button);
    }
    // The pair takes the field's height, and the two expanding buttons split it between them.
    setFixedHeight(buddy_->sizeHint().height());
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    connect(up_, &QToolButton::clicked, this, [this] { Step(+1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
    buddy_->installEventFilter(this);
}

void UpDownControl::SetRange(int low, int high) {
    // A new range does not change the current position or the field's text; it applies from the
    // next SetPosition or Step.
    low_ = low;
    high_ = high;
}

void UpDownControl::SetPosition(int position) {
    // Out-of-range values are pulled to the nearest limit: with a range of 0 to 100, 150 becomes
    // 100.
    position_ = std::clamp(position, low_, high_);
    buddy_->setText(QString::number(position_));
}

void UpDownControl::Step(int delta) {
    // Start from what the field shows, so a typed number is stepped from, not replaced.
    bool ok = false;
    // toInt fails on an empty field, on text that is not a number and on values beyond int. In
    // those cases the step starts from the last stored position instead.
    const int shown = buddy_->text().trimmed().toInt(&ok);
    // The sum is done in long long, so stepping up from 2147483647 gives 2147483648 before the
    // clamp instead of overflowing.
    const long long from = ok ? shown : position_;
    SetPosition(static_cast<int>(std::clamp<long long>(from + delta, low_, high_)));
    // Selecting the whole text lets the next typed digits replace the number.
    buddy_->selectAll();
}

void UpDownControl::NameArrows(const QString& fieldName) {
    setAccessibleName(fieldName);
    up_->setAccessibleName(tr("Increase %1").arg(fieldName));
    down_->setAccessibleName(tr("Decrease %1").arg(fieldName));
}

bool UpDownControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == buddy_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? +1 : -1);
            // Returning true consumes the key, so the line edit never acts on Up or Down itself.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
