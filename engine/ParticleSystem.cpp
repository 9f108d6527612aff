#include "engine/ParticleSystem.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Qiluan::Engine {

void ParticleSystem::Awake() {
    if (Main.PlayOnAwake) {
        _playing = true;
    }
}

void ParticleSystem::Play() {
    // Calling Play on a running system does not restart its cycle or lose the fraction of a
    // particle already accumulated.
    if (!_playing) {
        _cycleTime = 0.0f;
        _emitAccumulator = 0.0f;
    }
    _playing = true;
}

void ParticleSystem::Stop(bool clear) {
    _playing = false;
    if (clear) {
        _particles.clear();
    }
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) {
        EmitOne();
    }
}

void ParticleSystem::EmitOne() {
    if (static_cast<int>(_particles.size()) >= Main.MaxParticles) {
        return;
    }
    if (_particles.capacity() < static_cast<size_t>(Main.MaxParticles)) {
        _particles.reserve(static_cast<size_t>(Main.MaxParticles)); // one allocation for the emitter's life
    }
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    glm::vec3 pos(0.0f);
    glm::vec3 dir(0.0f, 0.0f, 1.0f);
    if (Shape.Enabled) {
        if (Shape.Shape == EmitterShape::Sphere) {
            glm::vec3 p;
            do {
                p = {unit(_rng), unit(_rng), unit(_rng)};
            } while (glm::dot(p, p) > 1.0f);
            pos = p * Shape.Radius;
            const float len = glm::length(p);
            if (len > 1e-5f) {
                dir = p / len;
            }
        } else {
            pos = glm::vec3(unit(_rng), unit(_rng), unit(_rng)) * 0.5f * Shape.BoxScale;
        }
    }
    Particle p;
    p.Velocity = dir * Main.StartSpeed.Sample(_rng);
    p.Lifetime = std::max(Main.StartLifetime.Sample(_rng), 1e-4f);
    p.StartSize = Main.StartSize.Sample(_rng);
    p.StartColor = Main.StartColor.Sample(_rng);
    if (VelocityOverLifetime.Enabled) {
        p.LifetimeVelocity = {VelocityOverLifetime.X.Sample(_rng), VelocityOverLifetime.Y.Sample(_rng),
                              VelocityOverLifetime.Z.Sample(_rng)};
    }
    p.Position = pos;
    if (Main.Space == SimulationSpace::World) {
        const Transform& t = GetTransform();
        p.Position = t.TransformPoint(pos);
        const glm::quat rot = t.Rotation();
        p.Velocity = rot * p.Velocity;
        p.LifetimeVelocity = rot * p.LifetimeVelocity;
    }
    _particles.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt < 0.0f) {
        return;
    }
    for (Particle& p : _particles) {
        p.Age += dt;
        p.Position += (p.Velocity + p.LifetimeVelocity) * dt;
    }
    // Removal comes before emission, so expired particles free room under MaxParticles, and new
    // ones start at age 0 without being moved this step.
    std::erase_if(_particles, [](const Particle& p) { return p.Age >= p.Lifetime; });

    // Checked after the movement above, so particles already alive finish their lives once
    // emission has stopped.
    if (!_playing) {
        return;
    }
    float emitTime = dt;
    if (!Main.Looping) {
        // Emits only for the part of the step inside the cycle: with Duration 5, 4.9 elapsed and a
        // step of 0.3, emission covers 0.1 seconds.
        emitTime = std::max(0.0f, std::min(dt, Main.Duration - _cycleTime));
    }
    _cycleTime += dt;
    if (Emission.Enabled && Emission.RateOverTime > 0.0f) {
        _emitAccumulator += Emission.RateOverTime * emitTime;
        // The small tolerance lets a sum that rounds to just under 1 still emit on time. The
        // remainder carries over to the next step: at 10 per second, a step of 0.25 adds 2.5,
        // giving two particles and leaving 0.5.
        while (_emitAccumulator >= 1.0f - 1e-4f) {
            _emitAccumulator -= 1.0f;
            EmitOne();
        }
    }
    // The guard on Duration avoids an fmod by zero, which would turn the cycle time into NaN.
    if (Main.Looping && Main.Duration > 0.0f) {
        _cycleTime = std::fmod(_cycleTime, Main.Duration);
    } else if (!Main.Looping && _cycleTime >= Main.Duration) {
        _playing = false;
    }
}

