/*
 * Drives particle systems with fixed time steps or direct Emit calls, then reads the live
 * particles back. Emission counts, the particle cap, lifetimes, simulation space and the bounds of
 * random values are covered. Settings are written to the system's modules before the first
 * Simulate or Emit, because particles take their values at birth. The last test checks Gradient
 * and Curve on their own, without a scene.
 */
#include "TestSupport.h"

#include "engine/ParticleSystem.h"

using namespace Qiluan::Engine;

// Holds one scene in which a test can make several independent systems. Time is declared before
// the scene because members are built in that order and the scene is constructed from it.
class ParticleTest : public ::testing::Test {
protected:
    ParticleSystem& Make() {
        GameObject& o = scene.CreateObject("ps");
        ParticleSystem& ps = o.AddComponent<ParticleSystem>();
        // A fixed seed makes the random draws the same on every run.
        ps.SetSeed(1);
        return ps;
    }
    // Steps the system by hand, so simulated time is exactly frames × dt and does not depend on
    // the clock.
    void Run(ParticleSystem& ps, int frames, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i) {
            ps.Simulate(dt);
        }
    }
    Time time;
    Scene scene{time};
};

TEST_F(ParticleTest, EmissionRateGivesTheExpectedCount) {
    struct Case {
        float Rate;
        int Frames;
        size_t Expected;
    };
    // Lifetimes are long so nothing dies during the run.
    const Case cases[] = {{8.0f, 60, 8}, {26.0f, 60, 26}, {7.0f, 30, 3}, {0.0f, 60, 0}};
    // The count is rate × seconds with the unfinished fraction not emitted: 7 per second over 30
    // frames is 3.5, which gives 3 particles. A new system per case keeps leftovers out of the
    // next count.
    for (const Case& c : cases) {
        ParticleSystem& ps = Make();
        ps.Main.StartLifetime = 100.0f;
        ps.Emission.RateOverTime = c.Rate;
        Run(ps, c.Frames);
        EXPECT_EQ(ps.ParticleCount(), c.Expected) << "rate " << c.Rate;
    }
}

TEST_F(ParticleTest, MaxParticlesCapsTheCountAndLifetimesEndParticles) {
    ParticleSystem& ps = Make();
    ps.Main.MaxParticles = 75;
    ps.Main.StartLifetime = MinMax(0.55f, 1.05f);
    ps.Emission.RateOverTime = 1000.0f;
    // Half a second at 1000 per second would give 500 particles, so the cap of 75 decides. The
    // shortest lifetime is 0.55 s, so none has expired yet.
    Run(ps, 30);
    EXPECT_EQ(ps.ParticleCount(), 75u);
    for (const Particle& p : ps.Particles()) {
        EXPECT_GE(p.Lifetime, 0.55f);
        EXPECT_LE(p.Lifetime, 1.05f);
        EXPECT_LT(p.Age, p.Lifetime);
    }
    // Stop ends emission but leaves the living particles to age out; otherwise new ones would keep
    // refilling the count.
    ps.Stop();
    Run(ps, 66); // 1.1 s: longer than the longest lifetime
    EXPECT_EQ(ps.ParticleCount(), 0u);
}

TEST_F(ParticleTest, NonLoopingSystemStopsEmittingAfterItsDuration) {
    ParticleSystem& ps = Make();
    ps.Main.Looping = false;
    ps.Main.Duration = 0.5f;
    ps.Main.StartLifetime = 100.0f;
    ps.Emission.RateOverTime = 10.0f;
    // Two seconds are simulated, but only the first 0.5 s emits: 10 × 0.5 = 5. The long lifetime
    // keeps those five alive to be counted.
    Run(ps, 120);
    EXPECT_EQ(ps.ParticleCount(), 5u);
    EXPECT_FALSE(ps.IsPlaying());
}

