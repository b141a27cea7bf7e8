/*
 * Builds the rename dialog: the old name in a read-only label and the new name in an edit field.
 * AskName fills both and runs the dialog modally with exec(), then copies newName_ out. newName_
 * follows every textChanged, so the last typed text is kept however the dialog closes. OK ends it
 * through done(Ids::kIdOk). Cancel, Esc and the close box all go through reject() to
 * done(Ids::kIdCancel).
 */
#include "gui/dialogs/CRenameDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/settings/Ids.h"
#include "gui/dialogs/OstrelArt.h"

CRenameDlg::CRenameDlg(QWidget* parent)
    : QDialog(parent), oldNameLabel_(new QLabel(this)), newNameEdit_(new QLineEdit(this)) {
    setObjectName(QString::number(Ids::kRenameDialog));
    setWindowTitle(tr("Ostrel - Rename File"));
    setWindowIcon(OstrelArt::AppIcon());

    oldNameLabel_->setObjectName(QString::number(Ids::kRenameOldName));
    oldNameLabel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    oldNameLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Plain text, so a name containing tag-like characters is shown exactly as it is; the label is
    // selectable so the name can be copied.
    oldNameLabel_->setTextFormat(Qt::PlainText);
    newNameEdit_->setObjectName(QString::number(Ids::kRenameNewName));

    // Both buttons show only their pictures.
    auto* ok = new QPushButton(this);
    ok->setObjectName(QString::number(Ids::kIdOk));
    ok->setIcon(OstrelArt::ThemeIcon("dialog-ok", QStyle::SP_DialogOkButton));
    ok->setAccessibleName(tr("OK"));
    ok->setToolTip(tr("OK"));
    // Enter in the edit field presses OK.
    ok->setDefault(true);
    auto* cancel = new QPushButton(this);
    cancel->setObjectName(QString::number(Ids::kIdCancel));
    cancel->setIcon(OstrelArt::ThemeIcon("dialog-cancel", QStyle::SP_DialogCancelButton));
    cancel->setAccessibleName(tr("Cancel"));
    cancel->setToolTip(tr("Cancel"));
    for (QPushButton* button : {ok, cancel}) {
        button->setIconSize(QSize(24, 24));
        button->setMinimumSize(48, 36);
    }

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Old Name:"), this), 0, 0);
    grid->addWidget(oldNameLabel_, 0, 1);
    grid->addWidget(new QLabel(tr("New Name:"), this), 1, 0);
    grid->addWidget(newNameEdit_, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    setMinimumWidth(420);

    connect(newNameEdit_, &QLineEdit::textChanged, this,
            [this](const QString& text) { newName_ = text; });
    connect(ok, &QPushButton::clicked, this, [this] { done(Ids::kIdOk); });
    connect(cancel, &QPushButton::clicked, this, &CRenameDlg::reject);
}

int CRenameDlg::AskName(QString oldName, QString& newName) {
    if (oldName.isEmpty()) {
        return Ids::kIdCancel;
    }
    oldName_ = oldName;
    // Set before setText, which emits textChanged with the same text and so leaves newName_ as it
    // is.
    newName_ = oldName;
    oldNameLabel_->setText(oldName_);
    newNameEdit_->setText(newName_);
    // The whole name is selected, so typing replaces it rather than adding to it.
    newNameEdit_->selectAll();
    newNameEdit_->setFocus();
    const int result = exec();
    // Copied for both results, so a caller must check the returned code before using the name.
    newName = newName_;
    return result;
}

void CRenameDlg::reject() {
    done(Ids::kIdCancel);
}
