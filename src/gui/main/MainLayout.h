#pragma once

#include <QRect>

#include <map>
#include <vector>

// Where every control of the main window goes for a given client rectangle and number of
// worker buttons. Pure geometry, so the arithmetic can be checked without any widget.
//
// All lengths are multiples of a 5-pixel unit; every division is an integer division that
// rounds toward zero. Minimum heights may push controls below the client area, and very
// small windows give zero or negative widths: both are returned unchanged, the caller
// passes them on as they are.
struct MainLayout {
    static constexpr int kUnit = 5;

    // Rectangles of the template's controls, keyed by control id.
    std::map<int, QRect> controls;
    // One rectangle per worker button, left to right.
    std::vector<QRect> workerButtons;
    // Queue list column widths: Status, Action, Client File Name, Host File Name.
    int columnWidths[4] = {0, 0, 0, 0};

    // client: the window's client rectangle (below the menu bar). workerButtonCount may
    // be 0 (no worker buttons exist), in which case no worker button is placed.
    // statusWidth: what the Status column's longest word needs in the list's font; the
    // column is never narrower than 15 units, and the name columns share what is left.
    static MainLayout Compute(const QRect& client, int workerButtonCount, int statusWidth = 0);

    QRect Control(int id) const;
};