Color ParticleSystem::ParticleColor(const Particle& p) const {
    Color c = p.StartColor;
    if (ColorOverLifetime.Enabled) {
        c *= ColorOverLifetime.Color.Evaluate(std::clamp(p.Age / p.Lifetime, 0.0f, 1.0f));
    }
    return c;
}

float ParticleSystem::ParticleSize(const Particle& p) const {
    float s = p.StartSize;
    if (SizeOverLifetime.Enabled) {
        s *= SizeOverLifetime.Size.Evaluate(std::clamp(p.Age / p.Lifetime, 0.0f, 1.0f));
    }
    return s;
}

bool ParticleSystem::Prepare(const Camera& camera, DrawSource& out) {
    if (_particles.empty()) {
        return false;
    }
    const Transform& cam = camera.GetTransform();
    const glm::quat camRot = cam.Rotation();
    const glm::vec3 right = camRot * glm::vec3(1, 0, 0);
    const glm::vec3 up = camRot * glm::vec3(0, 1, 0);
    const glm::vec3 fwd = camRot * glm::vec3(0, 0, 1);
    const bool local = Main.Space == SimulationSpace::Local;
    const glm::mat4 toWorld = local ? GetTransform().LocalToWorld() : glm::mat4(1.0f);

    // Far particles first so alpha blending within the system comes out right.
    const size_t n = _particles.size();
    _world.resize(n);
    _order.resize(n);
    for (size_t i = 0; i < n; ++i) {
        _world[i] =
            local ? glm::vec3(toWorld * glm::vec4(_particles[i].Position, 1.0f)) : _particles[i].Position;
    }
    std::iota(_order.begin(), _order.end(), uint32_t{0});
    std::sort(_order.begin(), _order.end(),
              [&](uint32_t a, uint32_t b) { return glm::dot(_world[a], fwd) > glm::dot(_world[b], fwd); });

    MeshData& m = _scratch;
    if (m.Positions.capacity() == 0) {
        // Room for a full emitter from the start: the buffers never grow once made.
        const size_t quads = static_cast<size_t>(std::max(Main.MaxParticles, 1));
        m.Positions.reserve(quads * 4);
        m.Normals.reserve(quads * 4);
        m.Colors.reserve(quads * 4);
        m.UVs.reserve(quads * 4);
        m.Indices.reserve(quads * 6);
        _world.reserve(quads);
        _order.reserve(quads);
    }
    m.Name = "Particles";
    m.Positions.clear();
    m.Normals.clear();
    m.Colors.clear();
    m.UVs.clear();
    m.Indices.clear();
    for (uint32_t i : _order) {
        const Particle& p = _particles[i];
        const float h = 0.5f * ParticleSize(p);
        const Color c = ParticleColor(p);
        const glm::vec3 centre = _world[i];
        const uint32_t base = static_cast<uint32_t>(m.Positions.size());
        m.Positions.push_back(centre - right * h - up * h);
        m.Positions.push_back(centre - right * h + up * h);
        m.Positions.push_back(centre + right * h + up * h);
        m.Positions.push_back(centre + right * h - up * h);
        m.UVs.insert(m.UVs.end(), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        m.Normals.insert(m.Normals.end(), 4, -fwd);
        m.Colors.insert(m.Colors.end(), 4, c);
        // bottom-left, top-left, top-right is clockwise as the camera sees it
        m.Indices.insert(m.Indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    if (!_mesh) {
        _mesh = Mesh::Create(MeshData{});
        _mesh->Dynamic = true;
    }
    _mesh->SwapData(m);
    out.MeshToDraw = _mesh.get();
    out.ObjectToWorld = glm::mat4(1.0f);
    return true;
}

} // namespace Qiluan::Engine
