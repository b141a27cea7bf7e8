// A large text file (60 MiB by default) opened in the editor window with LoadLocalFile,
// from the call to the whole text shown. Each run is a process of its own, started fresh,
// so the peak resident memory it reports (VmHWM) is that of one load and nothing before
// it. Prints, per run and as medians: the time, the longest time the window went without
// running a 10 ms heartbeat (its longest pause), and the peak memory, also as a multiple
// of the file's size. The text shown is compared with the file before any figure counts.
// No peer opens a file into a window the same way, so the figures stand alone, against
// the limits the editor keeps to (a pause under 100 ms, memory under 6 times the file).
//
// Run: build-release/bench/gui/editor/editor_load_bench [runs] [MiB]

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

#include "core/editor/EditorText.h"
#include "gui/editor/CFileEditorDlg.h"
#include "support/BenchStats.h"
#include "support/Heartbeat.h"
#include "support/Offscreen.h"
#include "support/ScriptedMessenger.h"
#include "support/TempSettings.h"

namespace {

// Lines of varied length, some with letters beyond ASCII, ending in LF.
QByteArray MakeText(qint64 bytes) {
    QByteArray text;
    text.reserve(bytes + 200);
    for (int i = 0; text.size() < bytes; ++i) {
        text += "line " + QByteArray::number(i) + " of the large file, ";
        text += QByteArray(i % 97, 'x');
        text += (i % 13 == 0) ? "gr\xc3\xbc\xc3\x9f\n" : "\n";
    }
    text.truncate(text.lastIndexOf('\n') + 1);
    return text;
}

// One load in this process: prints "RESULT <ms> <longest pause ms> <peak MiB> <ok>".
int RunOnce(int argc, char** argv, const QString& path) {
    QApplication app(argc, argv);
    TempSettings settings;
    ScriptedMessenger messenger;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return 1;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const QByteArray expected =
        QCryptographicHash::hash(DecodeEditorText(bytes).text.toUtf8(), QCryptographicHash::Sha256);
    const qint64 fileSize = bytes.size();

    CFileEditorDlg editor(settings.Store(), messenger);
    editor.show();
    QCoreApplication::processEvents();

    // The check above held the file and its text; what the load itself needs is
    // measured from here, with the peak set back to what is resident now.
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly)) {
        reset.write("5");
        reset.close();
    }
    const_cast<QByteArray&>(bytes).clear();
    const qint64 beforeKiB = ProcessStatusKiB("VmRSS:");

    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const double cpuBeforeMs = before.ru_utime.tv_sec * 1e3 + before.ru_utime.tv_usec / 1e3 +
                               before.ru_stime.tv_sec * 1e3 + before.ru_stime.tv_usec / 1e3;
    Heartbeat heartbeat;
    heartbeat.Start();
    editor.LoadLocalFile(path);
    heartbeat.Note();
    const double ms = heartbeat.ElapsedMs();
    const double longestGapMs = heartbeat.LongestGapMs();
    heartbeat.Stop();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double cpuMs = usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 +
                         usage.ru_stime.tv_sec * 1e3 + usage.ru_stime.tv_usec / 1e3 - cpuBeforeMs;
    const qint64 peakKiB = ProcessStatusKiB("VmHWM:");

    const bool ok =
        messenger.Texts().isEmpty() &&
        QCryptographicHash::hash(editor.Text().toUtf8(), QCryptographicHash::Sha256) == expected;
    std::printf("RESULT %.1f %.1f %.1f %.1f %d %.1f\n", ms, longestGapMs, peakKiB / 1024.0,
                beforeKiB / 1024.0, ok ? 1 : 0, cpuMs);
    std::printf("FILE %.1f\n", fileSize / 1048576.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    UseOffscreenUnlessChosen();
    if (argc >= 3 && qstrcmp(argv[1], "--one") == 0) {
        return RunOnce(argc, argv, QString::fromLocal8Bit(argv[2]));
    }
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const double mib = argc > 2 ? std::max(1.0, atof(argv[2])) : 60.0;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.txt"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(MakeText(static_cast<qint64>(mib * 1048576))) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    std::vector<double> times, gaps, peaks, grown;
    double fileMiB = 0;
    for (int run = 0; run < runs; ++run) {
        QProcess child;  // inherits the platform chosen below
        child.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--one"), path});
        child.waitForFinished(-1);
        double ms = 0, gap = 0, peak = 0, before = 0, cpu = 0;
        int ok = 0;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            if (line.startsWith("RESULT ")) {
                std::sscanf(line.constData(), "RESULT %lf %lf %lf %lf %d %lf", &ms, &gap, &peak,
                            &before, &ok, &cpu);
            } else if (line.startsWith("FILE ")) {
                std::sscanf(line.constData(), "FILE %lf", &fileMiB);
            }
        }
        if (!ok) {
            std::fprintf(stderr, "run %d: the text shown is not the file's\n%s", run + 1,
                         child.readAllStandardError().constData());
            return 1;
        }
        std::printf(
            "run %d: %.0f ms (cpu %.0f), longest pause %.0f ms, peak %.0f MiB (%.0f "
            "before)\n",
            run + 1, ms, cpu, gap, peak, before);
        times.push_back(ms);
        gaps.push_back(gap);
        peaks.push_back(peak);
        grown.push_back(peak - before);
    }
    std::printf(
        "%.1f MiB file: median %.0f ms, longest pause %.0f ms (worst %.0f), peak %.0f MiB = "
        "%.1f x the file (the load's own growth %.1f x)\n",
        fileMiB, Median(times), Median(gaps), *std::max_element(gaps.begin(), gaps.end()),
        Median(peaks), Median(peaks) / fileMiB, Median(grown) / fileMiB);
    return 0;
}
