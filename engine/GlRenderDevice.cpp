#include "engine/GlRenderDevice.h"

#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Overlay.h"
#include "engine/Scene.h"
#include "engine/Texture.h"
#include "engine/Time.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <map>
#include <vector>

namespace Qiluan::Engine {

namespace {

// GPU objects are deleted only while their device (and so its context) still exists.
using AliveToken = std::weak_ptr<const Gl>;

// Owns one texture name. A resource's cache can hold this object after the device is gone, so the
// token is tested before the raw gl pointer is touched; past that point the name is simply
// dropped.
struct GlTexture {
    const Gl* gl = nullptr;
    AliveToken alive;
    GLuint id = 0;
    ~GlTexture() {
        if (id && !alive.expired()) {
            gl->DeleteTextures(1, &id);
        }
    }
};

// Owns a vertex array with its vertex and index buffers. An indexCount of 0 means there is nothing
// to draw: it is the state before the first upload and also the result of uploading bad indices.
struct GlMesh {
    const Gl* gl = nullptr;
    AliveToken alive;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    GLenum indexType = GL_UNSIGNED_SHORT;
    ~GlMesh() {
        if (!alive.expired()) {
            if (vao) {
                gl->DeleteVertexArrays(1, &vao);
            }
            if (vbo) {
                gl->DeleteBuffers(1, &vbo);
            }
            if (ibo) {
                gl->DeleteBuffers(1, &ibo);
            }
        }
    }
};

// A linked program together with the uniforms GL reported for it. BuildProgram fills the maps
// once, so draws can go from a property name to a location or texture unit without asking GL
// again.
struct GlProgram {
    const Gl* gl = nullptr;
    AliveToken alive;
    GLuint id = 0; // 0: failed to build; draws with it are skipped
    // The transparent comparator std::less<> lets Location search with a string_view without
    // building a std::string.
    std::map<std::string, GLint, std::less<>> locations;
    // Units are handed out once, when the program is built. Setting a texture later means binding
    // it to the sampler's unit, with no uniform call.
    std::map<std::string, int, std::less<>> samplerUnits;
    struct UserUniform {
        GLint location;
        GLenum type;
        // Sent when a material does not set the property. It is zero unless the shader's defaults
        // name this uniform.
        glm::vec4 fallback;
    };
    std::map<std::string, UserUniform, std::less<>> userUniforms; // material properties ("_Name")
    // A location of -1 means the linked program has no such active uniform, and the draw code
    // skips the work of computing and sending it.
    GLint uObjectToWorld = -1, uNormalMatrix = -1, uViewProj = -1, uView = -1, uCameraForward = -1,
          uTime = -1, uScreenSize = -1, uLightDir = -1;
    // Starts at 0 while the device's counter is already 1 in the first frame, so a newly built
    // program counts as out of date.
    uint64_t frameSerial = 0; // per-frame uniforms were last set in this frame
    ~GlProgram() {
        if (id && !alive.expired()) {
            gl->DeleteProgram(id);
        }
    }
    GLint Location(std::string_view name) const {
        auto it = locations.find(name);
        return it == locations.end() ? -1 : it->second;
    }
};

// Vertex layout shared by every mesh: position, normal, colour, uv.
struct PackedVertex {
    // Twelve floats, 48 bytes in a row. MeshFor writes the attribute offsets by hand (0, 12, 24
    // and 40 bytes), so a change of order or type here has to be made there as well.
    float px, py, pz, nx, ny, nz, r, g, b, a, u, v;
};

constexpr const char* kPresentVert = R"(#version 300 es
layout(location = 0) in vec2 a_Position;
out vec2 v_UV;
void main() { v_UV = a_Position * 0.5 + 0.5; gl_Position = vec4(a_Position, 0.0, 1.0); }
)";
constexpr const char* kPresentFrag = R"(#version 300 es
precision mediump float;
in vec2 v_UV;
uniform sampler2D _MainTex;
out vec4 o_Color;
void main() { o_Color = vec4(texture(_MainTex, v_UV).rgb, 1.0); }
)";
// Silhouettes of what must stay visible behind the architecture: one flat tint, shaped by the texture's
// alpha (rings, sprites) and the draw's own _Color alpha.
constexpr const char* kSilhouetteVert = R"(#version 300 es
layout(location = 0) in vec3 a_Position;
layout(location = 3) in vec2 a_UV;
uniform mat4 u_ObjectToWorld;
uniform mat4 u_ViewProj;
out vec2 v_UV;
void main() {
    v_UV = a_UV;
    gl_Position = u_ViewProj * u_ObjectToWorld * vec4(a_Position, 1.0);
}
)";
constexpr const char* kSilhouetteFrag = R"(#version 300 es
precision mediump float;
in vec2 v_UV;
uniform sampler2D _MainTex;
uniform vec4 _SilhouetteTint;
out vec4 o_Color;
void main() {
    float a = _SilhouetteTint.a * texture(_MainTex, v_UV).a;
    if (a < 0.02) {
        discard;
    }
    o_Color = vec4(_SilhouetteTint.rgb, a);
}
)";
constexpr const char* kOverlayVert = R"(#version 300 es
layout(location = 0) in vec2 a_Position;
layout(location = 2) in vec4 a_Color;
layout(location = 3) in vec2 a_UV;
uniform vec2 u_ScreenSize;
out vec2 v_UV;
out vec4 v_Color;
void main() {
    v_UV = a_UV;
    v_Color = a_Color;
    gl_Position = vec4(a_Position / u_ScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";
constexpr const char* kOverlayFrag = R"(#version 300 es
precision mediump float;
in vec2 v_UV;
in vec4 v_Color;
uniform sampler2D _MainTex;
out vec4 o_Color;
void main() { o_Color = texture(_MainTex, v_UV) * v_Color; }
)";

class GlRenderDevice final : public RenderDevice {
public:
    // The log is kept by reference and must outlive the device.
    GlRenderDevice(const Log& log, GlDeviceOptions options) : _log(log), _options(options) {}
    // Also runs after an Init that stopped halfway. If the entry points did not load, _gl is null
    // and nothing is deleted; otherwise names that were not created yet are 0, which GL ignores.
    // The built-in programs are deleted afterwards by their own destructors.
    ~GlRenderDevice() override {
        DestroyTargets();
        if (_gl) {
            GLuint vaos[] = {_quadVao, _overlayVao};
            GLuint buffers[] = {_quadVbo, _overlayVbo, _overlayIbo};
            _gl->DeleteVertexArrays(2, vaos);
            _gl->DeleteBuffers(3, buffers);
        }
    }

    bool Init(Gl::GetProc getProc, glm::ivec2 size, std::string* error) {
        auto gl = std::make_shared<Gl>();
        std::string missing;
        if (!gl->Load(getProc, &missing)) {
            if (error) {
                *error = "GL entry point missing: " + missing;
            }
            return false;
        }
        gl->IsEs = _options.IsEs;
        _gl = gl;
        _size = glm::max(size, glm::ivec2(1));
        if (_options.MsaaSamples > 1) {
            GLint maxSamples = 0;
            _gl->GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
            _samples = std::min(_options.MsaaSamples, static_cast<int>(maxSamples));
        }
        // GLES 3.0 has it; a desktop 3.3 context may hand out the entry point without the feature.
        _invalidate = _options.IsEs && _gl->InvalidateFramebuffer != nullptr;
        // Where the GPU resolves on chip, the samples never reach memory: the scene draws into the frame's
        // texture itself, with no multisampled buffers and no resolve pass.
        _onChipMsaa = _samples > 1 && _options.IsEs && _options.AllowOnChipMsaa &&
                      _gl->FramebufferTexture2DMultisampleEXT != nullptr &&
                      _gl->RenderbufferStorageMultisampleEXT != nullptr;
        if (_onChipMsaa) {
            GLint maxOnChip = 0;
            _gl->GetIntegerv(GL_MAX_SAMPLES, &maxOnChip); // GL_MAX_SAMPLES_EXT, the same enum
            _onChipMsaa = maxOnChip > 1;
            if (_onChipMsaa) {
                _samples = std::min(_samples, static_cast<int>(maxOnChip));
            }
        }
        if (!CreateTargets(error)) {
            return false;
        }
        _present = BuildProgram("Engine/Present", kPresentVert, kPresentFrag);
        _overlayProgram = BuildProgram("Engine/Overlay", kOverlayVert, kOverlayFrag);
        _silhouette = BuildProgram("Engine/Silhouette", kSilhouetteVert, kSilhouetteFrag);
        if (!_present->id || !_overlayProgram->id) {
            if (error) {
                *error = "built-in shaders failed to compile";
            }
            return false;
        }
        _white = Texture::White();
        // Full-screen triangle pair for presenting, and the streaming overlay buffers.
        const float quad[] = {-1, -1, -1, 1, 1, 1, -1, -1, 1, 1, 1, -1};
        _gl->GenVertexArrays(1, &_quadVao);
        _gl->GenBuffers(1, &_quadVbo);
        _gl->BindVertexArray(_quadVao);
        _gl->BindBuffer(GL_ARRAY_BUFFER, _quadVbo);
        _gl->BufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        _gl->EnableVertexAttribArray(0);
        _gl->VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        _gl->GenVertexArrays(1, &_overlayVao);
        _gl->GenBuffers(1, &_overlayVbo);
        _gl->GenBuffers(1, &_overlayIbo);
        _gl->BindVertexArray(_overlayVao);
        _gl->BindBuffer(GL_ARRAY_BUFFER, _overlayVbo);
        _gl->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _overlayIbo);
        const GLsizei stride = sizeof(OverlayVertex);
        _gl->EnableVertexAttribArray(0);
        _gl->VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                                 reinterpret_cast<void*>(offsetof(OverlayVertex, Position)));
        _gl->EnableVertexAttribArray(3);
        _gl->VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                                 reinterpret_cast<void*>(offsetof(OverlayVertex, UV)));
        _gl->EnableVertexAttribArray(2);
        _gl->VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                                 reinterpret_cast<void*>(offsetof(OverlayVertex, Tint)));
        _gl->BindVertexArray(0);
        return true;
    }

    bool HasGpu() const override { return _gl != nullptr; }
    const Gl* GL() const override { return _gl.get(); }

    void AbandonGpuObjects() override {
        // Dropping the function table expires every object's alive token, so nothing of the old context
        // is ever deleted, here or when a resource lets go of its cached object later.
        _gl.reset();
        _present.reset();
        _overlayProgram.reset();
        _msaaFbo = _msaaColorRb = _depthRb = _resolveFbo = _resolveTex = 0;
        _quadVao = _quadVbo = _overlayVao = _overlayVbo = _overlayIbo = 0;
        _boundVao = 0;
        _state = {};
    }
    glm::ivec2 DrawableSize() const override { return _size; }
    RenderTargetInfo RenderTargets() const override { return {_targetBytes, _samples, _onChipMsaa}; }

    // Replaces every target with one of the new size. The new texture has no defined content, so a
    // RenderFrame has to come before the next Present or ReadFrame. If creation fails, the error
    // is logged and not returned to the caller.
    void Resize(glm::ivec2 size) override {
        size = glm::max(size, glm::ivec2(1));
        if (size == _size) {
            return;
        }
        _size = size;
        DestroyTargets();
        std::string error;
        if (!CreateTargets(&error)) {
            _log.Error("[Engine] " + error);
        }
    }

    void RenderFrame(Scene& scene, const OverlayBatch& overlay, const Time& time) override {
        _stats = {};
        ++_frameSerial;
        const Gl& gl = *_gl;
        gl.BindFramebuffer(GL_FRAMEBUFFER, _samples > 1 ? _msaaFbo : _resolveFbo);
        gl.Viewport(0, 0, _size.x, _size.y);
        gl.Disable(GL_SCISSOR_TEST);
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.DepthMask(GL_TRUE);
        _state = {};
        _overridden.clear();
        _boundVao = 0;
        Camera* cam = scene.MainCamera();
        const Color clear = cam && cam->ClearColor ? cam->BackgroundColor : Color(0, 0, 0, 1);
        gl.ClearColor(clear.r, clear.g, clear.b, 1.0f);
        gl.ClearDepthf(1.0f);
        gl.ClearStencil(0);
        gl.StencilMask(0xFF);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        gl.Disable(GL_STENCIL_TEST);
        _stencilMarking = false;
        // Clockwise triangles face the viewer in our frame (see Camera::ProjectionMatrix).
        gl.FrontFace(GL_CW);
        if (cam) {
            BuildRenderList(scene, *cam, _list);
            _frame.viewProj = cam->ViewProjection();
            _frame.view = cam->ViewMatrix();
            _frame.forward = cam->GetTransform().Forward();
            _frame.time = glm::vec4(static_cast<float>(time.GameTime), static_cast<float>(time.RealTime),
                                    time.DeltaTime, static_cast<float>(time.FrameCount));
            _frame.screen = glm::vec2(_size);
            DrawList(_list.Opaque);
            MarkStencil(false);
            DrawSilhouettes(_list.SeeThrough);
            DrawList(_list.Transparent);
            MarkStencil(false);
        } else {
            _list.Clear();
        }
        // Depth and stencil serve the scene only: the overlay never tests them, and no frame reads them
        // back, so a tiled GPU need not write them out.
        if (_invalidate) {
            const GLenum depth = GL_DEPTH_STENCIL_ATTACHMENT;
            gl.InvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth);
        }
        if (_samples > 1 && !_onChipMsaa) {
            gl.BindFramebuffer(GL_READ_FRAMEBUFFER, _msaaFbo);
            gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, _resolveFbo);
            gl.BlitFramebuffer(0, 0, _size.x, _size.y, 0, 0, _size.x, _size.y, GL_COLOR_BUFFER_BIT,
                               GL_NEAREST);
            if (_invalidate) {
                const GLenum color = GL_COLOR_ATTACHMENT0;
                gl.InvalidateFramebuffer(GL_READ_FRAMEBUFFER, 1, &color);
            }
        }
        // (On chip, leaving the scene's framebuffer resolves its samples into the frame's texture.)
        gl.BindFramebuffer(GL_FRAMEBUFFER, _resolveFbo);
        DrawOverlay(overlay);
        gl.BindVertexArray(0);
    }

    // Reads the resolved texture, not the window, so it works without a Present. The size is
    // computed in size_t from the first factor on, so a large frame does not overflow int.
    std::optional<Image> ReadFrame() override {
        const Gl& gl = *_gl;
        gl.BindFramebuffer(GL_FRAMEBUFFER, _resolveFbo);
        Image img;
        img.Width = _size.x;
        img.Height = _size.y;
        img.Pixels.resize(static_cast<size_t>(_size.x) * _size.y * 4);
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.ReadPixels(0, 0, _size.x, _size.y, GL_RGBA, GL_UNSIGNED_BYTE, img.Pixels.data());
        // Alpha is every fourth byte, at 3, 7, 11 and so on.
        for (size_t i = 3; i < img.Pixels.size(); i += 4) {
            img.Pixels[i] = 255; // a finished frame is opaque
        }
        // GL returns the bottom row first, so the rows are reversed to put the top row first.
        return img.FlippedVertically();
    }

    // Copies the last rendered image to the window's framebuffer with the full-screen quad. Depth
    // test, blending, culling and scissor are switched off because the frame may have left them on
    // and they could drop or mix pixels.
    void Present() override {
        const Gl& gl = *_gl;
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.Viewport(0, 0, _size.x, _size.y);
        gl.Disable(GL_DEPTH_TEST);
        gl.Disable(GL_BLEND);
        gl.Disable(GL_CULL_FACE);
        gl.Disable(GL_SCISSOR_TEST);
        gl.UseProgram(_present->id);
        // The present shader has a single sampler, so BuildProgram gave it unit 0.
        gl.ActiveTexture(GL_TEXTURE0);
        gl.BindTexture(GL_TEXTURE_2D, _resolveTex);
        gl.BindVertexArray(_quadVao);
        gl.DrawArrays(GL_TRIANGLES, 0, 6);
        gl.BindVertexArray(0);
        // The program and fixed state were changed without going through the cache, so its entries
        // no longer hold.
        _state = {};
    }