TEST_F(ParticleTest, WorldSpaceParticlesStayBehindWhenTheEmitterMoves) {
    ParticleSystem& world = Make();
    ParticleSystem& local = Make();
    for (ParticleSystem* ps : {&world, &local}) {
        ps->Main.StartSpeed = 0.0f;
        ps->Main.StartLifetime = 10.0f;
        // With no automatic emission, no speed and no shape offset, each particle comes from Emit
        // and starts exactly at the emitter.
        ps->Emission.RateOverTime = 0.0f;
        ps->Shape.Enabled = false;
    }
    world.Main.Space = SimulationSpace::World;
    // Only the world-space emitter is moved before the birth, so its particle records x = 5. The
    // later move to 9 must change neither stored value.
    world.GetTransform().SetLocalPosition({5, 0, 0});
    world.Emit(1);
    local.Emit(1);
    world.GetTransform().SetLocalPosition({9, 0, 0});
    local.GetTransform().SetLocalPosition({9, 0, 0});
    EXPECT_FLOAT_EQ(world.Particles()[0].Position.x, 5.0f); // stored in world space, where it was born
    EXPECT_FLOAT_EQ(local.Particles()[0].Position.x, 0.0f); // stored relative to the emitter
}

TEST_F(ParticleTest, ShapesAndVelocityRangesHoldTheirBounds) {
    ParticleSystem& ps = Make();
    ps.Shape.Shape = EmitterShape::Box;
    // BoxScale is the full edge length, so positions reach half of it either way: 7 in x and 2 in
    // z.
    ps.Shape.BoxScale = {14, 14, 4};
    ps.Main.StartSpeed = 0.0f;
    ps.Main.StartLifetime = 9.0f;
    ps.VelocityOverLifetime.Enabled = true;
    ps.VelocityOverLifetime.X = MinMax(-0.12f, 0.18f);
    ps.VelocityOverLifetime.Y = MinMax(0.28f, 0.55f);
    ps.VelocityOverLifetime.Z = MinMax(-0.04f, 0.04f);
    // Nothing is simulated afterwards, so the values read are those given at birth.
    ps.Emit(200);
    for (const Particle& p : ps.Particles()) {
        EXPECT_LE(std::abs(p.Position.x), 7.0f);
        EXPECT_LE(std::abs(p.Position.z), 2.0f);
        EXPECT_GE(p.LifetimeVelocity.y, 0.28f);
        EXPECT_LE(p.LifetimeVelocity.y, 0.55f);
    }
    ParticleSystem& sphere = Make();
    sphere.Shape.Radius = 0.5f;
    sphere.Emit(200);
    for (const Particle& p : sphere.Particles()) {
        EXPECT_LE(glm::length(p.Position), 0.5f + 1e-5f);
    }
}

TEST(Curves, GradientAndCurveEvaluateBetweenKeys) {
    Gradient g;
    g.ColorKeys = {{glm::vec3(1, 1, 1), 0.0f}, {glm::vec3(1, 0.88f, 0.55f), 1.0f}};
    g.AlphaKeys = {{0.0f, 0.0f}, {0.85f, 0.25f}, {0.65f, 0.75f}, {0.0f, 1.0f}};
    EXPECT_FLOAT_EQ(g.Evaluate(0.0f).a, 0.0f);
    EXPECT_FLOAT_EQ(g.Evaluate(0.25f).a, 0.85f);
    // Halfway between the alpha keys 0.85 at 0.25 and 0.65 at 0.75 lies 0.75. Blue goes from 1 to
    // 0.55 over the whole range, so its middle is 0.775.
    EXPECT_NEAR(g.Evaluate(0.5f).a, 0.75f, 1e-5f);
    EXPECT_NEAR(g.Evaluate(0.5f).b, 0.775f, 1e-5f);
    // Times past the last key keep the last key's value.
    EXPECT_FLOAT_EQ(g.Evaluate(2.0f).a, 0.0f);

    const Curve c = Curve::EaseInOut(0.9f, 0.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(0.0f), 0.9f);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 0.45f);
    EXPECT_LT(c.Evaluate(0.1f), 0.9f);
    // A straight line would already be down to 0.81 at 0.1; the eased curve must still be above
    // that.
    EXPECT_GT(c.Evaluate(0.1f), 0.9f - 0.09f); // eases in: slower than linear at the start
    EXPECT_FLOAT_EQ(c.Evaluate(1.0f), 0.0f);
}
