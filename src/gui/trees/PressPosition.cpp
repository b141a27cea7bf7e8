/*
 * Records, through an event filter, where each mouse press on one view's viewport landed, and
 * passes every event on unchanged.
 */
#include "gui/trees/PressPosition.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>

PressPosition::PressPosition(QAbstractScrollArea* view, QObject* owner)
    : QObject(owner), viewport_(view->viewport()) {
    viewport_->installEventFilter(this);
}

bool PressPosition::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport_ && event->type() == QEvent::MouseButtonPress) {
        last_ = static_cast<QMouseEvent*>(event)->position().toPoint();
    }
    return QObject::eventFilter(watched, event);
}
