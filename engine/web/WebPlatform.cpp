#include "engine/web/WebPlatform.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5_webgl.h>

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string_view>

// clang-format off
// Where the canvas stands in the window, in CSS pixels: pointer events come with window coordinates
// (a mouse release is heard on the whole document, so that a drag ending outside the canvas still ends).
EM_JS(void, QiluanCanvasRect, (double* out), {
    const r = Module.canvas.getBoundingClientRect();
    HEAPF64[out >> 3] = r.left;
    HEAPF64[(out >> 3) + 1] = r.top;
    HEAPF64[(out >> 3) + 2] = r.width;
    HEAPF64[(out >> 3) + 3] = r.height;
});

// The cutout and bars the page measured (CSS's env(safe-area-inset-*), kept up to date on resize and
// rotation), in window CSS pixels, as the part of them that covers the canvas: top, right, bottom, left.
// False while the page has measured nothing.
EM_JS(int, QiluanSafeAreaOverCanvas, (double* out), {
    const s = Module.qiluanSafeArea;
    if (!s) return 0;
    const r = Module.canvas.getBoundingClientRect();
    HEAPF64[out >> 3] = Math.max(0, s.top - r.top);
    HEAPF64[(out >> 3) + 1] = Math.max(0, s.right - (innerWidth - r.right));
    HEAPF64[(out >> 3) + 2] = Math.max(0, s.bottom - (innerHeight - r.bottom));
    HEAPF64[(out >> 3) + 3] = Math.max(0, s.left - r.left);
    HEAPF64[(out >> 3) + 4] = r.width;
    HEAPF64[(out >> 3) + 5] = r.height;
    return 1;
});

// The page shows the player why there is no game: there is nothing to draw into.
EM_JS(void, QiluanReportNoWebGl, (), {
    if (Module.qiluanNoWebGl) Module.qiluanNoWebGl();
});
// clang-format on

namespace Qiluan::Engine {

namespace {

constexpr const char* Canvas = "#canvas";
// The drawing buffer's shorter side at most: a phone at 3x would otherwise draw 1170 x 2532 with 4x
// multisampling. The browser scales the frame up to the canvas's CSS box; the interface is laid out in the
// frame's own pixels, so its text stays sharp at the smaller size.
constexpr int MaxShorterSide = 1080;

Key TranslateKey(const EmscriptenKeyboardEvent& e) {
    const std::string_view key(e.key);
    if (key.size() == 1) {
        char c = key[0];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ') {
            return static_cast<Key>(c);
        }
        return Key::None;
    }
    struct Named {
        std::string_view Name;
        Key Value;
    };
    static constexpr Named names[] = {
        {"Escape", Key::Escape}, {"Enter", Key::Enter},    {"Backspace", Key::Backspace},
        {"Tab", Key::Tab},       {"ArrowLeft", Key::Left}, {"ArrowRight", Key::Right},
        {"ArrowUp", Key::Up},    {"ArrowDown", Key::Down}, {"BrowserBack", Key::Back}};
    for (const Named& n : names) {
        if (n.Name == key) {
            return n.Value;
        }
    }
    return Key::None;
}

WebPlatform& Self(void* userData) {
    return *static_cast<WebPlatform*>(userData);
}

// An exception that reached the browser would end the page (emscripten quits the runtime on it): the
// game's callbacks stop here, say what failed, and the page goes on with the next event or frame.
template <typename Callback>
void Guarded(const char* what, Callback&& callback) {
    try {
        callback();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "[Engine] %s failed: %s; the game goes on\n", what, e.what());
    } catch (...) {
        std::fprintf(stderr, "[Engine] %s failed; the game goes on\n", what);
    }
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    Self(user).QueueTouches(type, *e);
    return EM_TRUE; // no emulated mouse events, no page scrolling or zooming
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    Self(user).QueueMouse(type, *e);
    return EM_TRUE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    Self(user).QueueKey(type, *e);
    return TranslateKey(*e) != Key::None ? EM_TRUE : EM_FALSE; // leave the browser its own shortcuts
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* user) {
    Self(user).FitCanvas();
    return EM_FALSE;
}

// A hidden tab gets no animation frames: the pause (and the save it makes) must happen right here.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    Guarded("leaving or returning to the page",
            [&] { Self(user).HostPause(PauseReason::Background, e->hidden != 0); });
    return EM_FALSE;
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void* user) {
    Guarded("a change of focus",
            [&] { Self(user).HostPause(PauseReason::FocusLost, type == EMSCRIPTEN_EVENT_BLUR); });
    return EM_FALSE;
}

// A phone's browser may take the page's WebGL context away (the tab in the background, the GPU under
// pressure). Refusing the default is what lets it come back; the renderer is made again when it does.
EM_BOOL OnWebGlContextLost(int, const void*, void* user) {
    Self(user).OnContextLost();
    return EM_TRUE;
}

