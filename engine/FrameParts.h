// The parts outside the engine proper that take a fixed place in App::RunFrame: the interface toolkit and
// the audio output. The app holds each by reference, so each must outlive the app's frames; a slot left
// empty is skipped.
#pragma once

#include <glm/vec2.hpp>

namespace Qiluan::Engine {

class Input;
class OverlayBatch;

// Handles the pointer before any scene update and lays out and draws after the late updates, so that a
// tap on a button never also reaches the world below and the interface shows the frame's final state.
class FrameInterface {
public:
    virtual ~FrameInterface() = default;
    virtual void HandlePointer(const Input& input) = 0;
    virtual void LayoutAndDraw(glm::vec2 screenSizePx, float unscaledDeltaSeconds, OverlayBatch& out) = 0;
};

// Fed once a frame after the frame is drawn, with the real frame time.
class FrameAudio {
public:
    virtual ~FrameAudio() = default;
    virtual void Pump(double realDeltaSeconds) = 0;
    // The app went to the background (true) or came back: the output stops pulling sound meanwhile.
    virtual void SetPaused(bool /*paused*/) {}
};

} // namespace Qiluan::Engine
