#pragma once

#include <QString>

// Every message box of Ostrel goes through a Messenger, so the core can report without
// knowing about widgets and tests can script the answers and read the exact texts.

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { Exclamation, Question, Information, Stop };

// Dialog results, numbered as classic message boxes number them.
enum MessageResult : int { kResultOk = 1, kResultCancel = 2, kResultYes = 6, kResultNo = 7 };

class Messenger {
public:
    virtual ~Messenger() = default;
    // Shows text with the caption "Ostrel" and returns the button chosen. May be called
    // from any thread; implementations marshal to the user-interface thread themselves.
    virtual int Show(const QString& text, MessageButtons buttons, MessageIcon icon) = 0;

    int Warn(const QString& text) {
        return Show(text, MessageButtons::Ok, MessageIcon::Exclamation);
    }
    bool AskYesNo(const QString& text, MessageIcon icon = MessageIcon::Question) {
        return Show(text, MessageButtons::YesNo, icon) == kResultYes;
    }
};
