#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// Every message box of Ostrel goes through a Messenger, so the core can report without
// knowing about widgets and tests can script the answers and read the exact texts.

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { Exclamation, Question, Information, Stop };

// Dialog results, numbered as classic message boxes number them.
enum MessageResult : int { kResultOk = 1, kResultCancel = 2, kResultYes = 6, kResultNo = 7 };

// The answer to a question with buttons of its own words: the index of the button chosen
// (-1 when the box was closed without one) and whether its check box was ticked.
struct ChoiceAnswer {
    int button = -1;
    bool checked = false;
};

// The answers to the question whether to trust a server's certificate.
enum class TrustAnswer { No, Once, Always };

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

    // Asks text with one button per word of buttons and, when checkBox is not empty, a
    // check box with that text, unticked at first; caption "Ostrel", question icon. The
    // default asks nobody: no button chosen.
    virtual ChoiceAnswer AskChoice(const QString& text, const QStringList& buttons,
                                   const QString& checkBox) {
        (void)text;
        (void)buttons;
        (void)checkBox;
        return {};
    }

    // Asks whether to trust a server's certificate that the system does not vouch for;
    // question describes it. Several workers meet the same certificate at the same time,
    // so one question is open per text: who asks while it is open waits for it and takes
    // its answer, and a question once answered Once or Always is answered so again,
    // without asking, for the life of the messenger (that is what "once" means: until
    // Ostrel closes). A No holds only for those who waited for it. Called from worker
    // threads; a call on the user-interface thread must not meet an open question.
    TrustAnswer AskTrust(const QString& question);

    // Asks for a secret the user types and nobody may see (a key's passphrase): true and
    // the text, or false when the user gives none. As with AskTrust, who asks the same
    // prompt while it is open waits for it and takes its answer; unlike AskTrust, nothing
    // is kept once the question is over, so the next login asks again. Called from worker
    // threads.
    bool AskSecret(const QString& prompt, QString* secret);

    // Asks whether to log in without TLS to a server that spoke TLS before and does not
    // now; question describes it. True means "Connect Without TLS". Workers asking the
    // same question together wait for one and take its answer; nothing is kept after.
    // Called from worker threads.
    bool AskConnectWithoutTls(const QString& question);

protected:
    // Puts the question to the user. The default asks nobody and refuses: a messenger
    // that cannot ask must not let an unknown certificate through.
    virtual TrustAnswer ShowTrustQuestion(const QString& question);
    // Puts the secret question to the user. The default asks nobody and gives nothing.
    virtual bool ShowSecretQuestion(const QString& prompt, QString* secret);
    // Puts the question of AskConnectWithoutTls to the user; the default refuses.
    virtual bool ShowConnectWithoutTlsQuestion(const QString& question);

private:
    struct OpenQuestion {
        bool answered = false;
        int answer = 0;
    };
    // Shows a question once for all who ask it while it is open (ask gives the answer);
    // keep tells which answers later callers get without a question.
    int AskShared(const QString& key, const std::function<int()>& ask,
                  const std::function<bool(int)>& keep);

    std::mutex trustMutex_;
    std::condition_variable trustAnswered_;
    QHash<QString, std::shared_ptr<OpenQuestion>> openQuestions_;
    QHash<QString, int> answersKept_;

    struct OpenSecret {
        bool answered = false;
        bool given = false;
        QString secret;
    };
    std::mutex secretMutex_;
    std::condition_variable secretAnswered_;
    QHash<QString, std::shared_ptr<OpenSecret>> openSecrets_;
};
