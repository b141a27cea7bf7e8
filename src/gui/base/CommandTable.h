#pragma once

#include <functional>
#include <unordered_map>

// The main window's one table from command id to handler. Menus, buttons, context menus
// and the keyboard all send their command id through Run, so an id behaves the same
// wherever it comes from. An id without an entry does nothing.
class CommandTable {
public:
    using Handler = std::function<void()>;

    // Adds or replaces the handler of id; the parts that carry out a command register it
    // here when they are wired to the window.
    void Set(int id, Handler handler);
    void Remove(int id);
    bool Has(int id) const;
    // Runs the handler of id; returns false when id has none.
    bool Run(int id) const;

private:
    std::unordered_map<int, Handler> handlers_;
};
