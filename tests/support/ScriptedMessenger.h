#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <mutex>
#include <vector>

#include "core/settings/Messenger.h"

// A Messenger for tests: records every message and answers from a script. With the
// script empty it answers with defaultAnswer (Yes for questions, OK otherwise when
// defaultAnswer is 0). Safe to call from worker threads.
class ScriptedMessenger : public Messenger {
public:
    struct Shown {
        QString text;
        MessageButtons buttons;
        MessageIcon icon;
    };

    int Show(const QString& text, MessageButtons buttons, MessageIcon icon) override {
        std::lock_guard lock(mutex_);
        shown_.push_back({text, buttons, icon});
        if (!answers_.empty()) {
            const int answer = answers_.front();
            answers_.pop_front();
            return answer;
        }
        if (defaultAnswer_ != 0) {
            return defaultAnswer_;
        }
        return buttons == MessageButtons::YesNo ? kResultYes : kResultOk;
    }

    void Script(std::initializer_list<int> answers) {
        std::lock_guard lock(mutex_);
        answers_.insert(answers_.end(), answers);
    }
    void SetDefaultAnswer(int answer) {
        std::lock_guard lock(mutex_);
        defaultAnswer_ = answer;
    }
    std::vector<Shown> Messages() const {
        std::lock_guard lock(mutex_);
        return shown_;
    }
    QStringList Texts() const {
        std::lock_guard lock(mutex_);
        QStringList texts;
        for (const Shown& s : shown_) {
            texts << s.text;
        }
        return texts;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        shown_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Shown> shown_;
    std::deque<int> answers_;
    int defaultAnswer_ = 0;
};
