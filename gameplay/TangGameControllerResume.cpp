// The resume record of the attempt in play: when it is saved, dropped and taken up again; and the one
// notice a session gives when its progress cannot be saved.
#include "gameplay/TangGameController.h"

#include "engine/Engine.h"
#include "gameplay/GameplayTexts.h"
#include "gameplay/GuidancePrompts.h"
#include "gameplay/ProtagonistController.h"
#include "services/TapPlatformService.h"

#include <utility>

namespace Qiluan::Gameplay {

void TangGameController::StartLifecycle() {
    Engine::Engine* engine = GetEngine();
    if (engine == nullptr) {
        return;
    }
    // Without a data directory there is nowhere to keep the attempt: every attempt starts over.
    if (!engine->DataDir().empty()) {
        _resume.emplace(engine->DataDir(), engine->GetLog());
    }
    _pauseListener = engine->AddPauseListener([this](bool paused) {
        if (paused) {
            // The OS may end a paused app without another word: the attempt is saved, and on disk, before
            // the app goes.
            SaveAttemptForResume();
            FlushSaves();
        } else if (_services.Platform != nullptr) {
            // Back from the background, where a video plays: its answer gets a short grace to arrive.
            _services.Platform->OnAppForeground();
        }
    });
}

void TangGameController::StopLifecycle() {
    if (_pauseListener != 0) {
        if (Engine::Engine* engine = GetEngine()) {
            engine->RemovePauseListener(_pauseListener);
        }
        _pauseListener = 0;
    }
    SaveAttemptForResume();
    FlushSaves();
}

void TangGameController::FlushSaves() {
    if (_resume) {
        _resume->Flush();
    }
}

void TangGameController::SaveAttemptForResume() {
    const Core::LevelDefinition* level = CurrentLevel();
    if (!_resume || level == nullptr || !_session.IsPlaying || _session.IsLevelCleared) {
        return;
    }
    ResumeRecord record{level->Id, _session.State, _session.MoveCount, _session.AdHintStepsRemaining};
    // A walk under way changes the state only on arrival: until then it is not counted.
    if (ProtagonistController* hero = Protagonist(); hero != nullptr && hero->IsWalking()) {
        --record.MoveCount;
    }
    // Nothing played yet: an attempt saved earlier (perhaps of another chapter) is worth more.
    if (record.MoveCount <= 0) {
        return;
    }
    _resume->Save(record);
}

void TangGameController::DropAttemptForResume() {
    if (_resume) {
        _resume->Drop();
    }
}

void TangGameController::ApplyResumedAttempt(const ResumeRecord& record) {
    _session.State = record.State;
    _session.MoveCount = record.MoveCount;
    _session.AdHintStepsRemaining = record.HintSteps;
    // The stuck-player counters start over at the state taken up (they were not kept).
    _session.Nudges = HintNudgeCounters::Begin(record.State.Packed, RealtimeNow());
    _resumedToastMoves = record.MoveCount;
    if (Engine::Engine* engine = GetEngine()) {
        engine->GetLog().Info("[Resume] Resumed " + record.ChapterId + " at move " +
                              std::to_string(record.MoveCount));
    }
}

void TangGameController::RefreshTitleStart() {
    _titleStart = TitleStart{};
    for (size_t i = 0; i < _levels.size(); ++i) {
        if (!_progress->IsLevelCompletedSaved(static_cast<int>(i))) {
            _titleStart.Chapter = static_cast<int>(i);
            break;
        }
    }
    if (_resume) {
        _resume->Flush(); // the writer may still hold the latest record
    }
    const std::optional<ResumeRecord> saved = _resume ? _resume->Store().Load() : std::nullopt;
    if (!saved) {
        return;
    }
    // The saved attempt wins over the first uncleared chapter when it can be taken up.
    for (size_t i = 0; i < _levels.size(); ++i) {
        if (_levels[i].Id != saved->ChapterId) {
            continue;
        }
        if (const std::optional<ResumeRecord> fits = _resume->Find(_levels[i])) {
            _titleStart = TitleStart{static_cast<int>(i), fits->MoveCount};
        }
        break;
    }
}

void TangGameController::ShowResumedNoticeIfDue() {
    if (const int moves = std::exchange(_resumedToastMoves, 0); moves > 0) {
        ShowToast(FormatPlaceholders(Texts::ResumedFormat, {std::to_string(moves)}));
    }
}

void TangGameController::ReportProgressNotSaved() {
    _progressNotSavedDue = true;
}

void TangGameController::ShowProgressNoticeIfDue() {
    const Engine::Engine* engine = GetEngine();
    const bool due = _progressNotSavedDue || (engine != nullptr && !engine->DataDirProblemAtStart().empty());
    if (!due || std::exchange(_progressNotSavedShown, true)) {
        return;
    }
    ShowToast(std::string(Texts::ProgressNotSaved));
}

} // namespace Qiluan::Gameplay
