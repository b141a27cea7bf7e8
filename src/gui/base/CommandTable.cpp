#include "gui/base/CommandTable.h"

void CommandTable::Set(int id, Handler handler) {
    handlers_[id] = std::move(handler);
}

void CommandTable::Remove(int id) {
    handlers_.erase(id);
}

bool CommandTable::Has(int id) const {
    return handlers_.count(id) != 0;
}

bool CommandTable::Run(int id) const {
    const auto it = handlers_.find(id);
    if (it == handlers_.end() || !it->second) {
        return false;
    }
    // A handler may replace table entries (or close the window); run a copy.
    const Handler handler = it->second;
    handler();
    return true;
}
