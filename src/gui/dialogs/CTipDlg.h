#pragma once

#include <QDialog>
#include <QPixmap>

#include "core/dialogs/TipsFile.h"

class QCheckBox;
class QLabel;
class QPushButton;
class Messenger;
class SettingsStore;

// Tip of the day: one tip at a time from the tips file, continuing where the last showing
// stopped. Close (result 1) stores the "Show Tips on StartUp" choice as "StartUp" in
// section "Tip"; Esc and the close box (result 2) leave it alone. The read position is
// stored when the object is destroyed.
class CTipDlg : public QDialog {
    Q_OBJECT
public:
    // tipsPath is opened as given; without one, "tips.txt" is looked up in the current
    // folder, beside the program and in the installed data folder, in that order.
    CTipDlg(SettingsStore& store, Messenger& messenger, const QString& tipsPath = QString(),
            QWidget* parent = nullptr);

    QString TipText() const { return tipText_; }

public slots:
    void accept() override;
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The picture's size in device-independent pixels (it is drawn for the screen's ratio).
    QSize PictureSize() const;
    void ShowTip();
    void OnNextTip();

    SettingsStore& store_;
    TipsFile tips_;
    QString tipText_;
    QPixmap picture_;
    QWidget* pictureArea_;
    QLabel* tipLabel_;
    QCheckBox* showOnStartUp_;
    QPushButton* nextTip_;
};
