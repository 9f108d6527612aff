#include "visuals/TangEffectPrimitives.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Texture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Qiluan::Visuals {

using Engine::Color;

namespace {

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Shared by both textures: white pixels, alpha from a shape function of (u, v) in [−1, 1]².
template <class AlphaOf>
std::vector<uint8_t> ShapePixels(int size, AlphaOf alphaOf) {
    if (size <= 0) {
        return {};
    }
    const float c = (static_cast<float>(size) - 1.0f) * 0.5f;
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4u);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float a = 1.0f;
            if (c > 0.0f) {
                a = Clamp01(alphaOf((static_cast<float>(x) - c) / c, (static_cast<float>(y) - c) / c));
            }
            uint8_t* px = rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(size) + x) * 4u;
            px[0] = px[1] = px[2] = 255;
            px[3] = static_cast<uint8_t>(std::lround(a * 255.0f));
        }
    }
    return rgba;
}

std::shared_ptr<Engine::Texture> MakeTexture(int size, std::vector<uint8_t> rgba, const char* name) {
    if (size <= 0) {
        return nullptr;
    }
    Engine::TextureOptions options;
    options.Wrap = Engine::TextureWrap::Clamp;
    options.Mipmaps = false;
    auto tex = Engine::Texture::FromPixels(size, size, std::move(rgba), options);
    if (tex) {
        tex->Name = name;
    }
    return tex;
}

} // namespace

std::vector<uint8_t> SoftGlowPixels(int size) {
    return ShapePixels(size, [](float u, float v) {
        const float d = Clamp01(1.0f - std::sqrt(u * u + v * v));
        return d * d * d;
    });
}

std::vector<uint8_t> LotusRingPixels(int size) {
    return ShapePixels(size, [](float u, float v) {
        const float r = std::sqrt(u * u + v * v);
        const float theta = std::atan2(v, u);
        const float ringR = 0.76f + 0.045f * std::cos(8.0f * theta);
        const float outer = std::exp(-std::pow((r - ringR) / 0.075f, 2.0f));
        const float inner = 0.45f * std::exp(-std::pow((r - 0.5f) / 0.055f, 2.0f));
        const float g = Clamp01(outer + inner);
        const float h = Clamp01(6.0f * (1.0f - r));
        return g * h;
    });
}

std::shared_ptr<Engine::Texture> CreateSoftGlowTexture(int size) {
    return MakeTexture(size, SoftGlowPixels(size), "SoftGlow");
}

std::shared_ptr<Engine::Texture> CreateLotusRingTexture(int size) {
    return MakeTexture(size, LotusRingPixels(size), "LotusRing");
}

void ApplyEffectColor(Engine::Renderer* renderer, Color color) {
    if (renderer != nullptr) {
        renderer->GetPropertyBlock().SetColor("_Color", color);
    }
}

// ---- The clock ----

void TimedEffectFx::Start(Engine::Renderer* renderer, float duration, Color color) {
    _renderer = renderer;
    _duration = std::max(_minDuration, duration);
    _t = 0.0f;
    Tint(color);
}

float TimedEffectFx::Advance(float dt) {
    _t += dt;
    return Clamp01(_t / _duration);
}

void TimedEffectFx::Tint(Color color) {
    ApplyEffectColor(_renderer.Get(), color);
}

void TimedEffectFx::EndIfDone(float progress) {
    if (progress >= 1.0f) {
        GetScene().Destroy(Owner());
    }
}

// ---- Lotus ring ----

void LotusRingFx::Init(Engine::Renderer* renderer, float startScale, float endScale, float duration,
                       Color color, float spinSpeed) {
    _startScale = startScale;
    _endScale = endScale;
    _baseColor = color;
    _spinSpeed = spinSpeed;
    GetTransform().SetLocalScale(glm::vec3(startScale));
    Start(renderer, duration, color);
}

void LotusRingFx::Update(float dt) {
    const float p = Advance(dt);
    const float q = 1.0f - p;
    const float e = Clamp01(1.0f - q * q);
    Engine::Transform& t = GetTransform();
    t.SetLocalScale(glm::vec3(_startScale + (_endScale - _startScale) * e));
    t.SetLocalRotation(t.LocalRotation() * glm::angleAxis(glm::radians(_spinSpeed * dt), glm::vec3(0, 0, 1)));
    Color c = _baseColor;
    c.a = q * (1.0f - 0.4f * p) * _baseColor.a;
    Tint(c);
    EndIfDone(p);
}

// ---- Light pillar ----

void LightPillarFx::Init(Engine::Renderer* renderer, Color color, float duration, float maxHalfHeight) {
    _color = color;
    _maxHalfH = maxHalfHeight;
    _basePos = GetTransform().Position();
    Start(renderer, duration, {color.r, color.g, color.b, 0.55f});
}

void LightPillarFx::Update(float dt) {
    const float p = Advance(dt);
    const float s = p * p * (3.0f - 2.0f * p);
    Engine::Transform& t = GetTransform();
    const float width = 0.46f - 0.4f * p;
    t.SetLocalScale({width, 0.45f * _maxHalfH + 0.55f * _maxHalfH * s, width});
    t.SetPosition(_basePos + glm::vec3(0.0f, 0.85f * p, 0.0f));
    const float alpha =
        (1.0f - p) * std::sin(std::min(1.0f, 3.0f * p) * std::numbers::pi_v<float> * 0.5f) * 0.58f;
    Tint({_color.r, _color.g, _color.b, alpha});
    EndIfDone(p);
}

// ---- Rising mote ----

void RisingMoteFx::Init(Engine::Renderer* renderer, glm::vec3 start, glm::vec3 drift, float duration,
                        Color color, float size) {
    _start = start;
    _drift = drift;
    _color = color;
    _size = size;
    GetTransform().SetLocalScale(glm::vec3(size));
    FaceCamera();
    Start(renderer, duration, color);
}

void RisingMoteFx::FaceCamera() {
    if (Engine::Camera* cam = GetScene().MainCamera()) {
        GetTransform().SetRotation(cam->GetTransform().Rotation());
    }
}

void RisingMoteFx::Update(float dt) {
    const float p = Advance(dt);
    const float q = 1.0f - p;
    const float e = 1.0f - q * q;
    Engine::Transform& t = GetTransform();
    t.SetPosition(_start + _drift * e);
    FaceCamera();
    t.SetLocalScale(glm::vec3(std::max(MinScale, _size * std::sin(std::numbers::pi_v<float> * p))));
    Tint({_color.r, _color.g, _color.b, q * _color.a});
    EndIfDone(p);
}

// ---- Golden ripple ----

void RippleFadeOut::Initialize(Engine::Renderer* renderer, Color color) {
    _renderer = renderer;
    _startCol = color;
    _t = 0.0f;
    ApplyEffectColor(_renderer.Get(), color);
}

void RippleFadeOut::Update(float dt) {
    _t += dt * Speed;
    const float w = 0.25f + 1.1f * Clamp01(_t);
    GetTransform().SetLocalScale({w, 0.012f, w});
    ApplyEffectColor(_renderer.Get(),
                     {_startCol.r, _startCol.g, _startCol.b, _startCol.a * Clamp01(1.0f - _t)});
    if (_t >= 1.0f) {
        GetScene().Destroy(Owner());
    }
}

} // namespace Qiluan::Visuals
