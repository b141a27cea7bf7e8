#pragma once

#include <QString>

class QWidget;

// What a screen reader says for the main window's controls. The buttons show pictures
// only, and the template's captions repeat themselves ("Q" four times, "Transfer" on
// Select All and Clear), so each picture button gets a name of its own; its tooltip
// becomes the description.
namespace AccessibleNames {

// The spoken name of the picture button with this id; caption when it names it well.
QString ForButton(int id, const QString& caption);

// Gives widget its spoken name; an editable combo box's text field gets it too, or a
// screen reader meets a field without a name inside the named box.
void SetName(QWidget* widget, const QString& name);

// Names the trees, the queue, the session selector, the status line and the progress bar
// of the main window (found by their ids below parent).
void NameMainControls(QWidget* parent);

}  // namespace AccessibleNames
