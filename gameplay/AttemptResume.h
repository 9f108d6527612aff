// The game's side of the resume record: finds the saved attempt at a chapter being started (when it fits
// that chapter), and saves or drops the attempt in play. The reachability check builds the chapter's
// distance table for the moment (tens of milliseconds once per resume; megabytes if it were kept).
#pragma once

#include "gameplay/ResumeRecord.h"

#include <optional>
#include <string>

namespace Qiluan::Gameplay {

class AttemptResume {
public:
    AttemptResume(std::filesystem::path dataDir, const Engine::Log& log);

    // The saved attempt at `level`; nothing when there is none, and nothing with a warning when the record
    // is damaged, is another chapter's, or holds a state the chapter cannot reach (or a cleared one).
    std::optional<ResumeRecord> Find(const Core::LevelDefinition& level);
    void Save(const ResumeRecord& record) { _store.Write(record); }
    void Drop() { _store.Drop(); }
    const ResumeStore& Store() const { return _store; }

private:
    ResumeStore _store;
    const Engine::Log& _log;
    std::string _lastWarning; // the last record ignored, told once
};

} // namespace Qiluan::Gameplay
