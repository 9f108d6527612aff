// OpenGL ES 3.0 entry points loaded at run time (SDL_GL_GetProcAddress); no GL link library needed.
#pragma once

#ifndef GL_GLES_PROTOTYPES
// With 0 the GLES header declares its types, constants and PFNGL...PROC pointer types but no gl*
// function prototypes, so a direct call such as glClear(...) fails to compile instead of failing
// at link time. This has to come before the include below, and has no effect in a source file that
// already included the GLES header by another route. The #ifndef lets the build set the value
// itself.
#define GL_GLES_PROTOTYPES 0
#endif
#include <GLES3/gl3.h>

#include <string>

namespace Qiluan::Engine {

// X-macro list: (member name, GL symbol, pointer type). Everything here is in both GLES 3.0 and GL 3.3 core.
#define QILUAN_GL_FUNCTIONS(X)                                                                               \
    X(ActiveTexture, glActiveTexture, PFNGLACTIVETEXTUREPROC)                                                \
    X(AttachShader, glAttachShader, PFNGLATTACHSHADERPROC)                                                   \
    X(BindAttribLocation, glBindAttribLocation, PFNGLBINDATTRIBLOCATIONPROC)                                 \
    X(BindBuffer, glBindBuffer, PFNGLBINDBUFFERPROC)                                                         \
    X(BindFramebuffer, glBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC)                                          \
    X(BindRenderbuffer, glBindRenderbuffer, PFNGLBINDRENDERBUFFERPROC)                                       \
    X(BindTexture, glBindTexture, PFNGLBINDTEXTUREPROC)                                                      \
    X(BindVertexArray, glBindVertexArray, PFNGLBINDVERTEXARRAYPROC)                                          \
    X(BlendFunc, glBlendFunc, PFNGLBLENDFUNCPROC)                                                            \
    X(BlendFuncSeparate, glBlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC)                                    \
    X(BlitFramebuffer, glBlitFramebuffer, PFNGLBLITFRAMEBUFFERPROC)                                          \
    X(BufferData, glBufferData, PFNGLBUFFERDATAPROC)                                                         \
    X(BufferSubData, glBufferSubData, PFNGLBUFFERSUBDATAPROC)                                                \
    X(CheckFramebufferStatus, glCheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC)                     \
    X(Clear, glClear, PFNGLCLEARPROC)                                                                        \
    X(ClearColor, glClearColor, PFNGLCLEARCOLORPROC)                                                         \
    X(ClearDepthf, glClearDepthf, PFNGLCLEARDEPTHFPROC)                                                      \
    X(ClearStencil, glClearStencil, PFNGLCLEARSTENCILPROC)                                                   \
    X(ColorMask, glColorMask, PFNGLCOLORMASKPROC)                                                            \
    X(CompileShader, glCompileShader, PFNGLCOMPILESHADERPROC)                                                \
    X(CreateProgram, glCreateProgram, PFNGLCREATEPROGRAMPROC)                                                \
    X(CreateShader, glCreateShader, PFNGLCREATESHADERPROC)                                                   \
    X(CullFace, glCullFace, PFNGLCULLFACEPROC)                                                               \
    X(DeleteBuffers, glDeleteBuffers, PFNGLDELETEBUFFERSPROC)                                                \
    X(DeleteFramebuffers, glDeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC)                                 \
    X(DeleteProgram, glDeleteProgram, PFNGLDELETEPROGRAMPROC)                                                \
    X(DeleteRenderbuffers, glDeleteRenderbuffers, PFNGLDELETERENDERBUFFERSPROC)                              \
    X(DeleteShader, glDeleteShader, PFNGLDELETESHADERPROC)                                                   \
    X(DeleteTextures, glDeleteTextures, PFNGLDELETETEXTURESPROC)                                             \
    X(DeleteVertexArrays, glDeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC)                                 \
    X(DepthFunc, glDepthFunc, PFNGLDEPTHFUNCPROC)                                                            \
    X(DepthMask, glDepthMask, PFNGLDEPTHMASKPROC)                                                            \
    X(Disable, glDisable, PFNGLDISABLEPROC)                                                                  \
    X(DisableVertexAttribArray, glDisableVertexAttribArray, PFNGLDISABLEVERTEXATTRIBARRAYPROC)               \
    X(DrawArrays, glDrawArrays, PFNGLDRAWARRAYSPROC)                                                         \
    X(DrawBuffers, glDrawBuffers, PFNGLDRAWBUFFERSPROC)                                                      \
    X(DrawElements, glDrawElements, PFNGLDRAWELEMENTSPROC)                                                   \
    X(Enable, glEnable, PFNGLENABLEPROC)                                                                     \
    X(EnableVertexAttribArray, glEnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC)                  \
    X(Finish, glFinish, PFNGLFINISHPROC)                                                                     \
    X(Flush, glFlush, PFNGLFLUSHPROC)                                                                        \
    X(FramebufferRenderbuffer, glFramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC)                  \
    X(FramebufferTexture2D, glFramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC)                           \
    X(FrontFace, glFrontFace, PFNGLFRONTFACEPROC)                                                            \
    X(GenBuffers, glGenBuffers, PFNGLGENBUFFERSPROC)                                                         \
    X(GenFramebuffers, glGenFramebuffers, PFNGLGENFRAMEBUFFERSPROC)                                          \
    X(GenRenderbuffers, glGenRenderbuffers, PFNGLGENRENDERBUFFERSPROC)                                       \
    X(GenTextures, glGenTextures, PFNGLGENTEXTURESPROC)                                                      \
    X(GenVertexArrays, glGenVertexArrays, PFNGLGENVERTEXARRAYSPROC)                                          \
    X(GenerateMipmap, glGenerateMipmap, PFNGLGENERATEMIPMAPPROC)                                             \
    X(GetActiveUniform, glGetActiveUniform, PFNGLGETACTIVEUNIFORMPROC)                                       \
    X(GetError, glGetError, PFNGLGETERRORPROC)                                                               \
    X(GetIntegerv, glGetIntegerv, PFNGLGETINTEGERVPROC)                                                      \
    X(GetProgramInfoLog, glGetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC)                                    \
    X(GetProgramiv, glGetProgramiv, PFNGLGETPROGRAMIVPROC)                                                   \
    X(GetShaderInfoLog, glGetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC)                                       \
    X(GetShaderiv, glGetShaderiv, PFNGLGETSHADERIVPROC)                                                      \
    X(GetString, glGetString, PFNGLGETSTRINGPROC)                                                            \
    X(GetStringi, glGetStringi, PFNGLGETSTRINGIPROC)                                                         \
    X(GetUniformLocation, glGetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC)                                 \
    X(LinkProgram, glLinkProgram, PFNGLLINKPROGRAMPROC)                                                      \
    X(PixelStorei, glPixelStorei, PFNGLPIXELSTOREIPROC)                                                      \
    X(ReadBuffer, glReadBuffer, PFNGLREADBUFFERPROC)                                                         \
    X(ReadPixels, glReadPixels, PFNGLREADPIXELSPROC)                                                         \
    X(RenderbufferStorage, glRenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC)                              \
    X(RenderbufferStorageMultisample, glRenderbufferStorageMultisample,                                      \
      PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC)                                                               \
    X(Scissor, glScissor, PFNGLSCISSORPROC)                                                                  \
    X(StencilFunc, glStencilFunc, PFNGLSTENCILFUNCPROC)                                                      \
    X(StencilMask, glStencilMask, PFNGLSTENCILMASKPROC)                                                      \
    X(StencilOp, glStencilOp, PFNGLSTENCILOPPROC)                                                            \
    X(ShaderSource, glShaderSource, PFNGLSHADERSOURCEPROC)                                                   \
    X(TexImage2D, glTexImage2D, PFNGLTEXIMAGE2DPROC)                                                         \
    X(TexParameteri, glTexParameteri, PFNGLTEXPARAMETERIPROC)                                                \
    X(TexSubImage2D, glTexSubImage2D, PFNGLTEXSUBIMAGE2DPROC)                                                \
    X(Uniform1f, glUniform1f, PFNGLUNIFORM1FPROC)                                                            \
    X(Uniform1i, glUniform1i, PFNGLUNIFORM1IPROC)                                                            \
    X(Uniform2f, glUniform2f, PFNGLUNIFORM2FPROC)                                                            \
    X(Uniform3f, glUniform3f, PFNGLUNIFORM3FPROC)                                                            \
    X(Uniform4f, glUniform4f, PFNGLUNIFORM4FPROC)                                                            \
    X(Uniform4fv, glUniform4fv, PFNGLUNIFORM4FVPROC)                                                         \
    X(UniformMatrix3fv, glUniformMatrix3fv, PFNGLUNIFORMMATRIX3FVPROC)                                       \
    X(UniformMatrix4fv, glUniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC)                                       \
    X(UseProgram, glUseProgram, PFNGLUSEPROGRAMPROC)                                                         \
    X(VertexAttrib4f, glVertexAttrib4f, PFNGLVERTEXATTRIB4FPROC)                                             \
    X(VertexAttribPointer, glVertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC)                              \
    X(Viewport, glViewport, PFNGLVIEWPORTPROC)

// The loaded function table; one per GL context. Calls read like `gl.BindTexture(GL_TEXTURE_2D, id)`.
struct Gl {
#define QILUAN_GL_MEMBER(name, symbol, type) type name = nullptr;
    // Load expands this same list, so a new GL function needs one new row and is then both
    // declared and loaded. Each row is also a hard requirement: a context that lacks the function
    // makes Load return false, so optional extensions do not belong in the list. The list macro
    // stays defined after this header because Gl.cpp needs it, while the helper that shapes the
    // rows is removed right away.
    QILUAN_GL_FUNCTIONS(QILUAN_GL_MEMBER)
#undef QILUAN_GL_MEMBER

