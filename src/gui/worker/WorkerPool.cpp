#include "gui/worker/WorkerPool.h"

#include <QCoreApplication>
#include <QPushButton>

#include <memory>

#include "core/settings/Ids.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "core/worker/FtpWorkerContext.h"
#include "gui/base/MainControls.h"
#include "gui/worker/CFtpWorkerDlg.h"

WorkerPool::WorkerPool(SettingsStore& store, Messenger& messenger)
    : store_(store), messenger_(messenger) {}

WorkerPool::~WorkerPool() {
    Release();
}

void WorkerPool::Build(int count, QWidget* owner, const std::function<void(int id)>& send) {
    Release();
    buttons_.reserve(count);
    workers_.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto button = std::make_unique<QPushButton>(owner);
        button->setObjectName(QString::number(Ids::kWorkerButton));
        button->setProperty("workerIndex", i);
        // The template's caption "Update" says nothing to a screen reader; the number does.
        button->setAccessibleName(
            QCoreApplication::translate("WorkerPool", "Worker %1").arg(i + 1));
        button->setToolTip(
            QCoreApplication::translate("WorkerPool", "Show or Hide the Window of Worker %1")
                .arg(i + 1));
        button->setCheckable(true);
        button->setAutoDefault(false);
        button->setGeometry(0, 0, 32, 32);
        button->setIconSize(QSize(24, 24));
        SetButtonPicture(button.get(), Ids::kIconWorkerIdle);
        QObject::connect(button.get(), &QPushButton::clicked, owner,
                         [send] { send(Ids::kWorkerButton); });
        button->show();
        buttons_.push_back(std::move(button));
    }
    for (int i = 0; i < count; ++i) {
        auto worker = std::make_unique<CFtpWorkerDlg>(store_, messenger_, owner);
        worker->setObjectName(QString::number(Ids::kWorkerDialog));
        worker->SetWorkerIndex(i);
        if (logSink_) {
            worker->SetLogSink(logSink_, i + 1);
        }
        worker->SetLoginGate(loginGate_);
        worker->SetListedSizes(&listedSizes_);
        workers_.push_back(std::move(worker));
    }
}

void WorkerPool::Release() {
    // The pool is empty before anything waits: the update timer, the layout and any
    // command that runs while the workers stop find no pool rather than half of one.
    std::vector<std::unique_ptr<QPushButton>> buttons;
    std::vector<std::unique_ptr<CFtpWorkerDlg>> workers;
    buttons.swap(buttons_);
    workers.swap(workers_);
    buttons.clear();
    // Every thread is asked to stop before any is waited for: each closes its own
    // connection, so servers slow to answer QUIT cost that time once, not once per worker,
    // and the window keeps processing events meanwhile.
    for (auto& worker : workers) {
        worker->BeginDestroy();
    }
    const bool canProcessEvents = QCoreApplication::instance() != nullptr;
    for (auto& worker : workers) {
        while (!worker->WaitStopped(std::chrono::milliseconds(20))) {
            if (canProcessEvents) {
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
            }
        }
    }
    // A worker's thread must be finished with its context before the window goes.
    for (auto& worker : workers) {
        worker->DestroyWindow();
        worker.reset();
    }
}

CFtpWorkerDlg* WorkerPool::Worker(int index) const {
    return index >= 0 && index < Count() ? workers_[index].get() : nullptr;
}

QPushButton* WorkerPool::Button(int index) const {
    return index >= 0 && index < static_cast<int>(buttons_.size()) ? buttons_[index].get()
                                                                   : nullptr;
}

int WorkerPool::FirstIdle() const {
    for (int i = 0; i < Count(); ++i) {
        if (!workers_[i]->IsBusy()) {
            return i;
        }
    }
    return -1;
}

void WorkerPool::ConnectWorkers(const std::function<void()>& loggedIn) {
    CFtpWorkerDlg* first = Worker(FirstIdle());
    if (first == nullptr) {
        return;
    }
    first->StartConnect();
    // The others wait for this login: a wrong password or a server that is down gives
    // one message, not one per worker.
    auto once = std::make_shared<QMetaObject::Connection>();
    const auto firstEnded = [this, first, once, loggedIn] {
        QObject::disconnect(*once);
        if (!first->Context().connected) {
            return;
        }
        if (loggedIn) {
            loggedIn();
        }
        for (const auto& worker : workers_) {
            if (!worker->IsBusy() && !worker->Context().connected) {
                worker->StartConnect(true);
            }
        }
    };
    *once = QObject::connect(first, &CFtpWorkerDlg::OperationEnded, first, firstEnded);
}

void WorkerPool::ApplyVisibility() {
    if (buttons_.empty() || workers_.empty()) {
        return;
    }
    for (int i = 0; i < Count(); ++i) {
        const bool pressed = buttons_[i]->isChecked();
        store_.WriteString(QString::fromLatin1(Settings::kSettingsSection),
                           QString::fromLatin1(Settings::kWorkerButtonFormat).arg(i),
                           pressed ? QStringLiteral("ON") : QStringLiteral("OFF"));
        workers_[i]->setVisible(pressed);
    }
}

bool WorkerPool::UpdatePictures() {
    bool wentIdle = false;
    for (int i = 0; i < Count(); ++i) {
        const CFtpWorkerDlg& worker = *workers_[i];
        int wanted = Ids::kIconWorkerIdle;
        if (worker.IsInServerCall()) {
            wanted = Ids::kIconWorkerInServerCall;
        } else if (worker.IsBusy()) {
            wanted = Ids::kIconWorkerBusy;
        }
        QPushButton* button = buttons_[i].get();
        if (ButtonPicture(button) != wanted) {
            SetButtonPicture(button, wanted);
            wentIdle = wentIdle || wanted == Ids::kIconWorkerIdle;
        }
    }
    return wentIdle;
}
