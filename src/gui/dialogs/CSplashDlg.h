#pragma once

#include <QDialog>
#include <QPixmap>

class QTimer;

// The product picture in a captionless window that closes itself 5 seconds after it
// appears (timer 2340, "Splash Timer"), or earlier on Esc or Enter. Serves as the
// start-up splash and as the About box; exec() returns 2 after the time-out.
class CSplashDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kShowMilliseconds = 5000;

    explicit CSplashDlg(QWidget* parent = nullptr);

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnSplashTimer();

    QPixmap picture_;
    QTimer* timer_;
};
