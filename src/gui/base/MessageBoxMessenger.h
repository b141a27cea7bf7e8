#pragma once

#include <functional>

#include "core/settings/Messenger.h"
#include "gui/base/MessageText.h"

// Shows Ostrel's message boxes with QMessageBox. A call from a worker thread is carried
// to the user-interface thread and waits there for the answer; the user-interface thread
// never waits on a worker without processing events, so the two cannot block each other.
//
// Messages carry text from outside (server replies, host and file names), so the box shows
// them as plain text, never as markup, and shortens very long lines and very many lines in
// their middle, where the start and the end of a name both stay readable.
class MessageBoxMessenger : public Messenger {
public:
    static constexpr int kMaxLineLength = MessageText::kMaxLineLength;
    static constexpr int kMaxLines = MessageText::kMaxLines;

    int Show(const QString& text, MessageButtons buttons, MessageIcon icon) override;
    ChoiceAnswer AskChoice(const QString& text, const QStringList& buttons,
                           const QString& checkBox) override;

    // The text as the box shows it: LF line ends, lines and line count within the limits.
    static QString ShownText(const QString& text) { return MessageText::Shown(text); }

protected:
    TrustAnswer ShowTrustQuestion(const QString& question) override;
    bool ShowConnectWithoutTlsQuestion(const QString& question) override;
    // A line that shows dots for what is typed; Cancel or Escape gives nothing.
    bool ShowSecretQuestion(const QString& prompt, QString* secret) override;

private:
    static ChoiceAnswer AskChoiceOnUiThread(const QString& text, const QStringList& buttons,
                                            const QString& checkBox);
    static int ShowOnUiThread(const QString& text, MessageButtons buttons, MessageIcon icon);
    // Runs a question's box on the user-interface thread, from whichever thread asks.
    template <typename Answer>
    static Answer OnUiThread(const std::function<Answer()>& ask, Answer unanswered);
};
