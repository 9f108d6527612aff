// Frame clock: game time (scaled, pausable) and real time (unscaled), their deltas and the frame count. While
// the app is in the background both stand still (a toast or a countdown must not run out unseen); only the
// wall clock goes on.
#pragma once

#include <cstdint>

namespace Qiluan::Engine {

struct Time {
    double GameTime = 0.0;  // seconds of scaled game time since start
    float DeltaTime = 0.0f; // scaled seconds of the current frame
    double RealTime = 0.0;  // wall-clock seconds in the foreground, never clamped (real-time waits use it)
    double WallTime = 0.0;  // wall-clock seconds since start, paused or not (input scripts wait on it)
    float RealDeltaTime = 0.0f;       // unscaled seconds of the current frame
    float TimeScale = 1.0f;           // multiplies DeltaTime; 0 freezes game time while real time runs on
    float MaxDeltaTime = 1.0f / 3.0f; // the deltas of a long stall (debugger, backgrounding) are clamped
    int64_t FrameCount = 0;           // number of frames begun; the first frame has FrameCount 1
    bool Paused = false;              // the app is in the background: frames pass with zero deltas

    // Starts a new frame that lasted `realDelta` seconds of wall time.
    void Advance(double realDelta) {
        const double wall = realDelta < 0.0 ? 0.0 : realDelta;
        WallTime += wall;
        ++FrameCount;
        if (Paused) {
            RealDeltaTime = 0.0f;
            DeltaTime = 0.0f;
            return;
        }
        const double d = wall > MaxDeltaTime ? MaxDeltaTime : wall;
        RealDeltaTime = static_cast<float>(d);
        RealTime += wall;
        DeltaTime = static_cast<float>(d * TimeScale);
        GameTime += d * TimeScale;
    }
};

} // namespace Qiluan::Engine
