#include "gameplay/AttemptResume.h"

#include "core/DistanceTable.h"
#include "engine/Log.h"

#include <utility>

namespace Qiluan::Gameplay {

AttemptResume::AttemptResume(std::filesystem::path dataDir, const Engine::Log& log)
    : _store(std::move(dataDir), log), _log(log) {}

namespace {
// The one file the writer keeps: every save or drop replaces the one still waiting.
constexpr const char* RecordKey = "resume";
} // namespace

void AttemptResume::Save(const ResumeRecord& record) {
    ReportWarnings();
    _writer.Submit(RecordKey, [store = &_store, record] { return store->WriteQuietly(record); });
}

void AttemptResume::Drop() {
    ReportWarnings();
    _writer.Submit(RecordKey, [store = &_store] { return store->DropQuietly(); });
}

void AttemptResume::Flush() {
    _writer.Flush();
    ReportWarnings();
}

void AttemptResume::ReportWarnings() {
    for (const std::string& warning : _writer.TakeWarnings()) {
        _log.Warning(warning);
    }
}

std::optional<ResumeRecord> AttemptResume::Find(const Core::LevelDefinition& level) {
    Flush();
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
    const std::string why = CheckResumeFits(*record, level, [&level](Core::PuzzleState s) {
        const Core::DistanceTable table = Core::DistanceTable::Build(level);
        // A goal state is a cleared attempt: nothing left to resume.
        return table.Contains(s) && table.DistanceToGoal(s) != 0;
    });
    if (!why.empty()) {
        // The title screen looks before 启程 does: one warning per record that does not fit.
        if (std::exchange(_lastWarning, why) != why) {
            _log.Warning("[Resume] Ignored the saved attempt: " + why);
        }
        return std::nullopt;
    }
    return record;
}

} // namespace Qiluan::Gameplay
