// The attempt a player left mid-chapter: which chapter, its packed state, the move count and the hint steps
// still granted. Written whole after every accepted move, on going to the background and on quit, so that
// a player who comes back (even after the phone ended the app unseen) finds the chapter where they left it.
#pragma once

#include "core/LevelDefinition.h"
#include "core/PuzzleState.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Qiluan::Engine {
class Log;
}

namespace Qiluan::Gameplay {

struct ResumeRecord {
    std::string ChapterId;
    Core::PuzzleState State{};
    int MoveCount = 0;
    int HintSteps = 0;

    friend bool operator==(const ResumeRecord&, const ResumeRecord&) = default;
};

inline constexpr const char* ResumeFileName = "qiluan_resume.txt";
// A record is a few dozen bytes; anything much larger is not one.
inline constexpr size_t MaxResumeBytes = 1024;
inline constexpr int MaxResumeMoves = 1000000;
inline constexpr int MaxResumeHintSteps = 10000;

// Six short lines ending in a checksum of the others: a torn or bit-flipped file is told from a good one.
std::string SerializeResumeRecord(const ResumeRecord& record);
// Reads exactly what SerializeResumeRecord writes; anything else gives nothing and, in `why`, what is wrong.
// Safe on any bytes.
std::optional<ResumeRecord> ParseResumeRecord(std::string_view bytes, std::string* why = nullptr);

// Empty when the record can resume an attempt at `level`: the same chapter id, counts in range and a state
// that `reachable` accepts (the chapter's distance table: a state its rules can reach from the start, and not
// a cleared one). Otherwise why not, for the warning.
std::string CheckResumeFits(const ResumeRecord& record, const Core::LevelDefinition& level,
                            const std::function<bool(Core::PuzzleState)>& reachable);

// The record's file in the data directory. Every failure is a warning and the game goes on.
class ResumeStore {
public:
    // An empty directory: nothing is ever written or found.
    ResumeStore(std::filesystem::path dataDir, const Engine::Log& log);

    const std::filesystem::path& Path() const { return _path; }
    // Replaces the file atomically (the old record or the new, never half of one).
    bool Write(const ResumeRecord& record);
    // Write and Drop without the log, for another thread: the warning, empty when all went well.
    std::string WriteQuietly(const ResumeRecord& record) const;
    std::string DropQuietly() const;
    // The saved record; nothing when there is none (quietly) or when it is damaged (with a warning).
    std::optional<ResumeRecord> Load() const;
    // Forgets the saved attempt (a clear, a restart).
    void Drop();

private:
    std::filesystem::path _path;
    const Engine::Log& _log;
};

} // namespace Qiluan::Gameplay
