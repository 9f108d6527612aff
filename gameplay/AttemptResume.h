// The game's side of the resume record: finds the saved attempt at a chapter being started (when it fits
// that chapter), and saves or drops the attempt in play. The reachability check builds the chapter's
// distance table for the moment (tens of milliseconds once per resume; megabytes if it were kept). Saves and
// drops go to a writer thread, so a move's frame never waits for the disk: a save still waiting when the
// next comes is replaced by it, and Flush waits for the file to hold the latest.
#pragma once

#include "engine/CoalescingWriter.h"
#include "gameplay/ResumeRecord.h"

#include <optional>
#include <string>

namespace Qiluan::Gameplay {

class AttemptResume {
public:
    AttemptResume(std::filesystem::path dataDir, const Engine::Log& log);

    // The saved attempt at `level`; nothing when there is none, and nothing with a warning when the record
    // is damaged, is another chapter's, or holds a state the chapter cannot reach (or a cleared one).
    // Reads the file once the writes handed over have landed.
    std::optional<ResumeRecord> Find(const Core::LevelDefinition& level);
    void Save(const ResumeRecord& record);
    void Drop();
    // Returns once the file holds the last save or drop (going to the background, quitting).
    void Flush();
    // Logs the warnings of the writes done since the last call.
    void ReportWarnings();
    const ResumeStore& Store() const { return _store; }

private:
    ResumeStore _store;
    const Engine::Log& _log;
    std::string _lastWarning; // the last record ignored, told once
    // After the store its jobs use: it finishes them before the store goes.
    Engine::CoalescingWriter _writer;
};

} // namespace Qiluan::Gameplay
