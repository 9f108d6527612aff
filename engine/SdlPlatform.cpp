#include "engine/SdlPlatform.h"

#include <SDL.h>

namespace Qiluan::Engine {

std::unique_ptr<SdlPlatform> SdlPlatform::Create(const AppConfig& config, std::string* error) {
    std::unique_ptr<SdlPlatform> p(new SdlPlatform());
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    // On Android SDL would otherwise stop the main thread inside its event pump as the app is paused, before
    // the background event reaches our loop: the game could not save in time. Non-blocking, the loop sees
    // the event and pauses itself (App::RunFrame); elsewhere the hint does nothing.
    SDL_SetHint(SDL_HINT_ANDROID_BLOCK_ON_PAUSE, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        if (error) {
            *error = std::string("SDL video unavailable: ") + SDL_GetError();
        }
        return nullptr;
    }
    p->_sdlInitialised = true;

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

glm::ivec2 SdlPlatform::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return {w, h};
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
