#pragma once

#include <QComboBox>

// An editable combo box that announces each drop-down before its list opens, so that the
// owner can refill the list from the settings store first, and each close-up after the
// list has closed (with the chosen entry current, or none).
class HistoryComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit HistoryComboBox(QWidget* parent = nullptr);

    void showPopup() override;
    void hidePopup() override;

    // Replaces the list items; the field's text stays as typed.
    void SetEntries(const QStringList& entries);

signals:
    void DropDown();
    void CloseUp();
};
