#pragma once

#include <QDialog>

class HistoryComboBox;
class Messenger;
class QComboBox;
class QLineEdit;
class QPushButton;
class SettingsStore;
class UpDownControl;

// The session editor: server, account, password, home folder on the host, number of
// connections and transfer time-out, the run's download and upload limits and what a
// transfer does with a target that exists (these three kept in the settings file only: a
// session file does not carry them). It starts from the stored "Settings" values and
// writes them back only on OK, which also adds the server and the user name to their
// histories; exec() returns 1 after OK and 2 after Cancel, Esc or the close box.
// The caller reads the new session from the store.
class CSessionEditorDlg : public QDialog {
    Q_OBJECT
public:
    CSessionEditorDlg(SettingsStore& store, Messenger& messenger, QWidget* parent = nullptr);

    // Refills combo with the non-empty entries of history prefix ("SERVER" or "USER").
    void LoadHistoryList(const QString& prefix, HistoryComboBox* combo);
    void AddHistoryEntry(const QString& prefix, const QString& value);

public slots:
    void reject() override;

private:
    void BuildControls();
    void LoadSettings();
    void OnKnownServerChosen(int index);
    void OnOk();
    bool CheckNumberField(QLineEdit* field, int low, int high);

    SettingsStore& store_;
    Messenger& messenger_;

    HistoryComboBox* server_ = nullptr;
    QComboBox* knownServers_ = nullptr;
    HistoryComboBox* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* homeFolder_ = nullptr;
    QLineEdit* connections_ = nullptr;
    UpDownControl* connectionsUpDown_ = nullptr;
    QLineEdit* timeout_ = nullptr;
    UpDownControl* timeoutUpDown_ = nullptr;
    QLineEdit* downloadLimit_ = nullptr;
    QLineEdit* uploadLimit_ = nullptr;
    QComboBox* existingTarget_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
