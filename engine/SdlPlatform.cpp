#include "engine/SdlPlatform.h"

#include <SDL.h>

#include <glm/common.hpp>

#include <string>

namespace Qiluan::Engine {

namespace {

Key TranslateKey(SDL_Keycode k) {
    if ((k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9) || k == SDLK_SPACE) {
        return static_cast<Key>(k);
    }
    switch (k) {
    case SDLK_ESCAPE:
        return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Key::Enter;
    case SDLK_BACKSPACE:
        return Key::Backspace;
    case SDLK_TAB:
        return Key::Tab;
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_RIGHT:
        return Key::Right;
    case SDLK_UP:
        return Key::Up;
    case SDLK_DOWN:
        return Key::Down;
    case SDLK_AC_BACK:
        return Key::Back;
    default:
        return Key::None;
    }
}

} // namespace

std::unique_ptr<Platform> CreatePlatform(const AppConfig& config, std::string* error) {
    return SdlPlatform::Create(config, error);
}

std::unique_ptr<SdlPlatform> SdlPlatform::Create(const AppConfig& config, std::string* error) {
    std::unique_ptr<SdlPlatform> p(new SdlPlatform());
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    // On Android SDL would otherwise stop the main thread inside its event pump as the app is paused, before
    // the background event reaches our loop: the game could not save in time. Non-blocking, the loop sees
    // the event and pauses itself (App::RunFrame); elsewhere the hint does nothing.
    SDL_SetHint(SDL_HINT_ANDROID_BLOCK_ON_PAUSE, "0");
    // SIGTERM and SIGINT are the app's own (engine/QuitSignals.h), heard in every mode, with or without SDL.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        if (error) {
            *error = std::string("SDL video unavailable: ") + SDL_GetError();
        }
        return nullptr;
    }
    p->_sdlInitialised = true;
    // With neither X11 nor Wayland, SDL falls back to a driver that draws offscreen, unasked: fine for
    // captures and scripts, but a player's window would never be seen.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER); // SDL_VIDEODRIVER as well
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string current = driver != nullptr ? driver : "";
    if (config.NeedsDisplay && (asked == nullptr || *asked == '\0') &&
        (current == "offscreen" || current == "dummy" || current.empty())) {
        if (error) {
            *error = "SDL found no X11 or Wayland display" +
                     (current.empty() ? std::string() : ", only its " + current + " driver");
        }
        return nullptr;
    }

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= config.HiddenWindow ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (config.Resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    PixelSize size{config.Width, config.Height};
    if (config.FitToDisplay && config.CapturePath.empty()) { // captured pictures keep their size
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            size = FitWindowToDisplay(size, {usable.w, usable.h});
        }
    }
    struct Flavour {
        int Profile, Major, Minor;
        bool Es;
    };
    const Flavour flavours[] = {{SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true},
                                {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false}};
    std::string lastError;
    for (const Flavour& f : flavours) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, f.Profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, f.Major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, f.Minor);
        // Our own framebuffer carries depth and multisampling; the window only receives finished frames.
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_Window* w = SDL_CreateWindow(config.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         size.Width, size.Height, flags);
        if (!w) {
            lastError = SDL_GetError();
            continue;
        }
        SDL_GLContext ctx = SDL_GL_CreateContext(w);
        if (!ctx) {
            lastError = SDL_GetError();
            SDL_DestroyWindow(w);
            continue;
        }
        // Keep the GL driver loaded for the life of the process. Unloading and reloading it for every
        // window costs start-up time and leaves the driver's allocations unattributable to leak checkers.
        static const bool driverPinned = SDL_GL_LoadLibrary(nullptr) == 0;
        (void)driverPinned;
        p->_window = w;
        p->_context = ctx;
        p->_isEs = f.Es;
        p->_vsync = config.Vsync;
        SDL_GL_MakeCurrent(w, ctx);
        if (SDL_GL_SetSwapInterval(config.Vsync ? 1 : 0) != 0 && config.Vsync) {
            SDL_GL_SetSwapInterval(0);
        }
        return p;
    }
    if (error) {
        *error = "no GL context: " + lastError;
    }
    return nullptr;
}

