// Shared helpers of the services suite: a temporary data dir, a log that keeps its warnings, and a small
// chapter list shaped like the catalog (a tutorial and five main chapters).
#pragma once

#include "engine/Log.h"
#include "services/Leaderboards.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Qiluan::Services::Testing {

using TestSupport::TempDir;

struct CapturedLog {
    Engine::Log log{Engine::LogLevel::Info};
    std::vector<std::string> warnings;
    CapturedLog() {
        log.SetSink([this](Engine::LogLevel level, std::string_view m) {
            if (level >= Engine::LogLevel::Warning) {
                warnings.emplace_back(m);
            }
        });
    }
    std::string All() const {
        std::string s;
        for (const auto& w : warnings) {
            s += w + "\n";
        }
        return s;
    }
};

inline void WriteFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary | std::ios::ate);
    std::string bytes(in ? static_cast<size_t>(in.tellg()) : 0, '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Files in `dir` whose name starts with `prefix` (the set-aside copies of a damaged file).
inline std::vector<std::filesystem::path> FilesStartingWith(const std::filesystem::path& dir,
                                                            const std::string& prefix) {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().filename().string().rfind(prefix, 0) == 0) {
            out.push_back(e.path());
        }
    }
    return out;
}

inline ChapterList SixChapters() {
    const char* ids[] = {"L0_TutorialPenglai", "L1_A", "L2_B", "L3_C", "L4_D", "L5_TaijiPalace"};
    ChapterList levels;
    for (int i = 0; i < 6; ++i) {
        Core::LevelDefinition d;
        d.Index = i;
        d.Id = ids[i];
        d.IsTutorial = i == 0;
        d.ChapterNumber = i == 0 ? "序章" : "第" + std::to_string(i) + "回";
        d.Title = "T" + std::to_string(i);
        levels.push_back(std::move(d));
    }
    return levels;
}

} // namespace Qiluan::Services::Testing
