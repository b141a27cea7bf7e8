#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A pair of arrow buttons attached to a number field. The range limits only what the
// arrows and the Up/Down keys produce; the field itself takes any number typed, and the
// dialog's own check decides whether it is acceptable.
class UpDownControl : public QWidget {
    Q_OBJECT
public:
    explicit UpDownControl(QLineEdit* buddy, QWidget* parent = nullptr);

    void SetRange(int low, int high);
    // Writes the position, kept within the range, into the buddy field as plain digits.
    void SetPosition(int position);
    int Position() const { return position_; }
    // One arrow step: up (+1) or down (-1) from the buddy's number.
    void Step(int delta);
    // Accessible names for the pair and each arrow, after the field's name.
    void NameArrows(const QString& fieldName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* buddy_;
    QToolButton* up_;
    QToolButton* down_;
    int low_ = 0;
    int high_ = 100;
    int position_ = 0;
};
