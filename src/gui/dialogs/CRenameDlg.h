#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// Asks for a name: shows the old name and an edit field that starts with it. Used for
// renaming local and host items, naming new folders and naming a file sent from the text
// editor. It checks nothing; every check is the caller's.
class CRenameDlg : public QDialog {
    Q_OBJECT
public:
    explicit CRenameDlg(QWidget* parent = nullptr);

    // Returns 1 (OK) or 2 (Cancel). newName receives the field's last text whatever the
    // result; an empty oldName returns 2 at once, shows nothing and leaves newName alone.
    int AskName(QString oldName, QString& newName);

public slots:
    void reject() override;

private:
    QLabel* oldNameLabel_;
    QLineEdit* newNameEdit_;
    QString oldName_;
    QString newName_;
};
