#include "engine/Gl.h"

#include <cstring>

namespace Qiluan::Engine {

bool Gl::Load(GetProc getProc, std::string* missing) {
    bool ok = true;
#define QILUAN_GL_LOAD(name, symbol, type)                                                                   \
    name = reinterpret_cast<type>(getProc(#symbol));                                                         \
    if (!name && ok) {                                                                                       \
        ok = false;                                                                                          \
        if (missing) {                                                                                       \
            *missing = #symbol;                                                                              \
        }                                                                                                    \
    }
    QILUAN_GL_FUNCTIONS(QILUAN_GL_LOAD)
#undef QILUAN_GL_LOAD
    InvalidateFramebuffer =
        reinterpret_cast<PFNGLINVALIDATEFRAMEBUFFERPROC>(getProc("glInvalidateFramebuffer"));
    if (ok && HasExtension("GL_EXT_multisampled_render_to_texture")) {
        FramebufferTexture2DMultisampleEXT = reinterpret_cast<FramebufferTexture2DMultisampleProc>(
            getProc("glFramebufferTexture2DMultisampleEXT"));
        RenderbufferStorageMultisampleEXT = reinterpret_cast<RenderbufferStorageMultisampleProc>(
            getProc("glRenderbufferStorageMultisampleEXT"));
    }
    return ok;
}

bool Gl::HasExtension(const char* name) const {
    if (GetIntegerv == nullptr || GetStringi == nullptr) {
        return false;
    }
    GLint count = 0;
    GetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* ext = reinterpret_cast<const char*>(GetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (ext != nullptr && std::strcmp(ext, name) == 0) {
            return true;
        }
    }
    return false;
}

std::string Gl::AdaptSource(const std::string& source) const {
    if (IsEs) {
        return source;
    }
    const std::string es = "#version 300 es";
    std::string out = source;
    // Needs this exact spelling, and replaces just the first match; a source without it comes back
    // unchanged. No line is added or removed, so line numbers in compile errors still fit the
    // original file.
    if (const auto at = out.find(es); at != std::string::npos) {
        out.replace(at, es.size(), "#version 330 core");
    }
    return out;
}

} // namespace Qiluan::Engine
