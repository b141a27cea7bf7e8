/*
 * Shows one tip at a time in a dialog, reading the tips in order through a TipsFile and
 * remembering in the SettingsStore whether tips appear at start-up. The constructor opens the
 * file, reads the first tip into tipText_ and builds a framed area: a strip on top for the bulb
 * picture and heading, which paintEvent draws itself, and a label below it for the tip. ShowTip
 * copies tipText_ into the label, and OnNextTip reads the next tip before calling it. Only accept
 * writes the start-up choice.
 */
#include "gui/dialogs/CTipDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/settings/DataFiles.h"
#include "core/settings/Ids.h"
#include "core/settings/SettingsStore.h"
#include "gui/dialogs/OstrelArt.h"

namespace {
const QString kTipSection = QStringLiteral("Tip");
const QString kStartUp = QStringLiteral("StartUp");
}  // namespace

CTipDlg::CTipDlg(SettingsStore& store, Messenger& messenger, const QString& tipsPath,
                 QWidget* parent)
    : QDialog(parent),
      store_(store),
      tips_(store, messenger),
      picture_(OstrelArt::TipPicture()),
      pictureArea_(new QWidget(this)),
      tipLabel_(new QLabel(this)),
      showOnStartUp_(new QCheckBox(tr("&Show Tips on StartUp"), this)),
      nextTip_(new QPushButton(tr("&Next Tip"), this)) {
    setObjectName(QString::number(Ids::kTipDialog));
    setWindowTitle(tr("Tip of the Day"));

    // A stored 0 means "show tips", and a missing key reads as 0, so the box starts ticked until
    // the user first unticks it and closes with Close.
    showOnStartUp_->setChecked(store_.ReadInt(kTipSection, kStartUp, 0) == 0);
    bool canGoOn = true;
    const QString path =
        tipsPath.isEmpty() ? DataFiles::Find(QStringLiteral("tips.txt")) : tipsPath;
    // NoFile and a failed first read both put a fixed message in the tip area and disable Next
    // Tip. SeekFailed leaves the text empty but keeps Next Tip enabled.
    switch (tips_.Open(path)) {
        case TipsFile::OpenResult::NoFile:
            tipText_ = QString::fromLatin1(TipTexts::kMissingFile);
            canGoOn = false;
            break;
        case TipsFile::OpenResult::SeekFailed:
            break;  // the message was shown; the tip area stays empty
        case TipsFile::OpenResult::Ready:
            if (!tips_.ReadNextTip(tipText_)) {
                tipText_ = QString::fromLatin1(TipTexts::kTrouble);
                canGoOn = false;
            }
            break;
    }

    // The dialog paints the picture and the heading into this area itself.
    pictureArea_->setObjectName(QString::number(Ids::kTipPicture));
    // The strip is as tall as the picture in device-independent pixels, so it does not grow on a
    // scaled screen.
    pictureArea_->setFixedHeight(PictureSize().height());
    tipLabel_->setObjectName(QString::number(Ids::kTipText));
    tipLabel_->setTextFormat(Qt::PlainText);
    tipLabel_->setWordWrap(true);
    tipLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The left margin equals the picture's width, so the tip text starts level with the heading
    // that paintEvent draws just right of the bulb. With the 48 x 48 picture, the margin is 48.
    tipLabel_->setContentsMargins(PictureSize().width(), 4, 12, 8);
    // The tip area takes a text field's colours from the palette (white on a light
    // theme), so a dark theme gives a dark area with light text.
    tipLabel_->setAutoFillBackground(true);
    tipLabel_->setBackgroundRole(QPalette::Base);
    tipLabel_->setForegroundRole(QPalette::Text);
    showOnStartUp_->setObjectName(QString::number(Ids::kTipShowOnStartUp));
    nextTip_->setObjectName(QString::number(Ids::kTipNext));
    nextTip_->setEnabled(canGoOn);
    auto* close = new QPushButton(tr("&Close"), this);
    close->setObjectName(QString::number(Ids::kIdOk));
    close->setDefault(true);

    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    auto* inside = new QVBoxLayout(frame);
    inside->setContentsMargins(1, 1, 1, 1);
    inside->setSpacing(0);
    pictureArea_->setParent(frame);
    tipLabel_->setParent(frame);
    inside->addWidget(pictureArea_);
    inside->addWidget(tipLabel_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(showOnStartUp_);
    buttons->addStretch();
    buttons->addWidget(nextTip_);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addLayout(buttons);
    setMinimumSize(460, 320);

    connect(nextTip_, &QPushButton::clicked, this, &CTipDlg::OnNextTip);
    connect(close, &QPushButton::clicked, this, &CTipDlg::accept);
    // The first tip was read above, before the widgets existed, so it is put into the label only
    // now.
    ShowTip();
}

void CTipDlg::ShowTip() {
    // The tip keeps its line end; only the label is spared a stray carriage return.
    QString shown = tipText_;
    // This removes any run of trailing line-end characters from the copy only: "Tip\r\n" is shown
    // as "Tip", while TipText() still returns "Tip\r\n".
    while (shown.endsWith(QLatin1Char('\n')) || shown.endsWith(QLatin1Char('\r'))) {
        shown.chop(1);
    }
    tipLabel_->setText(shown);
}

void CTipDlg::OnNextTip() {
    // A failed read replaces the text with the trouble message and disables Next Tip for the rest
    // of the dialog's life.
    if (!tips_.ReadNextTip(tipText_)) {
        tipText_ = QString::fromLatin1(TipTexts::kTrouble);
        nextTip_->setEnabled(false);
    }
    ShowTip();
}

void CTipDlg::accept() {
    // This is the inverse of the read in the constructor: ticked stores 0, unticked stores 1.
    store_.WriteInt(kTipSection, kStartUp, showOnStartUp_->isChecked() ? 0 : 1);
    done(Ids::kIdOk);
}

void CTipDlg::reject() {
    // Esc and the close box end here without writing the start-up setting.
    done(Ids::kIdCancel);
}

QSize CTipDlg::PictureSize() const {
    // The pixmap's pixel size is divided by its device pixel ratio, so a 96 x 96 pixmap at ratio 2
    // gives 48 x 48.
    return picture_.deviceIndependentSize().toSize();
}

void CTipDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // pictureArea_ sits inside the frame, so its origin is mapped into the dialog's own
    // coordinates before the dialog paints over that spot.
    const QRect area(pictureArea_->mapTo(this, QPoint(0, 0)), pictureArea_->size());
    QPainter painter(this);
    // The strip gets the same Base colour as the tip label below it, so the two read as one area
    // on any theme.
    painter.fillRect(area, palette().color(QPalette::Base));
    painter.drawPixmap(area.topLeft(), picture_);
    QRect band = area;
    // The heading band starts after the picture and is as tall as the picture, so "Did you
    // know..." is centred vertically beside the bulb.
    band.setLeft(area.left() + PictureSize().width());
    band.setHeight(PictureSize().height());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(band, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     tr("Did you know..."));
}
