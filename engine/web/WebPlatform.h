// The browser side of the app: the page's WebGL 2 canvas (sized to its CSS box times devicePixelRatio,
// up to a pixel budget),
// the page's touch, mouse, key, resize, visibility and focus events, and the browser's animation frames
// as the frame loop. Built only by the web preset.
#pragma once

#include "engine/Platform.h"

#include <emscripten/html5.h>

#include <vector>

namespace Qiluan::Engine {

class WebPlatform final : public Platform {
public:
    static std::unique_ptr<WebPlatform> Create(const AppConfig& config, std::string* error);
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;
    ~WebPlatform() override;

    bool IsEs() const override { return true; }
    glm::ivec2 DrawableSize() const override { return _drawable; }
    Gl::GetProc ProcLoader() const override;
    void PollEvents() override;
    void SwapBuffers() override {} // the browser presents when the animation frame returns
    bool ReplaceContext(std::string* error) override;
    bool PacesFrames() const override { return true; }
    std::optional<SafeAreaInsets> ReportedSafeArea() const override;
    void RunLoop(std::function<bool()> frame) override;

    // The page's events, queued until the next frame's PollEvents (pause and resize act at once).
    void QueueTouches(int type, const EmscriptenTouchEvent& e);
    void QueueMouse(int type, const EmscriptenMouseEvent& e);
    void QueueKey(int type, const EmscriptenKeyboardEvent& e);
    void HostPause(PauseReason reason, bool active);
    void FitCanvas();
    void OnContextLost();
    void OnContextRestored();

private:
    WebPlatform() = default;
    glm::vec2 ToPixels(double clientX, double clientY) const;

    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE _context = 0;
    glm::ivec2 _drawable{1, 1};
    bool _resized = false;
    bool _contextRestored = false;
    std::vector<InputEvent> _pending;
    std::function<bool()> _frame;
};

} // namespace Qiluan::Engine
