// Shared helpers of the engine suites: a headless engine on a temporary data directory.
#pragma once

#include "engine/Engine.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Qiluan::Engine::Testing {

using TestSupport::TempDir;

inline EngineConfig HeadlessConfig(const std::filesystem::path& dataDir = {}) {
    EngineConfig c;
    c.DataDir = dataDir;
    c.ResourceRoots = {QILUAN_TEST_RESOURCE_DIR};
    c.LogThreshold = LogLevel::Silent;
    return c;
}

// One frame of scene phases with a fixed delta, as the app loop runs them.
inline void StepFrame(Engine& engine, double dt = 1.0 / 60.0) {
    engine.GetTime().Advance(dt);
    engine.GetInput().BeginFrame();
    engine.RunScenePhases();
}

inline void ExpectVecNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

} // namespace Qiluan::Engine::Testing
