#pragma once

#include <QString>

#include <functional>
#include <map>

class QAbstractButton;
class QButtonGroup;
class HistoryComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeView;
class QTreeWidget;
class QWidget;

// The controls of the main window's template 1790, created once as children of the
// window. Each control's objectName is its id in decimal ("1490", "1690", ...), so the
// window, later parts and tests find a control by id alone; buttons show pictures, so a
// button's caption is kept as its accessible name (what a screen reader says).
struct MainControls {
    using CommandSink = std::function<void(int id)>;

    // Creates every control with its caption and tooltip; each button click sends its id.
    void Create(QWidget* parent, const CommandSink& send);
    // Gives each button its picture (Connect and Disconnect in the disconnected
    // positions).
    void LoadPictures();
    // The queue list's four columns with their first widths (the list shows the queue
    // model, which gives the headers). Its colours are the palette's, so a dark desktop
    // theme gives a dark list.
    void InsertQueueColumns();
    // The width the Status column needs to show its longest status word, with the row's
    // picture, in the list's current font and style.
    int StatusColumnWidth() const;

    QWidget* Control(int id) const;
    QAbstractButton* Button(int id) const;
    const std::map<int, QWidget*>& All() const { return byId; }

    HistoryComboBox* sessionSelector = nullptr;
    QTreeWidget* clientTree = nullptr;
    QTreeWidget* hostTree = nullptr;
    QTreeView* queueList = nullptr;
    QLabel* directionLabel = nullptr;
    QLabel* statusLine = nullptr;
    QProgressBar* progressBar = nullptr;
    QPushButton* connectButton = nullptr;
    QPushButton* disconnectButton = nullptr;
    QPushButton* getButton = nullptr;
    QPushButton* sendButton = nullptr;
    QButtonGroup* connectionSwitch = nullptr;
    QButtonGroup* directionSwitch = nullptr;

private:
    std::map<int, QWidget*> byId;
};

// Sets a button's picture and records the icon number in its "pictureId" property, so a
// picture is only replaced when it differs and tests can tell which one is shown.
void SetButtonPicture(QAbstractButton* button, int iconId);
int ButtonPicture(const QAbstractButton* button);
