// CPU particle emitter drawn as camera-facing textured quads (material's _MainTex tinted per particle).
#pragma once

#include "engine/Curves.h"
#include "engine/Mesh.h"
#include "engine/Renderer.h"

#include <random>
#include <vector>

namespace Qiluan::Engine {

enum class SimulationSpace { Local, World };
enum class EmitterShape { Sphere, Box };

struct Particle {
    glm::vec3 Position{0.0f};         // in the simulation space
    glm::vec3 Velocity{0.0f};         // start velocity (simulation space)
    glm::vec3 LifetimeVelocity{0.0f}; // added every step from the velocity-over-lifetime ranges
    Color StartColor{1.0f};
    float StartSize = 1.0f;
    float Lifetime = 1.0f;
    float Age = 0.0f;
};

class ParticleSystem : public Renderer {
public:
    struct MainModule {
        bool Looping = true;
        float Duration = 5.0f; // one emission cycle; a non-looping system stops emitting after it
        MinMax StartLifetime{5.0f};
        MinMax StartSpeed{5.0f};
        MinMax StartSize{1.0f};
        MinMaxColor StartColor{};
        int MaxParticles = 1000;
        SimulationSpace Space = SimulationSpace::Local;
        bool PlayOnAwake = true;
    };
    struct EmissionModule {
        bool Enabled = true;
        float RateOverTime = 10.0f; // particles per second
    };
    struct ShapeModule {
        bool Enabled = true;
        EmitterShape Shape = EmitterShape::Sphere;
        float Radius = 1.0f;      // sphere: points inside, start direction outwards
        glm::vec3 BoxScale{1.0f}; // box: points inside, start direction +z
    };
    struct VelocityOverLifetimeModule {
        bool Enabled = false;
        MinMax X{0.0f}, Y{0.0f}, Z{0.0f}; // sampled once per particle, in the simulation space
    };
    struct SizeOverLifetimeModule {
        bool Enabled = false;
        Curve Size;
    };
    struct ColorOverLifetimeModule {
        bool Enabled = false;
        Gradient Color;
    };

    MainModule Main;
    EmissionModule Emission;
    ShapeModule Shape;
    VelocityOverLifetimeModule VelocityOverLifetime;
    SizeOverLifetimeModule SizeOverLifetime;
    ColorOverLifetimeModule ColorOverLifetime;

    void Awake() override;
    void Update(float deltaTime) override { Simulate(deltaTime); }

    void Play();
    void Stop(bool clear = false); // stops emitting; existing particles live on unless `clear`
    void Clear() { _particles.clear(); }
    bool IsPlaying() const { return _playing; }
    // Emits `count` particles now (ignores the emission module, honours MaxParticles).
    void Emit(int count);
    // Advances ages, moves particles and emits by rate; Update calls this with the frame's delta.
    void Simulate(float deltaTime);
    void SetSeed(uint32_t seed) { _rng.seed(seed); }

    size_t ParticleCount() const { return _particles.size(); }
    const std::vector<Particle>& Particles() const { return _particles; }
    // Current colour and size of a particle (start values through the over-lifetime modules).
    Color ParticleColor(const Particle& p) const;
    float ParticleSize(const Particle& p) const;

    bool Prepare(const Camera& camera, DrawSource& out) override;

private:
    void EmitOne();
    std::vector<Particle> _particles;
    std::mt19937 _rng{12345u};
    std::shared_ptr<Mesh> _mesh;
    // Per-frame scratch kept between frames, so a warm emitter builds its quads without allocating.
    std::vector<glm::vec3> _world;
    std::vector<uint32_t> _order;
    MeshData _scratch;
    float _emitAccumulator = 0.0f;
    float _cycleTime = 0.0f;
    bool _playing = false;
};

} // namespace Qiluan::Engine
