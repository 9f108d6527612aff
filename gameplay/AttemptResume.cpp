#include "gameplay/AttemptResume.h"

#include "engine/Log.h"

namespace Qiluan::Gameplay {

AttemptResume::AttemptResume(std::filesystem::path dataDir, const Engine::Log& log)
    : _store(std::move(dataDir), log), _log(log) {}

std::optional<ResumeRecord> AttemptResume::Find(const Core::LevelDefinition& level) {
    std::optional<ResumeRecord> record = _store.Load();
    if (!record) {
        return std::nullopt;
    }
    // Another chapter's attempt is no fault (the player left it for this one): it stays saved until a move
    // here replaces it, and only the verbose log mentions it.
    if (record->ChapterId != level.Id) {
        _log.Info("[Resume] Not resuming: " + CheckResumeFits(*record, level, {}));
        return std::nullopt;
    }
    const std::string why =
        CheckResumeFits(*record, level, [&](Core::PuzzleState s) { return Reachable(level, s); });
    if (!why.empty()) {
        _log.Warning("[Resume] Ignored the saved attempt: " + why);
        return std::nullopt;
    }
    return record;
}

bool AttemptResume::Reachable(const Core::LevelDefinition& level, Core::PuzzleState state) {
    if (_tableLevel != &level || !_table) {
        _table = std::make_unique<Core::DistanceTable>(Core::DistanceTable::Build(level));
        _tableLevel = &level;
    }
    // A goal state is a cleared attempt: nothing left to resume.
    return _table->Contains(state) && _table->DistanceToGoal(state) != 0;
}

} // namespace Qiluan::Gameplay
