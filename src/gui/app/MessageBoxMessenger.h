#pragma once

#include "core/settings/Messenger.h"

// Shows Ostrel's message boxes with QMessageBox. A call from a worker thread is carried
// to the user-interface thread and waits there for the answer; the user-interface thread
// never waits on a worker without processing events, so the two cannot block each other.
class MessageBoxMessenger : public Messenger {
public:
    int Show(const QString& text, MessageButtons buttons, MessageIcon icon) override;

protected:
    TrustAnswer ShowTrustQuestion(const QString& question) override;

private:
    static int ShowOnUiThread(const QString& text, MessageButtons buttons, MessageIcon icon);
};