SdlPlatform::~SdlPlatform() {
    // The context goes before its window, and the subsystems that own both go last.
    if (_context) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    }
    if (_window) {
        SDL_DestroyWindow(_window);
    }
    if (_sdlInitialised) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
    }
}

glm::ivec2 SdlPlatform::WindowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    return {w, h};
}

// Can exceed WindowSize on a high-DPI display: at a scale of 2, an 800x600 window has 1600x1200
// pixels.
glm::ivec2 SdlPlatform::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return {w, h};
}

void SdlPlatform::PollEvents() {
    const PlatformEvents& events = _events;
    const glm::ivec2 win = glm::max(WindowSize(), glm::ivec2(1));
    const glm::ivec2 draw = DrawableSize();
    auto toPixels = [&](int x, int y) {
        // SDL reports window units with y down; the game works in drawable pixels with y up.
        const float px = static_cast<float>(x) * static_cast<float>(draw.x) / static_cast<float>(win.x);
        const float py = static_cast<float>(y) * static_cast<float>(draw.y) / static_cast<float>(win.y);
        return glm::vec2(px, static_cast<float>(draw.y) - py);
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        InputEvent ie;
        switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            events.Quit();
            break;
        // The game saves on the first of the two: the OS may end a backgrounded app without warning. (SDL
        // is told not to block inside its event pump on Android, so these reach the app's loop in time.)
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            events.Pause(PauseReason::Background, true);
            break;
        // WILLENTERFOREGROUND comes before the surface and the GL context are back: keep waiting for DID.
        case SDL_APP_DIDENTERFOREGROUND:
            events.Pause(PauseReason::Background, false);
            break;
        case SDL_RENDER_DEVICE_RESET:
            events.GpuContextReset();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
                events.Pause(PauseReason::Minimised, true);
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                events.Pause(PauseReason::Minimised, false);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                events.Pause(PauseReason::FocusLost, true);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                events.Pause(PauseReason::FocusLost, false);
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                events.Resized();
                break;
            default:
                break;
            }
            break;
        case SDL_MOUSEMOTION:
            ie.Type = InputEvent::Kind::MouseMove;
            ie.Position = toPixels(e.motion.x, e.motion.y);
            events.Input(ie);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            ie.Type = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp;
            ie.Position = toPixels(e.button.x, e.button.y);
            ie.Button = e.button.button == SDL_BUTTON_RIGHT    ? MouseButton::Secondary
                        : e.button.button == SDL_BUTTON_MIDDLE ? MouseButton::Middle
                                                               : MouseButton::Primary;
            events.Input(ie);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            ie.Type = e.type == SDL_FINGERDOWN     ? InputEvent::Kind::TouchDown
                      : e.type == SDL_FINGERMOTION ? InputEvent::Kind::TouchMove
                                                   : InputEvent::Kind::TouchUp;
            // Finger coordinates are normalised to the window, y down.
            ie.Position = glm::vec2(e.tfinger.x * static_cast<float>(draw.x),
                                    (1.0f - e.tfinger.y) * static_cast<float>(draw.y));
            ie.FingerId = static_cast<int>(e.tfinger.fingerId);
            events.Input(ie);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat) {
                break;
            }
            ie.Type = e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
            ie.KeyCode = TranslateKey(e.key.keysym.sym);
            if (ie.KeyCode != Key::None) {
                events.Input(ie);
            }
            break;
        default:
            break;
        }
    }
}

void SdlPlatform::SwapBuffers() {
    SDL_GL_SwapWindow(_window);
}

bool SdlPlatform::ReplaceContext(std::string* error) {
    SDL_GL_MakeCurrent(_window, nullptr);
    if (_context) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
        _context = nullptr;
    }
    // The attributes the first context was made with are still set.
    SDL_GLContext ctx = SDL_GL_CreateContext(_window);
    if (!ctx) {
        if (error) {
            *error = std::string("no new GL context: ") + SDL_GetError();
        }
        return false;
    }
    _context = ctx;
    SDL_GL_MakeCurrent(_window, ctx);
    if (SDL_GL_SetSwapInterval(_vsync ? 1 : 0) != 0 && _vsync) {
        SDL_GL_SetSwapInterval(0);
    }
    return true;
}

void* SdlPlatform::GetProcAddress(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

} // namespace Qiluan::Engine
