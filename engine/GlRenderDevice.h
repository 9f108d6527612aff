// The OpenGL ES 3 render device: 4× MSAA framebuffer of our own, resolve, overlay pass, present, read-back.
#pragma once

#include "engine/Gl.h"
#include "engine/RenderDevice.h"

#include <memory>
#include <string>

namespace Qiluan::Engine {

class Log;

struct GlDeviceOptions {
    int MsaaSamples = 4;
    bool IsEs = true;
    // Multisample on chip where a GLES driver offers EXT_multisampled_render_to_texture (off: always the
    // multisampled buffers and a resolve pass, as on desktop GL).
    bool AllowOnChipMsaa = true;
};

// Expects the GL context current on this thread for its whole life. Null (with `error`) if entry points
// are missing or the framebuffers cannot be made.
std::unique_ptr<RenderDevice> CreateGlRenderDevice(Gl::GetProc getProc, glm::ivec2 size,
                                                   GlDeviceOptions options, const Log& log,
                                                   std::string* error);

} // namespace Qiluan::Engine
