// SDL side of the app: SDL initialisation, the window and its GL context (ES 3.0 first, GL 3.3 core next).
#pragma once

#include "engine/AppConfig.h"
#include "engine/Platform.h"

#include <glm/vec2.hpp>

#include <memory>
#include <string>

struct SDL_Window;

namespace Qiluan::Engine {

class SdlPlatform final : public Platform {
public:
    // Null with `error` set when SDL video or every GL context flavour is unavailable.
    static std::unique_ptr<SdlPlatform> Create(const AppConfig& config, std::string* error);
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;
    ~SdlPlatform();

    SDL_Window* Window() const { return _window; }
    bool IsEs() const override { return _isEs; }
    glm::ivec2 WindowSize() const; // logical units (what SDL mouse events use)
    glm::ivec2 DrawableSize() const override;
    Gl::GetProc ProcLoader() const override { return &GetProcAddress; }
    void PollEvents() override;
    void SwapBuffers() override;
    // Deletes the window's GL context (and every object in it) and makes a new, current one with the same
    // attributes. False with `error` when no new context could be made.
    bool ReplaceContext(std::string* error) override;
    static void* GetProcAddress(const char* name);

private:
    SdlPlatform() = default;
    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _isEs = true;
    bool _vsync = false;
    bool _sdlInitialised = false;
};

} // namespace Qiluan::Engine
