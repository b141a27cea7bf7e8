#pragma once

#include <QIcon>

#include <vector>

// The busy animation of a worker window: 16 frames of one drawn picture, each turned a
// further sixteenth of a circle, so a full cycle at 250 ms per frame takes 4 seconds.
namespace WorkerAnimation {

inline constexpr int kFrameCount = 16;

// Frame 0 is also the picture of an idle worker.
std::vector<QIcon> Frames();

// The picture on the Cancel button.
QIcon CancelIcon();

}  // namespace WorkerAnimation
