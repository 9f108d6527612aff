// Render backends: a null device (no window, no GL) and the OpenGL ES 3 device; both draw a whole frame.
#pragma once

#include "engine/Image.h"
#include "engine/RenderList.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>
#include <optional>

namespace Qiluan::Engine {

class OverlayBatch;
class Scene;
struct Gl;
struct Time;

struct FrameStats {
    int DrawCalls = 0;
    int ShaderSwitches = 0;
    int MaterialSwitches = 0;
    int Triangles = 0;
};

// The device's own render targets (the window's framebuffer aside).
struct RenderTargetInfo {
    int64_t Bytes = 0;       // memory they take as allocated (on-chip samples take none)
    int Samples = 0;         // multisampling in use (0 or 1: none)
    bool OnChipMsaa = false; // samples resolved on chip (EXT_multisampled_render_to_texture)
};

class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    virtual bool HasGpu() const = 0;
    // The GL function table of the device's context (null for the null device).
    virtual const Gl* GL() const { return nullptr; }
    // Draws the scene through its main camera (a frame without camera is cleared black), then the overlay.
    virtual void RenderFrame(Scene& scene, const OverlayBatch& overlay, const Time& time) = 0;
    // The last rendered frame, resolved, top row first; nullopt without a GPU.
    virtual std::optional<Image> ReadFrame() = 0;
    virtual void Present() = 0;
    virtual glm::ivec2 DrawableSize() const = 0;
    virtual RenderTargetInfo RenderTargets() const { return {}; }
    virtual void Resize(glm::ivec2 size) = 0;
    // The GL context is gone (a phone dropped it in the background) or about to be replaced: forget every
    // GPU object without deleting it, since its names may already belong to a new context. The device is
    // unusable afterwards; make a new one. Textures, meshes and shaders keep their CPU data and are
    // uploaded again by whichever device draws them next.
    virtual void AbandonGpuObjects() {}
    const FrameStats& Stats() const { return _stats; }

protected:
    FrameStats _stats;
    RenderList _list; // reused between frames
};

// Runs the CPU side of rendering (visibility, line/particle geometry, sorting) and draws nothing.
std::unique_ptr<RenderDevice> CreateNullRenderDevice(glm::ivec2 size);

} // namespace Qiluan::Engine
