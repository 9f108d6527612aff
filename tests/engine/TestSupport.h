// Shared helpers of the engine suites: a headless engine on a temporary data directory.
#pragma once

#include "engine/Engine.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Qiluan::Engine::Testing {

using TestSupport::TempDir;

// How many temporary files of a durable write of `file` ("<file>.tmp-...") are lying beside it.
inline size_t TemporariesOf(const std::filesystem::path& file) {
    size_t n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(file.parent_path(), ec)) {
        if (e.path().filename().string().rfind(file.filename().string() + ".tmp", 0) == 0) {
            ++n;
        }
    }
    return n;
}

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
