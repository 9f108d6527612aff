// The window side of the app, whatever hosts it: the GL surface, the host's events turned into ours,
// and who drives the frame loop. SdlPlatform serves the desktop (and Android); WebPlatform the browser.
#pragma once

#include "engine/AppConfig.h"
#include "engine/Gl.h"
#include "engine/Input.h"
#include "engine/Lifecycle.h"
#include "engine/SafeArea.h"

#include <glm/vec2.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace Qiluan::Engine {

// What the host's events mean to the app. Mostly delivered while Platform::PollEvents runs; a pause may
// come from the host at any time (a browser tab hidden between frames gets no more frames to save in).
struct PlatformEvents {
    std::function<void(const InputEvent&)> Input; // positions already in drawable pixels, y up
    std::function<void()> Quit;                   // the window was closed, or the OS ends the app
    // One reason to pause began (true) or ended (false): background / hidden, minimised, focus.
    std::function<void(PauseReason reason, bool active)> Pause;
    std::function<void()> Resized; // the drawable size changed
    // More resource files are in place than at start-up (the browser's music, fetched after the first
    // frame).
    std::function<void()> ResourcesAdded;
    // The host replaced a lost GL context by a new, current one: every GPU object must be made again.
    std::function<void()> GpuContextReset;
};

class Platform {
public:
    virtual ~Platform() = default;
    virtual bool IsEs() const = 0;
    virtual glm::ivec2 DrawableSize() const = 0; // pixels
    virtual Gl::GetProc ProcLoader() const = 0;
    // Where events go from now on; set once by the app, whose handlers outlive the platform.
    void SetEvents(PlatformEvents events) { _events = std::move(events); }
    virtual void PollEvents() = 0;
    virtual void SwapBuffers() = 0;
    // Deletes the GL context (and every object in it) and makes a new, current one with the same
    // attributes: what a phone does to a backgrounded game, done on purpose. False with `error` when no
    // new context could be made.
    virtual bool ReplaceContext(std::string* error) = 0;
    // True when the host paces frames itself (the browser's animation frames): no sleeping between them.
    virtual bool PacesFrames() const { return false; }
    // What the host says a cutout and its bars cover of the window, in drawable pixels; nothing where it
    // says nothing (a desktop window).
    virtual std::optional<SafeAreaInsets> ReportedSafeArea() const { return std::nullopt; }
    // Calls `frame` until it returns false. The desktop loops here and returns; the browser returns at once
    // and calls `frame` from its animation frames, so whatever `frame` uses must stay alive.
    virtual void RunLoop(std::function<bool()> frame) {
        while (frame()) {
        }
    }

protected:
    PlatformEvents _events;
};

// The platform of this build (SDL on the desktop, the page's canvas in the browser). Null with `error` set
// when no window or GL context can be had.
std::unique_ptr<Platform> CreatePlatform(const AppConfig& config, std::string* error);

} // namespace Qiluan::Engine