    bool IsEs = true; // context flavour: GLES 3.x, or desktop GL 3.3 core

    // Entry points some contexts lack; null where absent (Load fills them, never failing on them).
    // glInvalidateFramebuffer is GLES 3.0 (desktop GL only from 4.3).
    PFNGLINVALIDATEFRAMEBUFFERPROC InvalidateFramebuffer = nullptr;
    // EXT_multisampled_render_to_texture (tiled phone GPUs: the samples live on chip and are resolved as
    // each tile is written out); both null unless the context lists the extension.
    using FramebufferTexture2DMultisampleProc = void (*)(GLenum target, GLenum attachment, GLenum textarget,
                                                         GLuint texture, GLint level, GLsizei samples);
    using RenderbufferStorageMultisampleProc = void (*)(GLenum target, GLsizei samples, GLenum internalformat,
                                                        GLsizei width, GLsizei height);
    FramebufferTexture2DMultisampleProc FramebufferTexture2DMultisampleEXT = nullptr;
    RenderbufferStorageMultisampleProc RenderbufferStorageMultisampleEXT = nullptr;
    // Whether the current context lists `name` among its extensions.
    bool HasExtension(const char* name) const;

    using GetProc = void* (*)(const char*);
    // Loads every entry point; false (naming the first missing one in `missing`) if any is absent.
    bool Load(GetProc getProc, std::string* missing = nullptr);
    // Rewrites "#version 300 es" sources for a desktop 3.3 core context (no-op on ES).
    std::string AdaptSource(const std::string& source) const;
};

} // namespace Qiluan::Engine
