// The self-running pieces every one-shot effect is built from: a spinning lotus ring, a rising column of
// light, a camera-facing mote and the golden ripple. Each animates from its own clock, tints its renderer
// through a per-renderer "_Color" override (so all of them share two materials) and destroys its scene
// object when its time is up, so whoever spawns one never has to track it.
#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Qiluan::Engine {
class Texture;
}

namespace Qiluan::Visuals {

// White textures whose shape is carried by alpha only; square, clamped, no mip levels.
// Soft glow: alpha (1 − r)³ from the centre to a transparent rim.
std::shared_ptr<Engine::Texture> CreateSoftGlowTexture(int size);
// Lotus ring: an eight-petalled outer band near r = 0.76 and a faint inner band at r = 0.5.
std::shared_ptr<Engine::Texture> CreateLotusRingTexture(int size);
// The same images as pixels (RGBA8, row 0 = v 0), for the textures and the tests.
std::vector<uint8_t> SoftGlowPixels(int size);
std::vector<uint8_t> LotusRingPixels(int size);

// Writes the tint into the renderer's own override block (no allocation once the slot exists).
void ApplyEffectColor(Engine::Renderer* renderer, Engine::Color color);

// The clock of a piece that runs for a set time: the renderer it tints, how far along it is, and the end of
// its scene object once the time is up.
class TimedEffectFx : public Engine::Component {
public:
    float Elapsed() const { return _t; }
    float Duration() const { return _duration; }

protected:
    explicit TimedEffectFx(float minDuration) : _minDuration(minDuration), _duration(minDuration) {}
    // Starts the clock over `duration` (at least the piece's minimum) on `renderer`, tinted `color`.
    void Start(Engine::Renderer* renderer, float duration, Engine::Color color);
    // Advances the clock by `deltaTime`: how far along the piece is now, 0 to 1.
    float Advance(float deltaTime);
    void Tint(Engine::Color color);
    // Destroys the scene object once `progress` has reached 1.
    void EndIfDone(float progress);

private:
    Engine::ComponentRef<Engine::Renderer> _renderer;
    float _minDuration;
    float _duration;
    float _t = 0.0f;
};

// A flat ring that widens with a quadratic ease-out, spins in its plane and fades.
class LotusRingFx : public TimedEffectFx {
public:
    static constexpr float MinDuration = 0.1f;
    LotusRingFx() : TimedEffectFx(MinDuration) {}
    void Init(Engine::Renderer* renderer, float startScale, float endScale, float duration,
              Engine::Color color, float spinSpeed);
    void Update(float deltaTime) override;

private:
    float _startScale = 1.0f;
    float _endScale = 1.0f;
    float _spinSpeed = 0.0f;
    Engine::Color _baseColor{1.0f};
};

// A vertical column that thins, grows towards its largest half-height, drifts up and fades.
class LightPillarFx : public TimedEffectFx {
public:
    static constexpr float MinDuration = 0.2f;
    LightPillarFx() : TimedEffectFx(MinDuration) {}
    void Init(Engine::Renderer* renderer, Engine::Color color, float duration, float maxHalfHeight);
    void Update(float deltaTime) override;

private:
    Engine::Color _color{1.0f};
    float _maxHalfH = 1.0f;
    glm::vec3 _basePos{0.0f};
};

// A small glowing quad that eases along its drift, faces the camera, swells and shrinks back.
class RisingMoteFx : public TimedEffectFx {
public:
    static constexpr float MinDuration = 0.15f;
    static constexpr float MinScale = 0.005f; // never zero: a zero scale makes a degenerate matrix
    RisingMoteFx() : TimedEffectFx(MinDuration) {}
    void Init(Engine::Renderer* renderer, glm::vec3 start, glm::vec3 drift, float duration,
              Engine::Color color, float size);
    void Update(float deltaTime) override;
    Engine::Color BaseColor() const { return _color; }

private:
    void FaceCamera();
    glm::vec3 _start{0.0f};
    glm::vec3 _drift{0.0f};
    float _size = 0.1f;
    Engine::Color _color{1.0f};
};

// The flat golden ripple left at an optical crossing and at the goal: widens and fades in about 0.45 s.
class RippleFadeOut : public Engine::Component {
public:
    static constexpr float Speed = 2.2f;
    void Initialize(Engine::Renderer* renderer, Engine::Color color);
    void Update(float deltaTime) override;

private:
    float _t = 0.0f;
    Engine::ComponentRef<Engine::Renderer> _renderer;
    Engine::Color _startCol{1.0f};
};

} // namespace Qiluan::Visuals
