#pragma once

#include <QtGlobal>

// The window benchmarks run on the offscreen platform unless the caller chose one (to
// watch a run on a screen). Call before the application object is made.
inline void UseOffscreenUnlessChosen() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}