private:
    // Values that stay the same for a whole frame, copied from the camera and clock once and sent
    // to each program at its first use.
    struct FrameUniforms {
        glm::mat4 viewProj{1.0f}, view{1.0f};
        glm::vec3 forward{0, 0, 1};
        glm::vec4 time{0.0f};
        glm::vec2 screen{1.0f};
    };
    // What DrawList last made current. Pointers are compared, not contents, so it must be cleared
    // whenever other code changes the program or the fixed state.
    struct StateCache {
        const Shader* shader = nullptr;
        const Material* material = nullptr;
        const GlProgram* program = nullptr;
        bool materialDirty = true;
    };

    bool CreateTargets(std::string* error) {
        const Gl& gl = *_gl;
        gl.GenTextures(1, &_resolveTex);
        gl.BindTexture(GL_TEXTURE_2D, _resolveTex);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _size.x, _size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.GenFramebuffers(1, &_resolveFbo);
        gl.BindFramebuffer(GL_FRAMEBUFFER, _resolveFbo);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _resolveTex, 0);
        if (_samples <= 1) {
            gl.GenRenderbuffers(1, &_depthRb);
            gl.BindRenderbuffer(GL_RENDERBUFFER, _depthRb);
            gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, _size.x, _size.y);
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                       _depthRb);
        }
        if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            if (error) {
                *error = "resolve framebuffer incomplete";
            }
            return false;
        }
        if (_onChipMsaa) {
            gl.GenRenderbuffers(1, &_depthRb);
            gl.BindRenderbuffer(GL_RENDERBUFFER, _depthRb);
            gl.RenderbufferStorageMultisampleEXT(GL_RENDERBUFFER, _samples, GL_DEPTH24_STENCIL8, _size.x,
                                                 _size.y);
            gl.GenFramebuffers(1, &_msaaFbo);
            gl.BindFramebuffer(GL_FRAMEBUFFER, _msaaFbo);
            gl.FramebufferTexture2DMultisampleEXT(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                                  _resolveTex, 0, _samples);
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                       _depthRb);
            if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                if (error) {
                    *error = "multisampled framebuffer incomplete";
                }
                return false;
            }
            _targetBytes = static_cast<int64_t>(_size.x) * _size.y * 4; // the frame's texture alone
        } else if (_samples > 1) {
            gl.GenRenderbuffers(1, &_msaaColorRb);
            gl.BindRenderbuffer(GL_RENDERBUFFER, _msaaColorRb);
            gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, _samples, GL_RGBA8, _size.x, _size.y);
            gl.GenRenderbuffers(1, &_depthRb);
            gl.BindRenderbuffer(GL_RENDERBUFFER, _depthRb);
            gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, _samples, GL_DEPTH24_STENCIL8, _size.x,
                                              _size.y);
            gl.GenFramebuffers(1, &_msaaFbo);
            gl.BindFramebuffer(GL_FRAMEBUFFER, _msaaFbo);
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _msaaColorRb);
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                       _depthRb);
            if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                if (error) {
                    *error = "multisampled framebuffer incomplete";
                }
                return false;
            }
            // Colour and depth-stencil samples, and the resolved texture.
            _targetBytes = static_cast<int64_t>(_size.x) * _size.y * 4 * (2 * _samples + 1);
        } else {
            _targetBytes = static_cast<int64_t>(_size.x) * _size.y * 8; // colour and depth-stencil
        }
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        return true;
    }

    void DestroyTargets() {
        if (!_gl) {
            return;
        }
        const Gl& gl = *_gl;
        GLuint fbos[] = {_msaaFbo, _resolveFbo};
        GLuint rbs[] = {_msaaColorRb, _depthRb};
        gl.DeleteFramebuffers(2, fbos);
        gl.DeleteRenderbuffers(2, rbs);
        gl.DeleteTextures(1, &_resolveTex);
        _msaaFbo = _resolveFbo = _msaaColorRb = _depthRb = _resolveTex = 0;
        _targetBytes = 0;
    }

    // Builds the program and then stores the shader's default values as fallbacks. A default whose
    // name is not an active non-sampler uniform is passed over.
    std::shared_ptr<GlProgram> BuildProgram(const Shader& shader) {
        auto prog = BuildProgram(shader.Name(), shader.VertexSource(), shader.FragmentSource());
        for (const auto& [name, value] : shader.Defaults()) {
            auto it = prog->userUniforms.find(name);
            if (it != prog->userUniforms.end()) {
                it->second.fallback = value;
            }
        }
        return prog;
    }

    // Compiles, links and lists the uniforms. A failure is logged and gives an object with id 0
    // instead of null, so callers can cache it and skip its draws. On success the new program is
    // left in use.
    std::shared_ptr<GlProgram> BuildProgram(const std::string& name, const std::string& vsSrc,
                                            const std::string& fsSrc) {
        const Gl& gl = *_gl;
        auto prog = std::make_shared<GlProgram>();
        prog->gl = _gl.get();
        prog->alive = _gl;
        // Returns 0 after logging the compiler's message. The adapted source is held in a local
        // string because GL reads through the pointer until ShaderSource returns.
        auto compile = [&](GLenum type, const std::string& src) -> GLuint {
            const std::string adapted = gl.AdaptSource(src);
            const char* text = adapted.c_str();
            GLuint s = gl.CreateShader(type);
            gl.ShaderSource(s, 1, &text, nullptr);
            gl.CompileShader(s);
            GLint ok = 0;
            gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
            if (!ok) {
                char logText[2048] = {};
                gl.GetShaderInfoLog(s, sizeof(logText), nullptr, logText);
                _log.Error("[Engine] shader '" + name + "' (" + (type == GL_VERTEX_SHADER ? "vert" : "frag") +
                           ") does not compile: " + logText);
                gl.DeleteShader(s);
                return 0;
            }
            return s;
        };
        // Both stages are compiled before either result is checked, so errors in both show up in
        // the log at once.
        const GLuint vs = compile(GL_VERTEX_SHADER, vsSrc);
        const GLuint fs = compile(GL_FRAGMENT_SHADER, fsSrc);
        if (!vs || !fs) {
            if (vs) {
                gl.DeleteShader(vs);
            }
            if (fs) {
                gl.DeleteShader(fs);
            }
            return prog;
        }
        const GLuint p = gl.CreateProgram();
        gl.AttachShader(p, vs);
        gl.AttachShader(p, fs);
        // Fixed slots let one vertex array serve every program. They take effect at link time, so
        // they have to be set before LinkProgram; names the shader does not use do no harm.
        gl.BindAttribLocation(p, 0, "a_Position");
        gl.BindAttribLocation(p, 1, "a_Normal");
        gl.BindAttribLocation(p, 2, "a_Color");
        gl.BindAttribLocation(p, 3, "a_UV");
        gl.LinkProgram(p);
        // The shader objects are no longer needed whether or not linking worked. GL keeps an
        // attached shader until its program is deleted, so this just marks them.
        gl.DeleteShader(vs);
        gl.DeleteShader(fs);
        GLint ok = 0;
        gl.GetProgramiv(p, GL_LINK_STATUS, &ok);
        if (!ok) {
            char logText[2048] = {};
            gl.GetProgramInfoLog(p, sizeof(logText), nullptr, logText);
            _log.Error("[Engine] shader '" + name + "' does not link: " + logText);
            gl.DeleteProgram(p);
            return prog;
        }
        prog->id = p;
        // Uniform1i below writes to the program in use, so this one has to be current before the
        // samplers get their units.
        gl.UseProgram(p);
        GLint count = 0;
        gl.GetProgramiv(p, GL_ACTIVE_UNIFORMS, &count);
        int unit = 0;
        for (GLint i = 0; i < count; ++i) {
            char uname[256] = {};
            GLsizei len = 0;
            GLint size = 0;
            GLenum type = 0;
            gl.GetActiveUniform(p, static_cast<GLuint>(i), sizeof(uname), &len, &size, &type, uname);
            std::string n(uname, static_cast<size_t>(len));
            // GL reports an array as "name[0]". Cutting at the bracket stores it under the plain
            // name.
            if (const auto br = n.find('['); br != std::string::npos) {
                n.erase(br);
            }
            const GLint loc = gl.GetUniformLocation(p, n.c_str());
            prog->locations[n] = loc;
            // Samplers are tested first, so one named "_MainTex" goes into samplerUnits and not
            // among the value properties. Units count up in the order GL lists the samplers: two
            // of them get 0 and 1.
            if (type == GL_SAMPLER_2D) {
                prog->samplerUnits[n] = unit;
                gl.Uniform1i(loc, unit);
                ++unit;
            } else if (!n.empty() && n[0] == '_') {
                prog->userUniforms[n] = GlProgram::UserUniform{loc, type, glm::vec4(0.0f)};
            }
        }
        prog->uObjectToWorld = prog->Location("u_ObjectToWorld");
        prog->uNormalMatrix = prog->Location("u_NormalMatrix");
        prog->uViewProj = prog->Location("u_ViewProj");
        prog->uView = prog->Location("u_View");
        prog->uCameraForward = prog->Location("u_CameraForward");
        prog->uTime = prog->Location("u_Time");
        prog->uScreenSize = prog->Location("u_ScreenSize");
        prog->uLightDir = prog->Location("u_LightDir");
        return prog;
    }

    // The GPU object this device made for a resource, or null when there is none yet or it belongs to
    // another device or a lost context.
    template <typename GlObject>
    GlObject* OwnGpuObject(const GpuCache& cache) const {
        if (cache.Owner != this || !cache.Object) {
            return nullptr;
        }
        auto* object = static_cast<GlObject*>(cache.Object.get());
        // A new device may be allocated at the address of a destroyed one, so a matching Owner
        // alone proves nothing. The token tells them apart.
        return object->alive.expired() ? nullptr : object;
    }

    // Returns the shader's program, building it on first use. A failed build is cached as well, so
    // bad source is not compiled again for every draw; callers have to check the id.
    GlProgram* ProgramFor(const Shader& shader) {
        GpuCache& cache = shader.Gpu();
        if (!OwnGpuObject<GlProgram>(cache)) {
            cache.Object = BuildProgram(shader);
            cache.Owner = this;
        }
        return static_cast<GlProgram*>(cache.Object.get());
    }

    GLuint TextureId(const Texture* texture) {
        if (!texture) {
            texture = _white.get();
        }
        GpuCache& cache = texture->Gpu();
        const Gl& gl = *_gl;
        if (!OwnGpuObject<GlTexture>(cache)) {
            auto t = std::make_shared<GlTexture>();
            t->gl = _gl.get();
            t->alive = _gl;
            gl.GenTextures(1, &t->id);
            cache.Object = t;
            cache.Owner = this;
            cache.UploadedVersion = 0;
        }
        auto* t = static_cast<GlTexture*>(cache.Object.get());
        if (cache.UploadedVersion != texture->Version()) {
            const TextureOptions o = texture->Options();
            gl.BindTexture(GL_TEXTURE_2D, t->id);
            gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
            gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width(), texture->Height(), 0, GL_RGBA,
                          GL_UNSIGNED_BYTE, texture->Pixels().data());
            const GLint wrap = o.Wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
            const bool linear = o.Filter == TextureFilter::Bilinear;
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
            if (o.Mipmaps) {
                gl.GenerateMipmap(GL_TEXTURE_2D);
                gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                                 linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
            } else {
                gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
            }
            cache.UploadedVersion = texture->Version();
            // A picture from a file is not kept twice: the file is read again if this copy is ever lost.
            texture->ReleasePixels();
        }
        return t->id;
    }

    // Returns the mesh's GL object, creating it on first use and refilling its buffers when the
    // version has changed. The pointer belongs to the mesh's cache. Either step binds the mesh's
    // vertex array and records that in _boundVao, so DrawList does not bind it again.
    GlMesh* MeshFor(const Mesh& mesh) {
        GpuCache& cache = mesh.Gpu();
        const Gl& gl = *_gl;
        if (!OwnGpuObject<GlMesh>(cache)) {
            auto m = std::make_shared<GlMesh>();
            m->gl = _gl.get();
            m->alive = _gl;
            gl.GenVertexArrays(1, &m->vao);
            gl.GenBuffers(1, &m->vbo);
            gl.GenBuffers(1, &m->ibo);
            gl.BindVertexArray(m->vao);
            _boundVao = m->vao;
            gl.BindBuffer(GL_ARRAY_BUFFER, m->vbo);
            // This binding is stored in the vertex array. The upload below relies on that: binding
            // the array also selects the index buffer to fill.
            gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->ibo);
            const GLsizei stride = sizeof(PackedVertex);
            gl.EnableVertexAttribArray(0);
            gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
            gl.EnableVertexAttribArray(1);
            gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                                   reinterpret_cast<void*>(3 * sizeof(float)));
            gl.EnableVertexAttribArray(2);
            gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                                   reinterpret_cast<void*>(6 * sizeof(float)));
            gl.EnableVertexAttribArray(3);
            gl.VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                                   reinterpret_cast<void*>(10 * sizeof(float)));
            cache.Object = m;
            cache.Owner = this;
            cache.UploadedVersion = 0;
        }
        auto* m = static_cast<GlMesh*>(cache.Object.get());
        if (cache.UploadedVersion != mesh.Version()) {
            const MeshData& d = mesh.Data();
            // The scratch vector keeps its capacity between uploads. Positions decide the vertex
            // count; missing normals become straight up, missing colours white and missing uvs
            // zero, so shorter arrays are accepted.
            _vertexScratch.resize(d.Positions.size());
            for (size_t i = 0; i < d.Positions.size(); ++i) {
                const glm::vec3 p = d.Positions[i];
                const glm::vec3 n = i < d.Normals.size() ? d.Normals[i] : glm::vec3(0, 1, 0);
                const glm::vec4 c = i < d.Colors.size() ? d.Colors[i] : glm::vec4(1.0f);
                const glm::vec2 uv = i < d.UVs.size() ? d.UVs[i] : glm::vec2(0.0f);
                _vertexScratch[i] = {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a, uv.x, uv.y};
            }
            const GLenum usage = mesh.Dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
            gl.BindVertexArray(m->vao);
            _boundVao = m->vao;
            gl.BindBuffer(GL_ARRAY_BUFFER, m->vbo);
            gl.BufferData(GL_ARRAY_BUFFER,
                          static_cast<GLsizeiptr>(_vertexScratch.size() * sizeof(PackedVertex)),
                          _vertexScratch.data(), usage);
            // Indices past the vertex count would read outside the buffer; such a mesh draws nothing.
            bool valid = true;
            for (uint32_t idx : d.Indices) {
                if (idx >= d.Positions.size()) {
                    valid = false;
                    break;
                }
            }
            // The width of the uploaded indices and indexType must change together, since
            // DrawElements uses the type to step through the buffer.
            if (mesh.GetIndexFormat() == IndexFormat::UInt16) {
                _index16.assign(d.Indices.begin(), d.Indices.end());
                gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_index16.size() * 2),
                              _index16.data(), usage);
                m->indexType = GL_UNSIGNED_SHORT;
            } else {
                gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.Indices.size() * 4),
                              d.Indices.data(), usage);
                m->indexType = GL_UNSIGNED_INT;
            }
            // Rounded down to whole triangles: 8 indices give 8 / 3 * 3 = 6. The version is stored
            // even for a bad mesh, so it is not checked again until its data changes.
            m->indexCount = valid ? static_cast<GLsizei>(d.Indices.size() / 3 * 3) : 0;
            cache.UploadedVersion = mesh.Version();
        }
        return m;
    }

    // Sets blending, culling and depth for a shader. DrawList calls it on each shader switch, so
    // every branch states its setting in full and relies on nothing the previous shader left.
    void ApplyShaderState(const ShaderState& s) {
        const Gl& gl = *_gl;
        if (s.Blend == BlendMode::Opaque) {
            gl.Disable(GL_BLEND);
        } else {
            gl.Enable(GL_BLEND);
            switch (s.Blend) {
            case BlendMode::Alpha:
                // With a source alpha of 0.25 the colour is 0.25 of the source plus 0.75 of the
                // target. Alpha has its own factors, so coverage adds up and the source alpha is
                // not multiplied by itself.
                gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case BlendMode::Additive:
                // Adds the source colour scaled by its alpha and leaves the target's alpha as it
                // was.
                gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
                break;
            case BlendMode::Premultiplied:
                // The source colour already contains its alpha, so it is added unscaled.
                gl.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case BlendMode::Opaque:
                break;
            }
        }
        if (s.Cull == CullMode::Off) {
            gl.Disable(GL_CULL_FACE);
        } else {
            gl.Enable(GL_CULL_FACE);
            gl.CullFace(s.Cull == CullMode::Back ? GL_BACK : GL_FRONT);
        }
        if (s.ZTest) {
            gl.Enable(GL_DEPTH_TEST);
            // Equal depth passes, so a surface can be drawn again over itself.
            gl.DepthFunc(GL_LEQUAL);
        } else {
            gl.Disable(GL_DEPTH_TEST);
        }
        // GL writes no depth while the depth test is off, so ZWrite has an effect only together
        // with ZTest.
        gl.DepthMask(s.ZWrite ? GL_TRUE : GL_FALSE);
    }

    // Sends as many components as the uniform's type takes, to the program in use. Integers and
    // booleans take x cut towards zero, so 2.7 becomes 2 and 0.5 counts as false. Other types,
    // such as matrices, are left untouched.
    void SetUniform(const GlProgram::UserUniform& u, glm::vec4 v) {
        const Gl& gl = *_gl;
        switch (u.type) {
        case GL_FLOAT:
            gl.Uniform1f(u.location, v.x);
            break;
        case GL_FLOAT_VEC2:
            gl.Uniform2f(u.location, v.x, v.y);
            break;
        case GL_FLOAT_VEC3:
            gl.Uniform3f(u.location, v.x, v.y, v.z);
            break;
        case GL_FLOAT_VEC4:
            gl.Uniform4f(u.location, v.x, v.y, v.z, v.w);
            break;
        case GL_INT:
        case GL_BOOL:
            gl.Uniform1i(u.location, static_cast<GLint>(v.x));
            break;
        default:
            break;
        }
    }

    // Sends one property to the program, which must be in use. Names the program does not have are
    // ignored, so a material may carry more properties than its shader reads.
    void SetProperty(const GlProgram& prog, const MaterialProperty& p) {
        const Gl& gl = *_gl;
        if (p.Kind == PropertyKind::Texture) {
            auto it = prog.samplerUnits.find(p.Name);
            if (it != prog.samplerUnits.end()) {
                // The unit is selected before TextureId runs, because a pending upload binds its
                // texture to the active unit and would otherwise replace another sampler's
                // texture.
                gl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(it->second));
                gl.BindTexture(GL_TEXTURE_2D, TextureId(p.Tex.get()));
            }
            return;
        }
        auto it = prog.userUniforms.find(p.Name);
        if (it != prog.userUniforms.end()) {
            SetUniform(it->second, p.Value);
        }
    }

    // Puts back the material's value (or a neutral one) for a property a block overrode.
    void RestoreProperty(const GlProgram& prog, const Material& mat, const MaterialProperty& overridden) {
        if (const MaterialProperty* own = mat.FindProperty(overridden.Name)) {
            SetProperty(prog, *own);
            return;
        }
        if (overridden.Kind == PropertyKind::Texture) {
            // A copy without a texture makes SetProperty bind white, the same value ApplyMaterial
            // gives an unset sampler.
            MaterialProperty white = overridden;
            white.Tex.reset();
            SetProperty(prog, white);
            return;
        }
        auto it = prog.userUniforms.find(overridden.Name);
        if (it != prog.userUniforms.end()) {
            SetUniform(it->second, it->second.fallback);
        }
    }

    // Sets every sampler and property of the program, first to neutral values and then to the
    // material's, so nothing from an earlier material or block remains. Texture units are shared
    // between programs, which is why this also runs after each shader switch.
    void ApplyMaterial(const GlProgram& prog, const Material& mat) {
        const Gl& gl = *_gl;
        // Unset samplers read white rather than whatever was bound last.
        for (const auto& [name, unit] : prog.samplerUnits) {
            gl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            gl.BindTexture(GL_TEXTURE_2D, TextureId(nullptr));
        }
        // Properties the material leaves out take the shader's defaults, not the previous material's values.
        for (const auto& [name, u] : prog.userUniforms) {
            if (!mat.Has(name)) {
                SetUniform(u, u.fallback);
            }
        }
        for (const MaterialProperty& p : mat.All()) {
            SetProperty(prog, p);
        }
    }

    // Uniform values stay with their program, so one upload per program and frame is enough. The
    // program must already be in use.
    void SetFrameUniforms(GlProgram& prog) {
        if (prog.frameSerial == _frameSerial) {
            return;
        }
        prog.frameSerial = _frameSerial;
        const Gl& gl = *_gl;
        if (prog.uViewProj >= 0) {
            gl.UniformMatrix4fv(prog.uViewProj, 1, GL_FALSE, glm::value_ptr(_frame.viewProj));
        }
        if (prog.uView >= 0) {
            gl.UniformMatrix4fv(prog.uView, 1, GL_FALSE, glm::value_ptr(_frame.view));
        }
        if (prog.uCameraForward >= 0) {
            gl.Uniform3f(prog.uCameraForward, _frame.forward.x, _frame.forward.y, _frame.forward.z);
        }
        if (prog.uTime >= 0) {
            gl.Uniform4f(prog.uTime, _frame.time.x, _frame.time.y, _frame.time.z, _frame.time.w);
        }
        if (prog.uScreenSize >= 0) {
            gl.Uniform2f(prog.uScreenSize, _frame.screen.x, _frame.screen.y);
        }
        if (prog.uLightDir >= 0) {
            // A fixed key light from above, front-left of the isometric view.
            const glm::vec3 l = glm::normalize(glm::vec3(-0.35f, 1.0f, -0.55f));
            gl.Uniform3f(prog.uLightDir, l.x, l.y, l.z);
        }
    }

    // Puts back material values that an earlier renderer's block overrode, unless this item overrides them
    // again anyway; renderers sharing a material and block layout thus send only their own values.
    void RestoreOverrides(const GlProgram& prog, const Material& mat, const PropertyBlock* next) {
        for (auto it = _overridden.begin(); it != _overridden.end();) {
            if (next && next->Has(it->Name)) {
                ++it;
                continue;
            }
            RestoreProperty(prog, mat, *it);
            // The entry is erased after the restore, which still reads its name and kind.
            it = _overridden.erase(it);
        }
    }

    // Uploads the mesh if it changed and draws it with whatever program and state are bound; a mesh with no
    // valid indices draws nothing and counts nothing.
    void DrawMesh(const Mesh& source) {
        GlMesh* mesh = MeshFor(source);
        if (mesh->indexCount <= 0) {
            return;
        }
        const Gl& gl = *_gl;
        if (mesh->vao != _boundVao) {
            gl.BindVertexArray(mesh->vao);
            _boundVao = mesh->vao;
        }
        gl.DrawElements(GL_TRIANGLES, mesh->indexCount, mesh->indexType, nullptr);
        ++_stats.DrawCalls;
        _stats.Triangles += mesh->indexCount / 3;
    }

    // While on, every pixel drawn gets stencil 1: a silhouette never covers its own visible body.
    void MarkStencil(bool on) {
        if (on == _stencilMarking) {
            return;
        }
        const Gl& gl = *_gl;
        _stencilMarking = on;
        if (on) {
            gl.Enable(GL_STENCIL_TEST);
            gl.StencilFunc(GL_ALWAYS, 1, 0xFF);
            gl.StencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        } else {
            gl.Disable(GL_STENCIL_TEST);
        }
    }

    // Draws each see-through item where something nearer hides it (depth test "greater"), once per pixel
    // (stencil 0 becomes 1), never over its own visible pixels (marked 1 in the opaque pass).
    void DrawSilhouettes(const std::vector<DrawItem>& items) {
        if (items.empty() || !_silhouette || !_silhouette->id) {
            return;
        }
        const Gl& gl = *_gl;
        GlProgram& prog = *_silhouette;
        gl.UseProgram(prog.id);
        _state = {};
        _overridden.clear();
        if (prog.uViewProj >= 0) {
            gl.UniformMatrix4fv(prog.uViewProj, 1, GL_FALSE, glm::value_ptr(_frame.viewProj));
        }
        gl.Enable(GL_DEPTH_TEST);
        gl.DepthFunc(GL_GREATER);
        gl.DepthMask(GL_FALSE);
        gl.Disable(GL_CULL_FACE);
        gl.Enable(GL_BLEND);
        gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        gl.Enable(GL_STENCIL_TEST);
        gl.StencilFunc(GL_GREATER, 1, 0xFF);
        gl.StencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        const auto tint = prog.userUniforms.find("_SilhouetteTint");
        const auto unit = prog.samplerUnits.find("_MainTex");
        for (const DrawItem& item : items) {
            const Texture* tex = nullptr;
            float alpha = 1.0f;
            const MaterialProperty* color = item.Block ? item.Block->FindProperty("_Color") : nullptr;
            if (color == nullptr) {
                color = item.Mat->FindProperty("_Color");
            }
            if (color != nullptr && color->Kind != PropertyKind::Texture) {
                alpha = color->Value.a;
            }
            const MaterialProperty* main = item.Block ? item.Block->FindProperty("_MainTex") : nullptr;
            if (main == nullptr) {
                main = item.Mat->FindProperty("_MainTex");
            }
            if (main != nullptr && main->Kind == PropertyKind::Texture) {
                tex = main->Tex.get();
            }
            if (unit != prog.samplerUnits.end()) {
                gl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit->second));
                gl.BindTexture(GL_TEXTURE_2D, TextureId(tex));
            }
            if (tint != prog.userUniforms.end()) {
                Color c = item.SilhouetteTint;
                c.a *= alpha;
                SetUniform(tint->second, c);
            }
            if (prog.uObjectToWorld >= 0) {
                gl.UniformMatrix4fv(prog.uObjectToWorld, 1, GL_FALSE, glm::value_ptr(item.ObjectToWorld));
            }
            DrawMesh(*item.MeshToDraw);
        }
        gl.Disable(GL_STENCIL_TEST);
        gl.DepthFunc(GL_LEQUAL);
    }

    void DrawList(const std::vector<DrawItem>& items) {
        const Gl& gl = *_gl;
        for (const DrawItem& item : items) {
            MarkStencil(item.SeeThrough);
            if (item.Shade != _state.shader) {
                GlProgram* prog = ProgramFor(*item.Shade);
                _state.shader = item.Shade;
                _state.program = prog;
                _state.material = nullptr;
                _overridden.clear();
                if (!prog->id) {
                    continue;
                }
                gl.UseProgram(prog->id);
                ApplyShaderState(item.Shade->State());
                SetFrameUniforms(*prog);
                ++_stats.ShaderSwitches;
            }
            const GlProgram* prog = _state.program;
            if (!prog || !prog->id) {
                continue;
            }
            if (item.Mat != _state.material) {
                ApplyMaterial(*prog, *item.Mat);
                _state.material = item.Mat;
                _overridden.clear();
                ++_stats.MaterialSwitches;
            } else if (!_overridden.empty()) {
                RestoreOverrides(*prog, *item.Mat, item.Block);
            }
            if (item.Block) {
                for (const MaterialProperty& p : item.Block->All()) {
                    SetProperty(*prog, p);
                    const bool known =
                        std::any_of(_overridden.begin(), _overridden.end(),
                                    [&](const MaterialProperty& o) { return o.Name == p.Name; });
                    if (!known) {
                        _overridden.push_back(p);
                    }
                }
            }
            if (prog->uObjectToWorld >= 0) {
                gl.UniformMatrix4fv(prog->uObjectToWorld, 1, GL_FALSE, glm::value_ptr(item.ObjectToWorld));
            }
            if (prog->uNormalMatrix >= 0) {
                const glm::mat3 nm = glm::inverseTranspose(glm::mat3(item.ObjectToWorld));
                gl.UniformMatrix3fv(prog->uNormalMatrix, 1, GL_FALSE, glm::value_ptr(nm));
            }
            DrawMesh(*item.MeshToDraw);
        }
        if (_state.program && _state.program->id && _state.material) {
            RestoreOverrides(*_state.program, *_state.material, nullptr);
        }
    }

    // Uploads the whole batch once and then issues one draw per command, in order, so later
    // commands cover earlier ones. It draws into whichever framebuffer is bound, which RenderFrame
    // has set to the resolved image.
    void DrawOverlay(const OverlayBatch& overlay) {
        if (overlay.Empty()) {
            return;
        }
        const Gl& gl = *_gl;
        gl.Viewport(0, 0, _size.x, _size.y);
        gl.Disable(GL_DEPTH_TEST);
        gl.DepthMask(GL_FALSE);
        gl.Disable(GL_CULL_FACE);
        gl.Enable(GL_BLEND);
        gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        gl.BindVertexArray(_overlayVao);
        gl.BindBuffer(GL_ARRAY_BUFFER, _overlayVbo);
        gl.BufferData(GL_ARRAY_BUFFER,
                      static_cast<GLsizeiptr>(overlay.Vertices().size() * sizeof(OverlayVertex)),
                      overlay.Vertices().data(), GL_STREAM_DRAW);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _overlayIbo);
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(overlay.Indices().size() * 4),
                      overlay.Indices().data(), GL_STREAM_DRAW);
        const GlProgram* current = nullptr;
        for (const OverlayCommand& cmd : overlay.Commands()) {
            GlProgram* prog = _overlayProgram.get();
            // A material with a shader replaces the built-in overlay program; a material without
            // one sends its properties to the built-in program. If the chosen shader failed to
            // build, the command is skipped.
            if (cmd.Mat && cmd.Mat->GetShader()) {
                prog = ProgramFor(*cmd.Mat->GetShader());
                if (!prog->id) {
                    continue;
                }
            }
            if (prog != current) {
                gl.UseProgram(prog->id);
                if (prog->uScreenSize >= 0) {
                    gl.Uniform2f(prog->uScreenSize, static_cast<float>(_size.x), static_cast<float>(_size.y));
                }
                current = prog;
            }
            if (cmd.Mat) {
                ApplyMaterial(*prog, *cmd.Mat);
            }
            // Comes after ApplyMaterial so that the command's own texture wins over the
            // material's. Without a texture the sampler reads white.
            auto unit = prog->samplerUnits.find("_MainTex");
            if (unit != prog->samplerUnits.end()) {
                gl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit->second));
                gl.BindTexture(GL_TEXTURE_2D, TextureId(cmd.Tex.get()));
            }
            if (cmd.Clip) {
                gl.Enable(GL_SCISSOR_TEST);
                // The clip box is in pixels from the bottom left, like the positions. GL rejects
                // negative sizes, so they become 0, which draws nothing.
                gl.Scissor(cmd.Clip->X, cmd.Clip->Y, std::max(cmd.Clip->Width, 0),
                           std::max(cmd.Clip->Height, 0));
            } else {
                gl.Disable(GL_SCISSOR_TEST);
            }
            // The offset is given in bytes and an index takes 4: a FirstIndex of 6 starts at byte
            // 24.
            gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.IndexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<uintptr_t>(cmd.FirstIndex) * 4));
            ++_stats.DrawCalls;
        }
        gl.Disable(GL_SCISSOR_TEST);
        // Program and blend state were changed here without updating the cache.
        _state = {};
    }

    const Log& _log;
    GlDeviceOptions _options;
    std::shared_ptr<const Gl> _gl;
    glm::ivec2 _size{1, 1};
    int _samples = 0;
    bool _onChipMsaa = false; // EXT_multisampled_render_to_texture: samples on chip, resolved on the way out
    int64_t _targetBytes = 0;
    bool _invalidate = false; // glInvalidateFramebuffer usable
    GLuint _msaaFbo = 0, _msaaColorRb = 0, _depthRb = 0, _resolveFbo = 0, _resolveTex = 0;
    GLuint _quadVao = 0, _quadVbo = 0, _overlayVao = 0, _overlayVbo = 0, _overlayIbo = 0;
    std::shared_ptr<GlProgram> _present, _overlayProgram, _silhouette;
    bool _stencilMarking = false; // see-through renderers mark their visible pixels in the opaque pass
    std::shared_ptr<Texture> _white;
    uint64_t _frameSerial = 0;
    FrameUniforms _frame;
    StateCache _state;
    std::vector<MaterialProperty> _overridden; // block values currently in the bound program
    // Must follow every mesh array binding, or DrawList would skip a needed bind.
    GLuint _boundVao = 0;
    std::vector<PackedVertex> _vertexScratch;
    std::vector<uint16_t> _index16;
};

} // namespace

// Returns the device ready for RenderFrame, or null with the reason in error, which may itself be
// null. On failure the half-built device is destroyed here, so the context must still be current.
std::unique_ptr<RenderDevice> CreateGlRenderDevice(Gl::GetProc getProc, glm::ivec2 size,
                                                   GlDeviceOptions options, const Log& log,
                                                   std::string* error) {
    auto device = std::make_unique<GlRenderDevice>(log, options);
    if (!device->Init(getProc, size, error)) {
        return nullptr;
    }
    return device;
}

} // namespace Qiluan::Engine