EM_BOOL OnWebGlContextRestored(int, const void*, void* user) {
    Self(user).OnContextRestored();
    return EM_TRUE;
}

} // namespace

std::unique_ptr<Platform> CreatePlatform(const AppConfig& config, std::string* error) {
    return WebPlatform::Create(config, error);
}

std::unique_ptr<WebPlatform> WebPlatform::Create(const AppConfig& config, std::string* error) {
    std::unique_ptr<WebPlatform> p(new WebPlatform());
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    // Our own framebuffer carries depth and multisampling; the canvas only receives finished frames. The
    // multisampled RGBA target resolves into the canvas only when the canvas has alpha too.
    attrs.alpha = EM_TRUE;
    attrs.depth = EM_FALSE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;
    attrs.premultipliedAlpha = EM_FALSE;
    attrs.preserveDrawingBuffer = EM_TRUE; // frames are read back by captures and the browser test
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    // The renderer uses WebGL 2's core only: turning on every extension the browser offers costs start-up
    // time for nothing.
    attrs.enableExtensionsByDefault = EM_FALSE;
    p->_context = emscripten_webgl_create_context(Canvas, &attrs);
    if (p->_context <= 0) {
        // Running on without a canvas would spin the game's frames on the browser's own thread and
        // freeze the page: the page says what is missing instead, and the game stops here.
        std::fprintf(stderr, "[Engine] no WebGL 2 context (error %d); the game cannot draw and stops\n",
                     static_cast<int>(p->_context));
        QiluanReportNoWebGl();
        emscripten_force_exit(1);
        if (error) {
            *error = "no WebGL 2 context (error " + std::to_string(p->_context) + ")";
        }
        return nullptr;
    }
    emscripten_webgl_make_context_current(p->_context);
    (void)config;
    p->FitCanvas();
    p->_resized = false;

    void* self = p.get();
    emscripten_set_touchstart_callback(Canvas, self, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(Canvas, self, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(Canvas, self, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(Canvas, self, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(Canvas, self, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, self, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(Canvas, self, EM_TRUE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, self, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, self, EM_TRUE, OnKey);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, OnResize);
    emscripten_set_visibilitychange_callback(self, EM_FALSE, OnVisibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, OnFocus);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, OnFocus);
    emscripten_set_webglcontextlost_callback(Canvas, self, EM_FALSE, OnWebGlContextLost);
    emscripten_set_webglcontextrestored_callback(Canvas, self, EM_FALSE, OnWebGlContextRestored);
    return p;
}

WebPlatform::~WebPlatform() {
    emscripten_html5_remove_all_event_listeners();
    if (_frame) {
        emscripten_cancel_main_loop();
    }
    if (_context > 0) {
        emscripten_webgl_destroy_context(_context);
    }
}

Gl::GetProc WebPlatform::ProcLoader() const {
    return [](const char* name) {
        return emscripten_webgl_get_proc_address(name);
    };
}

void WebPlatform::FitCanvas() {
    double cssW = 0.0, cssH = 0.0;
    emscripten_get_element_css_size(Canvas, &cssW, &cssH);
    double ratio = emscripten_get_device_pixel_ratio();
    const double shorter = std::min(cssW, cssH) * ratio;
    if (shorter > MaxShorterSide) {
        ratio *= MaxShorterSide / shorter;
    }
    const glm::ivec2 size(std::max(1, static_cast<int>(std::lround(cssW * ratio))),
                          std::max(1, static_cast<int>(std::lround(cssH * ratio))));
    if (size != _drawable) {
        emscripten_set_canvas_element_size(Canvas, size.x, size.y);
        _drawable = size;
        _resized = true;
    }
}

std::optional<SafeAreaInsets> WebPlatform::ReportedSafeArea() const {
    double css[6] = {0.0, 0.0, 0.0, 0.0, 1.0, 1.0};
    if (QiluanSafeAreaOverCanvas(css) == 0) {
        return std::nullopt;
    }
    // CSS pixels to the drawing buffer's, which may be smaller than the screen's (MaxShorterSide).
    const double sx = static_cast<double>(_drawable.x) / std::max(css[4], 1.0);
    const double sy = static_cast<double>(_drawable.y) / std::max(css[5], 1.0);
    const auto px = [](double v, double scale) {
        return static_cast<int>(std::lround(v * scale));
    };
    const SafeAreaInsets insets{px(css[3], sx), px(css[0], sy), px(css[1], sx), px(css[2], sy)};
    // A screen without a cutout: the same as a desktop window's.
    if (insets == SafeAreaInsets{}) {
        return std::nullopt;
    }
    return insets;
}

glm::vec2 WebPlatform::ToPixels(double clientX, double clientY) const {
    // The page reports window CSS pixels with y down; the game works in drawable pixels with y up, from
    // the canvas's own corner (it stands centred in a wide window).
    double rect[4] = {0.0, 0.0, 1.0, 1.0};
    QiluanCanvasRect(rect);
    const double w = std::max(rect[2], 1.0), h = std::max(rect[3], 1.0);
    const double px = (clientX - rect[0]) * static_cast<double>(_drawable.x) / w;
    const double py = (clientY - rect[1]) * static_cast<double>(_drawable.y) / h;
    return {static_cast<float>(px), static_cast<float>(static_cast<double>(_drawable.y) - py)};
}

void WebPlatform::QueueTouches(int type, const EmscriptenTouchEvent& e) {
    for (int i = 0; i < e.numTouches; ++i) {
        const EmscriptenTouchPoint& t = e.touches[i];
        if (!t.isChanged) {
            continue;
        }
        InputEvent ie;
        ie.Type = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? InputEvent::Kind::TouchDown
                  : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? InputEvent::Kind::TouchMove
                  : type == EMSCRIPTEN_EVENT_TOUCHEND  ? InputEvent::Kind::TouchUp
                                                       : InputEvent::Kind::TouchCancel;
        ie.Position = ToPixels(static_cast<double>(t.clientX), static_cast<double>(t.clientY));
        ie.FingerId = static_cast<int>(t.identifier);
        _pending.push_back(ie);
    }
}

void WebPlatform::QueueMouse(int type, const EmscriptenMouseEvent& e) {
    InputEvent ie;
    ie.Type = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? InputEvent::Kind::MouseDown
              : type == EMSCRIPTEN_EVENT_MOUSEUP ? InputEvent::Kind::MouseUp
                                                 : InputEvent::Kind::MouseMove;
    ie.Position = ToPixels(static_cast<double>(e.clientX), static_cast<double>(e.clientY));
    ie.Button = e.button == 2   ? MouseButton::Secondary
                : e.button == 1 ? MouseButton::Middle
                                : MouseButton::Primary;
    _pending.push_back(ie);
}

void WebPlatform::QueueKey(int type, const EmscriptenKeyboardEvent& e) {
    if (e.repeat) {
        return;
    }
    InputEvent ie;
    ie.Type = type == EMSCRIPTEN_EVENT_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    ie.KeyCode = TranslateKey(e);
    if (ie.KeyCode != Key::None) {
        _pending.push_back(ie);
    }
}

void WebPlatform::HostPause(PauseReason reason, bool active) {
    if (_events.Pause) {
        _events.Pause(reason, active);
    }
}

bool WebPlatform::ReplaceContext(std::string* error) {
    // A page cannot delete its canvas's WebGL context: asking the canvas again returns the same one.
    if (error) {
        *error = "the browser keeps the page's WebGL context; it cannot be replaced on demand";
    }
    return false;
}

void WebPlatform::OnContextLost() {
    std::fprintf(stderr,
                 "[Engine] the browser took the WebGL context away; frames draw nothing until it is back\n");
}

void WebPlatform::OnContextRestored() {
    _contextRestored = true;
}

void WebPlatform::PollEvents() {
    // The same context object comes back empty: every GPU object is made again, at the frame's start.
    if (_contextRestored) {
        _contextRestored = false;
        emscripten_webgl_make_context_current(_context);
        if (_events.GpuContextReset) {
            _events.GpuContextReset();
        }
    }
    if (_resized) {
        _resized = false;
        if (_events.Resized) {
            _events.Resized();
        }
    }
    // The page counts the packages it unpacked into the file system after start-up (the music).
    const int packagesAdded = EM_ASM_INT({
        const n = Module.qiluanPackagesAdded | 0;
        Module.qiluanPackagesAdded = 0;
        return n;
    });
    if (packagesAdded > 0 && _events.ResourcesAdded) {
        _events.ResourcesAdded();
    }
    for (const InputEvent& e : _pending) {
        if (_events.Input) {
            _events.Input(e);
        }
    }
    _pending.clear();
}

void WebPlatform::RunLoop(std::function<bool()> frame) {
    _frame = std::move(frame);
    // The browser calls back once per animation frame; main() unwinds here and the app it made lives on
    // (simulate_infinite_loop), so nothing on main's stack is destroyed while frames still come.
    emscripten_set_main_loop_arg(
        [](void* user) {
            WebPlatform& self = Self(user);
            bool more = true;
            Guarded("a frame", [&] { more = self._frame(); });
            if (!more) {
                emscripten_cancel_main_loop();
            }
        },
        this, 0, EM_TRUE);
}

} // namespace Qiluan::Engine
