#pragma once

#include <QObject>
#include <QPoint>

class QAbstractScrollArea;
class QEvent;

// Where the mouse button last went down in a view, in viewport coordinates. A click
// signal names the item but not the place on it, and both trees treat a click on an
// item's check box, image or the tree's edge differently from one on its text.
class PressPosition : public QObject {
public:
    // Watches view's viewport for as long as this object, a child of owner, lives.
    PressPosition(QAbstractScrollArea* view, QObject* owner);

    QPoint Last() const { return last_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QObject* viewport_;
    QPoint last_;
};
