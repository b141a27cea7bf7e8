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

    // Questions with buttons of their own words: recorded as messages too (buttons Ok),
    // answered from their own script, and with it empty by the first button.
    struct Choice {
        QString text;
        QStringList buttons;
        QString checkBox;
    };
    ChoiceAnswer AskChoice(const QString& text, const QStringList& buttons,
                           const QString& checkBox) override {
        std::lock_guard lock(mutex_);
        shown_.push_back({text, MessageButtons::Ok, MessageIcon::Question});
        choices_.push_back({text, buttons, checkBox});
        if (choiceAnswers_.empty()) {
            return ChoiceAnswer{0, false};
        }
        const ChoiceAnswer answer = choiceAnswers_.front();
        choiceAnswers_.pop_front();
        return answer;
    }
    void ScriptChoices(std::initializer_list<ChoiceAnswer> answers) {
        std::lock_guard lock(mutex_);
        choiceAnswers_.insert(choiceAnswers_.end(), answers);
    }
    std::vector<Choice> Choices() const {
        std::lock_guard lock(mutex_);
        return choices_;
    }

    // Certificate questions are kept apart from the other messages: their answers come
    // from their own script, and with it empty the answer is No.
    void ScriptTrust(std::initializer_list<TrustAnswer> answers) {
        std::lock_guard lock(mutex_);
        trustAnswers_.insert(trustAnswers_.end(), answers);
    }
    QStringList TrustQuestions() const {
        std::lock_guard lock(mutex_);
        return trustQuestions_;
    }

    // Secret questions (passphrases) likewise: their own script; with it empty, none given.
    void ScriptSecret(std::initializer_list<QString> answers) {
        std::lock_guard lock(mutex_);
        secretAnswers_.insert(secretAnswers_.end(), answers);
    }
    QStringList SecretPrompts() const {
        std::lock_guard lock(mutex_);
        return secretPrompts_;
    }

    // The question whether to connect without TLS; with its script empty
    // the answer is "Don't Connect".
    void ScriptWithoutTls(std::initializer_list<bool> answers) {
        std::lock_guard lock(mutex_);
        withoutTlsAnswers_.insert(withoutTlsAnswers_.end(), answers);
    }
    QStringList WithoutTlsQuestions() const {
        std::lock_guard lock(mutex_);
        return withoutTlsQuestions_;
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

protected:
    TrustAnswer ShowTrustQuestion(const QString& question) override {
        std::lock_guard lock(mutex_);
        trustQuestions_ << question;
        if (trustAnswers_.empty()) {
            return TrustAnswer::No;
        }
        const TrustAnswer answer = trustAnswers_.front();
        trustAnswers_.pop_front();
        return answer;
    }

    bool ShowSecretQuestion(const QString& prompt, QString* secret) override {
        std::lock_guard lock(mutex_);
        secretPrompts_ << prompt;
        if (secretAnswers_.empty()) {
            return false;
        }
        *secret = secretAnswers_.front();
        secretAnswers_.pop_front();
        return true;
    }

    bool ShowConnectWithoutTlsQuestion(const QString& question) override {
        std::lock_guard lock(mutex_);
        withoutTlsQuestions_ << question;
        if (withoutTlsAnswers_.empty()) {
            return false;
        }
        const bool answer = withoutTlsAnswers_.front();
        withoutTlsAnswers_.pop_front();
        return answer;
    }

private:
    mutable std::mutex mutex_;
    QStringList secretPrompts_;
    std::deque<QString> secretAnswers_;
    QStringList withoutTlsQuestions_;
    std::deque<bool> withoutTlsAnswers_;
    QStringList trustQuestions_;
    std::deque<TrustAnswer> trustAnswers_;
    std::vector<Shown> shown_;
    std::deque<int> answers_;
    std::vector<Choice> choices_;
    std::deque<ChoiceAnswer> choiceAnswers_;
    int defaultAnswer_ = 0;
};
