#include "core/worker/WorkerMonitor.h"

#include <QDateTime>

#include "core/worker/WorkerSink.h"

WorkerMonitor::WorkerMonitor(WorkerSink& sink)
    : sink_(sink), batcher_([this](LogLines lines) { sink_.AppendLog(lines); }) {}

void WorkerMonitor::Begin(quint64 target) {
    target_ = target;
    measuring_ = false;
    reportedDone_ = -1;
}

void WorkerMonitor::End() {
    if (measuring_ && meter_.Done() != reportedDone_) {
        Report();
    }
    measuring_ = false;
    batcher_.Flush();
}

void WorkerMonitor::TransferProgress(qint64 done, qint64 total) {
    const auto now = TransferMeter::Clock::now();
    // A retry starts again from nothing: so does its measure.
    if (!measuring_ || done < meter_.Done()) {
        meter_.Start(total, now);
        measuring_ = true;
        started_ = now;
        reportedDone_ = -1;
    }
    meter_.SetTotal(total);
    meter_.Update(done, now);
    // A file shows its progress once it has taken a report interval; one that is whole
    // sooner (most small files) is reported once, at its end.
    const bool shown = reportedDone_ >= 0;
    const bool whole = total >= 0 && done >= total && done != reportedDone_;
    if ((shown || now - started_ >= TransferMeter::kReportInterval) &&
        (meter_.ReportDue(now) || whole)) {
        Report();
    }
    batcher_.Poll(now);
}

void WorkerMonitor::Report() {
    reportedDone_ = meter_.Done();
    sink_.ReportFileProgress(target_, FileProgress{meter_.Done(), meter_.Total(),
                                                   meter_.BytesPerSecond(), meter_.SecondsLeft()});
}

void WorkerMonitor::ConversationLine(LogLine::Kind kind, const QString& text) {
    LogLine line;
    line.msecsSinceEpoch = QDateTime::currentMSecsSinceEpoch();
    line.kind = kind;
    line.text = text;
    batcher_.Add(std::move(line), TransferMeter::Clock::now());
}
